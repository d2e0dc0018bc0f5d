#!/usr/bin/env bash
# Every USB plug-in that has an emulated controller, run through touchhost: the host's USB
# runtime binds the plug-in to a simulated device node, the controller plays a short stroke
# and is unplugged. Then the PC on the pass-through port, and a hid-recorder recording for
# which the supported touch-driver table chooses the plug-in, as on the panel.
set -euo pipefail
touchhost="$BUILD/bin/touchhost"
recording="$(cd "$(dirname "$0")/../.." && pwd)/tools/touchhost/tests/recordings/elo-intellitouch-2700.hid"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0

# Runs touchhost with the given arguments; prints its output, or its errors when it fails.
# (Not in a subshell: a failure marks the piece as failed.)
run() {
  local out
  if ! out=$("$touchhost" "$@" 2>"$log"); then
    echo "touchhost $* failed:" >&2
    cat "$log" >&2
    status=1
    return 1
  fi
  printf '%s\n' "$out"
}

classes=$("$touchhost" --list-emulators=usb)
for class in $classes; do
  echo "--- $class"
  if ! out=$("$touchhost" --emulate "$class" 2>"$log"); then
    echo "touchhost --emulate $class failed:" >&2
    cat "$log" >&2
    status=1
    continue
  fi
  printf '%s\n' "$out"
  if ! grep -Eq '^(down|up) -?[0-9]+ -?[0-9]+$' <<<"$out"; then
    echo "$class reported no touch" >&2
    status=1
  fi
done

echo "--- the PC's side: touchhost --emulate --pc --forward EloIntelliTouchDefaultUsbHandler"
run --emulate --pc --forward EloIntelliTouchDefaultUsbHandler || true

echo "--- a recording: touchhost --replay elo-intellitouch-2700.hid --fast"
if run --replay "$recording" --fast; then
  grep '^touchhost:' "$log" || true  # the table's choice
fi
exit $status
