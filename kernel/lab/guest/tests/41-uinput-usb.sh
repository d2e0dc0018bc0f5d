#!/bin/sh
# A USB plug-in on a kernel hidraw device drives a calibrated uinput touch screen. First
# touchhost --calibrate: the three targets of an 800x480 screen, touched (reports written to
# hidplay) at raw positions 40 times the targets', give the calibration file; then touchhost
# --uinput --calibration FILE: the emulated 3M controller's stroke lands at the calibrated
# screen positions, and evwatch reads them from the new evdev node.
. /lab/lib.sh

hid_modules && modprobe evdev && modprobe uinput || {
	lab_note "uhid, hid-generic, evdev and uinput do not load"
	exit 1
}

finger() {
	printf 'input 10 %02x 01 %02x %02x %02x %02x' "$1" $(($2 & 255)) $(($2 >> 8)) \
		$(($3 & 255)) $(($3 >> 8))
	i=7
	while [ $i -lt 61 ]; do
		printf ' 00'
		i=$((i + 1))
	done
	printf ' 01\n'
}

echo "== calibrate"
hid_start /lab/hid-descriptors/3m_0596_0500.rdesc || exit 1
rm -f /tmp/screen.cal
hidraw_start --calibrate --calibration /tmp/screen.cal --resolution 800x480 \
	ZorlanDefaultUsbHandler || exit 1
wait_for /tmp/touches "target 3 at" 50
for target in "80 48" "720 240" "400 432"; do
	set -- $target
	finger 7 $(($1 * 40)) $(($2 * 40)) >&7
	finger 6 $(($1 * 40)) $(($2 * 40)) >&7
	usleep 200000
done
wait "$TOUCHHOST_PID"
status=$?
hid_stop
show "touchhost --calibrate" /tmp/touches
show "its log" /tmp/touchhost.log
show "/tmp/screen.cal" /tmp/screen.cal
expect "touchhost --calibrate's exit status" $status 0
expect_lines "targets and touches" /tmp/touches <<'LINES'
calibrate: touch each target and lift, in turn, on the 800x480 screen:
calibrate: target 1 at 80 48
calibrate: target 2 at 720 240
calibrate: target 3 at 400 432
calibrate: target 1 touched at raw 3200 1920
calibrate: target 2 touched at raw 28800 9600
calibrate: target 3 touched at raw 16000 17280
calibrate: written to /tmp/screen.cal
LINES
expect_line "the file" /tmp/screen.cal "resolution 800 480"
# screen = 0.025 raw, up to the last bits of the arithmetic.
expect "the file's transform" "$(awk '/^transform/ {
	for (i = 2; i <= 7; i++) { v = sprintf("%.6f", $i); if (v == "-0.000000") v = "0.000000"; printf "%s%s", v, i < 7 ? " " : "" }
}' /tmp/screen.cal)" "0.025000 0.000000 0.000000 0.000000 0.025000 0.000000"
expect_line "the file" /tmp/screen.cal "point 720 240 28800 9600"

echo "== the calibrated screen"
hid_start --emulate ZorlanDefaultUsbHandler || exit 1
evwatch --name "Kiosk touch" --wait 30000 >/tmp/events 2>&1 &
watcher=$!
hidraw_start --uinput="Kiosk touch" --calibration /tmp/screen.cal ZorlanDefaultUsbHandler ||
	exit 1
wait_for /tmp/events ready 50
hidraw_play 4
wait $watcher
show "touchhost's log" /tmp/touchhost.log
show "touches" /tmp/touches
show "events (evwatch)" /tmp/events
expect "touchhost's exit status" "$TOUCHHOST_STATUS" 0
expect_line "a direct touch screen of 800x480" /tmp/events \
	"direct, BTN_TOUCH, ABS_X 0-799, ABS_Y 0-479"
# 0.025 of the raw position: 4096 2048 is 102.4 51.2 on the screen.
expect_lines "calibrated touches" /tmp/touches <<'TOUCHES'
down 4096 2048 -> 102 51
down 4352 2176 -> 109 54
down 4608 2304 -> 115 58
up 4608 2304 -> 115 58
TOUCHES
uinput_events </tmp/touches >/tmp/wanted-events
sed -n '/^ready$/,$p' /tmp/events | sed -e '1d' -e '/^evwatch: gone$/d' >/tmp/got-events
expect_lines "the screen's events are the touches" /tmp/got-events </tmp/wanted-events
expect "SYN_REPORTs, one per touch report" "$(grep -c '^SYN_REPORT' /tmp/got-events)" 4
