#!/bin/sh
# EloTouchHandler on the guest's 8250 UART (/dev/ttyS1); its controller, emulated on the host,
# answers the touch-mode command and plays a stroke.
. /lab/lib.sh

lab_helper serial EloTouchHandler || exit 1
line_watch_start
touch_run EloTouchHandler 5 20
line_watch_stop
show "touchhost's log" /tmp/touchhost.log
show "the line (linewatch)" /tmp/lines
show "touches" /tmp/touches
expect_line "touch mode set" /tmp/touchhost.log "EloTouchHandler: setting touch mode"
expect_line "line settings of the port" /tmp/lines "9600 cs8 -cstopb -parenb -crtscts clocal"
expect_lines "touches through the UART" /tmp/touches <<'TOUCHES'
down 1000 1200
down 1100 1300
down 1200 1400
down 1300 1500
up 1300 1500
TOUCHES
