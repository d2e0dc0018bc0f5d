# Helpers for the lab's guest tests (sourced by each test). A test is a shell script in
# /lab/tests that prints what it shows and states each expectation with expect, expect_line
# or expect_lines; the test fails when any of them fails.

LAB_FAILED=/tmp/lab-failed
LAB_HELPERS=/tmp/lab-helpers

# lab_note TEXT: a failed expectation.
lab_note() {
	echo "  FAIL: $*"
	echo "$*" >>"$LAB_FAILED"
}

# expect WHAT GOT WANTED
expect() {
	if [ "$2" = "$3" ]; then
		echo "  ok: $1: $2"
	else
		lab_note "$1: got '$2', wanted '$3'"
	fi
}

# expect_line WHAT FILE LINE: FILE has LINE (a fixed string) somewhere in a line.
expect_line() {
	if grep -qF -- "$3" "$2"; then
		echo "  ok: $1: $3"
	else
		lab_note "$1: no '$3'"
	fi
}

# expect_no_line WHAT FILE LINE
expect_no_line() {
	if grep -qF -- "$3" "$2"; then
		lab_note "$1: unexpected '$3'"
	else
		echo "  ok: $1: no '$3'"
	fi
}

# expect_lines WHAT FILE < WANTED: FILE holds exactly the lines on standard input.
expect_lines() {
	cat >/tmp/lab-wanted
	if cmp -s /tmp/lab-wanted "$2"; then
		echo "  ok: $1"
	else
		lab_note "$1 differ (wanted, got):"
		diff /tmp/lab-wanted "$2" | sed 's/^/    /'
	fi
}

# show TITLE FILE: prints FILE indented under a title.
show() {
	echo "  -- $1"
	sed 's/^/  | /' "$2"
}

# The kernel log from a mark on: klog_mark NAME, then klog_since NAME.
klog_mark() {
	echo "lab: mark $1" >/dev/kmsg
}
klog_since() {
	dmesg | sed -n "/lab: mark $1\$/,\$p" | sed '1d'
}

# lab_helper KIND ARGS...: asks the host to start a helper for this test and waits until it
# runs. Kinds the host knows (scripts/kernel-lab.sh): "serial PLUGIN", PLUGIN's emulated
# controller on the host end of /dev/ttyS1. Helpers run until the test ends.
lab_helper() {
	echo "@@lab helper $*"
	echo "$*" >>"$LAB_HELPERS"
	reply=
	read -t 30 -r reply
	case $reply in
	"@@lab helper-ready"*) return 0 ;;
	esac
	lab_note "the host did not start helper '$*': ${reply:-no answer}"
	return 1
}

# Ends the test's helpers (run-tests calls it after each test); the host shows their output.
lab_stop_helpers() {
	[ -s "$LAB_HELPERS" ] || return 0
	echo "@@lab helpers-stop"
	reply=
	read -t 30 -r reply
	rm -f "$LAB_HELPERS"
}

# touch_run PLUGIN LINES SECONDS [touchhost options]: runs touchhost PLUGIN /dev/ttyS1 until it
# has printed LINES touch lines or SECONDS have passed, then ends it. The touches land in
# /tmp/touches, its log (Logger category input) in /tmp/touchhost.log.
touch_run() {
	plugin=$1
	lines=$2
	tenths=$(($3 * 10))
	shift 3
	: >/tmp/touches
	touchhost --log input "$@" "$plugin" /dev/ttyS1 >>/tmp/touches 2>/tmp/touchhost.log &
	pid=$!
	while [ "$(wc -l </tmp/touches)" -lt "$lines" ] && [ "$tenths" -gt 0 ]; do
		kill -0 $pid 2>/dev/null || break
		usleep 100000
		tenths=$((tenths - 1))
	done
	usleep 200000
	kill $pid 2>/dev/null
	wait $pid 2>/dev/null
}

# linewatch on /dev/ttyS1 from line_watch_start [INTERVAL_MS] to line_watch_stop, into
# /tmp/lines (sampled every 10 ms unless told).
line_watch_start() {
	linewatch --interval "${1:-10}" /dev/ttyS1 >/tmp/lines 2>&1 &
	LAB_WATCH=$!
	usleep 300000
}
line_watch_stop() {
	kill "$LAB_WATCH" 2>/dev/null
	wait "$LAB_WATCH" 2>/dev/null
}

