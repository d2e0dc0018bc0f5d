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
