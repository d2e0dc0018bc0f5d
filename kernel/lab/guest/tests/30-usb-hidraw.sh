#!/bin/sh
# USB plug-ins on kernel hidraw devices. hidplay makes each controller a HID device of this
# kernel through uhid (the kernel's HID core and hid-generic serve it, hidraw gives the node);
# touchhost --hidraw binds it as the panel's host would: report descriptor and ids from the
# node's ioctls, the plug-in from the touch-driver table, reports read from the node, feature
# requests through HIDIOCSFEATURE/HIDIOCGFEATURE (uhid hands them to hidplay). The device goes
# away at the end; touchhost's reader sees it and touchhost ends.
. /lab/lib.sh

hid_modules || {
	lab_note "uhid and hid-generic do not load"
	exit 1
}

# hidraw_case WHAT PLUGIN-OR-EMPTY LINES HIDPLAY-ARGS...: one device, its touches in
# /tmp/touches; checks touchhost's end.
hidraw_case() {
	what=$1
	plugin=$2
	lines=$3
	shift 3
	echo "== $what"
	hid_start "$@" || return 1
	hidraw_start $plugin || {
		hid_stop
		return 1
	}
	hidraw_play "$lines"
	show "hidplay" /tmp/hidplay
	show "touchhost's log" /tmp/touchhost.log
	show "touches" /tmp/touches
	expect "$what: touchhost's exit status" "$TOUCHHOST_STATUS" 0
	expect_line "$what: the reader saw the device go" /tmp/touchhost.log "touchhost: $HID_NODE is gone"
}

# The 3M multi-touch controller of the table's "Planar USB" row (0596:0511), the table
# choosing: ZorlanDefaultUsbHandler finds the Device Settings feature report (0x11) in the
# descriptor and sets single-input mode there; the device gets it as a feature report.
hidraw_case "3M, the table choosing" "" 4 --emulate ZorlanDefaultUsbHandler
expect_line "table's choice" /tmp/touchhost.log \
	"the touch-driver table names ZorlanDefaultUsbHandler for 0596:0511: plug-in ZorlanDefaultUsbHandler"
expect_line "no USB below uhid: descriptors made up" /tmp/touchhost.log \
	"0596:0511 \"MicroTouch USB controller\" on USB (no USB facts in sysfs): its descriptors made up"
expect_line "single-input mode reached the device as a feature report" /tmp/hidplay \
	"SET_REPORT feature 17: 11 01 00 -> ack"
expect_lines "3M touches" /tmp/touches <<'TOUCHES'
down 4096 2048
down 4352 2176
down 4608 2304
up 4608 2304
TOUCHES

hidraw_case "Elo IntelliTouch" EloIntelliTouchDefaultUsbHandler 4 \
	--emulate EloIntelliTouchDefaultUsbHandler
expect_lines "Elo touches" /tmp/touches <<'TOUCHES'
down 1024 768
down 1152 832
down 1280 896
up 1280 896
TOUCHES

hidraw_case "IRTouch" ZorlanIRTouchHandler 3 --emulate ZorlanIRTouchHandler
expect_lines "IRTouch touches" /tmp/touches <<'TOUCHES'
down 4660 2048
down 4864 2112
up 4864 2112
TOUCHES

# SMART build A (its touch interface is the second; the first is a mouse): its pen-mode
# request is a class SET_REPORT of feature report 2.
hidraw_case "SMART ID350" ZorlanSmartHandler_A 4 --emulate ZorlanSmartHandler_A --interface 1
expect_line "pen mode reached the device as a feature report" /tmp/hidplay \
	"SET_REPORT feature 2: 02 02 -> ack"
expect_lines "SMART touches" /tmp/touches <<'TOUCHES'
down 16448 12336
down 18504 13364
down 20560 14392
up 20560 14392
TOUCHES

# A real report descriptor (3M 0596:0500, the kernel's HID test suite), reports written here:
# report 0x10, the first contact's tip, id, X and Y, the contact count at the end.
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
echo "== 3m_0596_0500.rdesc"
hid_start /lab/hid-descriptors/3m_0596_0500.rdesc || exit 1
hidraw_start ZorlanDefaultUsbHandler || exit 1
finger 7 1000 2000 >&7
finger 7 1010 2020 >&7
finger 6 1010 2020 >&7
wait_lines /tmp/touches 3 50
hid_stop
wait "$TOUCHHOST_PID"
show "hidplay" /tmp/hidplay
show "touches" /tmp/touches
expect_lines "touches from the real descriptor" /tmp/touches <<'TOUCHES'
down 1000 2000
down 1010 2020
up 1010 2020
TOUCHES
