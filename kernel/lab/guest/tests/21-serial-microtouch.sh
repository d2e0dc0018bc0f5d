#!/bin/sh
# The MicroTouch ASCII plug-ins on the guest's 8250 UART (/dev/ttyS1). Each one talks to its
# controller (emulated on the host) at 7 data bits and 2 stop bits, switches it to 8N1,
# reopens the port at 8N1, sets the report format, asks for the identity and reads touches.
# MicroTouchMT3000Handler switches only when TIOCMGET shows carrier, which the UART has here.
. /lab/lib.sh

for plugin in MicroTouchHandler MicroTouchMT3000Handler; do
	echo "== $plugin"
	lab_helper serial $plugin || exit 1
	line_watch_start 2
	touch_run $plugin 4 20
	line_watch_stop
	show "touchhost's log" /tmp/touchhost.log
	show "the line (linewatch)" /tmp/lines
	show "touches" /tmp/touches
	for step in "reset" "autobaud disabled" "forcing 8N1 mode" "changed to 8N1" \
		"format tablet" "mode stream" "parameter lock" "panel firmware v01.23" \
		"detected SMT3 or SMT3R"; do
		expect_line "set-up" /tmp/touchhost.log "$plugin: $step"
	done
	expect_no_line "no write failed" /tmp/touchhost.log "ERROR"
	# After the state the port was left in (linewatch's first line, before the plug-in opened
	# it): 7 data bits, 2 stop bits and RTS/CTS first, then 8N1, each once and in that order.
	sed 1d /tmp/lines | grep -oE '9600 cs[78] [-a-z ]+clocal' | uniq >/tmp/formats
	expect_lines "line changes" /tmp/formats <<'FORMATS'
9600 cs7 cstopb -parenb crtscts clocal
9600 cs8 -cstopb -parenb crtscts clocal
FORMATS
	expect_lines "touches through the UART" /tmp/touches <<'TOUCHES'
down 1000 1200
down 1100 1300
down 1200 1400
up 1200 1400
TOUCHES
	lab_stop_helpers
done
