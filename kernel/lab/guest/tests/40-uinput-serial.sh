#!/bin/sh
# touchhost --uinput with a serial plug-in on the guest's 8250 UART: besides printing, it makes
# a touch screen of this kernel's input system (uinput, built out of tree) and an evdev reader
# (evwatch, libevdev) sees its touches: an absolute direct single-touch device whose events
# are the printed positions, BTN_TOUCH down and up, one SYN_REPORT per touch report.
. /lab/lib.sh

modprobe evdev && modprobe uinput || {
	lab_note "evdev and uinput do not load"
	exit 1
}
lab_helper serial EloTouchHandler || exit 1
evwatch --name "touchhost EloTouchHandler" --wait 30000 >/tmp/events 2>&1 &
watcher=$!
touch_run EloTouchHandler 5 20 --uinput
wait $watcher
show "touchhost's log" /tmp/touchhost.log
show "touches" /tmp/touches
show "events (evwatch)" /tmp/events
expect_line "the input device" /tmp/touchhost.log \
	"input device \"touchhost EloTouchHandler\" at /dev/input/event"
expect_line "a direct touch screen, the controller's range" /tmp/events \
	"direct, BTN_TOUCH, ABS_X 0-65535, ABS_Y 0-65535"
expect_lines "touches through the UART" /tmp/touches <<'TOUCHES'
down 1000 1200 -> 1000 1200
down 1100 1300 -> 1100 1300
down 1200 1400 -> 1200 1400
down 1300 1500 -> 1300 1500
up 1300 1500 -> 1300 1500
TOUCHES
uinput_events </tmp/touches >/tmp/wanted-events
sed -n '/^ready$/,$p' /tmp/events | sed -e '1d' -e '/^evwatch: gone$/d' >/tmp/got-events
expect_lines "the screen's events are the touches" /tmp/got-events </tmp/wanted-events
expect "SYN_REPORTs, one per touch report" "$(grep -c '^SYN_REPORT' /tmp/got-events)" 5
expect_line "the device went with touchhost" /tmp/events "evwatch: gone"