# i2c_bus NAME: the number of the I2C adapter called NAME.
i2c_bus() {
	for d in /sys/bus/i2c/devices/i2c-*; do
		if [ "$(cat "$d/name")" = "$1" ]; then
			echo "${d##*/i2c-}"
			return 0
		fi
	done
	return 1
}

# wait_for FILE TEXT [TENTHS]: until FILE has a line holding TEXT (a fixed string); 1 when
# TENTHS tenths of a second (default 100) passed first.
wait_for() {
	tenths=${3:-100}
	until grep -qF -- "$2" "$1" 2>/dev/null; do
		[ "$tenths" -gt 0 ] || return 1
		usleep 100000
		tenths=$((tenths - 1))
	done
}

# wait_lines FILE LINES [TENTHS]: until FILE has LINES lines.
wait_lines() {
	tenths=${3:-100}
	while [ "$(wc -l <"$1")" -lt "$2" ]; do
		[ "$tenths" -gt 0 ] || return 1
		usleep 100000
		tenths=$((tenths - 1))
	done
}

# The USB tests' device: hidplay, a controller made a HID device of this kernel through uhid.
# hid_start HIDPLAY-ARGS...: starts it (its output in /tmp/hidplay, commands through
# descriptor 7) and waits for its hidraw node, HID_NODE. hid_say COMMAND: play, input HEX...,
# destroy. hid_stop: takes the device away and waits for hidplay to end.
hid_modules() {
	modprobe uhid && modprobe hid-generic
}
hid_start() {
	rm -f /tmp/hid.in
	mkfifo /tmp/hid.in
	: >/tmp/hidplay # not to find the last device's line there
	hidplay "$@" </tmp/hid.in >/tmp/hidplay 2>&1 &
	HID_PID=$!
	exec 7>/tmp/hid.in
	if ! wait_for /tmp/hidplay " is /dev/hidraw" 100; then
		lab_note "hidplay $*: no hidraw node"
		cat /tmp/hidplay
		return 1
	fi
	HID_NODE=$(sed -n 's|.* is \(/dev/hidraw[0-9]*\)$|\1|p' /tmp/hidplay | head -n1)
}
hid_say() {
	echo "$*" >&7
}
hid_stop() {
	hid_say destroy
	exec 7>&-
	wait "$HID_PID"
}

# hidraw_start [touchhost options and PLUGIN]: touchhost --hidraw HID_NODE in the background
# (TOUCHHOST_PID), touches in /tmp/touches, its log in /tmp/touchhost.log; waits until it
# reads the node.
hidraw_start() {
	: >/tmp/touches
	: >/tmp/touchhost.log # not to find the last run's line there
	touchhost --log input --hidraw "$HID_NODE" "$@" >/tmp/touches 2>/tmp/touchhost.log &
	TOUCHHOST_PID=$!
	if ! wait_for /tmp/touchhost.log "touchhost: reading $HID_NODE" 150; then
		lab_note "touchhost --hidraw $HID_NODE $*: did not start reading"
		return 1
	fi
}

# hidraw_play LINES: plays hidplay's stroke, waits for LINES touch lines and for the plug-in's
# release timers, takes the device away and waits for touchhost to end (its status in
# TOUCHHOST_STATUS).
hidraw_play() {
	hid_say play
	wait_for /tmp/hidplay "played" 100
	wait_lines /tmp/touches "$1" 50
	usleep 300000
	hid_stop
	wait "$TOUCHHOST_PID"
	TOUCHHOST_STATUS=$?
}

# uinput_events: the events a uinput touch screen gives for touchhost's touch lines on
# standard input ("down RX RY -> X Y"): per touch report BTN_TOUCH, ABS_X, ABS_Y where they
# changed, and SYN_REPORT; the kernel passes on no value that did not change, and no frame
# without a change.
uinput_events() {
	awk 'BEGIN { touching = 0; x = 0; y = 0 }
	/^(down|up) .* -> / {
		down = $1 == "down"
		frame = ""
		if (down && !touching) frame = frame "BTN_TOUCH 1\n"
		if ($5 != x) frame = frame "ABS_X " $5 "\n"
		if ($6 != y) frame = frame "ABS_Y " $6 "\n"
		if (!down && touching) frame = frame "BTN_TOUCH 0\n"
		if (frame != "") printf "%sSYN_REPORT 0\n", frame
		x = $5; y = $6; touching = down
	}'
}
