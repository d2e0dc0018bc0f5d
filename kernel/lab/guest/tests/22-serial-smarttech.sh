#!/bin/sh
# SmartTechTouchHandler on the guest's 8250 UART (/dev/ttyS1). Before it talks to its
# controller it drops DTR and pulses RTS five times (200 ms apart); the 8250 driver's modem
# state shows each step (TIOCMGET, watched beside it). Its controller, emulated on the host,
# answers the sc6 mode command, reports a stroke and ends it with a status frame, which the
# handler turns into the release.
. /lab/lib.sh

lab_helper serial SmartTechTouchHandler || exit 1
line_watch_start
touch_run SmartTechTouchHandler 5 20
line_watch_stop
show "touchhost's log" /tmp/touchhost.log
show "the line (linewatch)" /tmp/lines
show "touches" /tmp/touches
expect_line "DTR dropped" /tmp/touchhost.log "SmartTechTouchHandler: Dropping DTR"
expect_line "sc6 mode" /tmp/touchhost.log "SmartTechTouchHandler:Write 8n1 command"
expect "RTS drops logged" "$(grep -c 'SmartTechTouchHandler: Dropping RTS' /tmp/touchhost.log)" 5
expect "RTS raises logged" "$(grep -c 'SmartTechTouchHandler: Raising RTS' /tmp/touchhost.log)" 5
# The modem lines as the driver reports them: DTR and RTS up once the port is open, then DTR
# down for good and RTS down and up again five times, ending up.
grep -oE '[-]?dtr [-]?rts' /tmp/lines | uniq >/tmp/modem
sed -n '/^-dtr/,$p' /tmp/modem >/tmp/modem-after
expect "DTR and RTS before" "$(head -n1 /tmp/modem)" "dtr rts"
expect "RTS drops in the 8250's modem state" "$(grep -c '^-dtr -rts$' /tmp/modem-after)" 5
expect "DTR raised again" "$(grep -c '^dtr' /tmp/modem-after)" 0
expect "DTR and RTS at the end" "$(tail -n1 /tmp/modem-after)" "-dtr rts"
expect_line "modem inputs from qemu: CTS, DSR, carrier" /tmp/lines "cts dsr cd"
expect_lines "touches through the UART" /tmp/touches <<'TOUCHES'
down 1000 1200
down 1100 1300
down 1200 1400
down 1300 1500
up 1300 1500
TOUCHES
