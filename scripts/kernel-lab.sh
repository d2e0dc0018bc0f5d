#!/usr/bin/env bash
# The real-kernel lab: the mipsel build on a 32-bit little-endian MIPS Linux kernel.
#
#   scripts/kernel-lab.sh [--host-build DIR] [--work DIR] [--timeout SECONDS] [--no-build]
#                         [MIPSEL_BUILD]
#
# Boots Debian's Malta kernel (linux-image-*-4kc-malta:mipsel) under qemu-system-mipsel with an
# initramfs holding busybox, i2c-tools, the kernel modules the tests load (i2c-stub built out
# of tree, the aic31-codec module built from its unchanged source through kernel/compat, the
# aic31-calls test module, uinput built out of tree: the Malta kernel lacks it), the mipsel
# build's programs (touchhost, linewatch, hidplay, evwatch), libraries and plug-ins, the real
# report descriptors of host/tests/hid-descriptors, and the tests of kernel/lab/guest/tests.
# The guest runs every test and reports each on its console; the guest's second UART
# (/dev/ttyS1, a real 8250 port) is a pty on this side, where the tests' helpers run
# (serialplay: a plug-in's emulated controller); USB controllers play in the guest itself
# (hidplay through uhid). Results are read from the console up to the guest's end line; a
# panic, a guest that stops talking or a missing end line fails the run.
#
# MIPSEL_BUILD: the mipsel build tree (default: $TP_BUILD_ROOT/mipsel, else build/mipsel).
# --host-build DIR: a native build tree for the host-side helpers (default: build/native).
# --work DIR: downloads, unpacked packages and module builds (default: build/lab-work, or
# lab-work under $TP_BUILD_ROOT); kept, so that a second run downloads nothing.
# --timeout SECONDS: for the guest's whole run (default 150).
# --no-build: take the programs as the two build trees have them, without first bringing the
# targets the lab uses up to date.
#
# Packages: installs qemu-system-mips, kmod and the tools it needs with apt-get (as root) and
# downloads the kernel image, its headers, linux-source and linux-kbuild, busybox-static and
# i2c-tools with `apt-get download`, unpacking them with dpkg-deb into the work area (nothing
# is installed into /boot). Adds the mipsel architecture to dpkg for that.
#
# Adding a test: a shell script in kernel/lab/guest/tests (helpers in kernel/lab/guest/lib.sh);
# it asks for host-side helpers with `lab_helper KIND ARGS`, which start_helper below starts.
#
# Exit status: 0 when every guest test passed; 77 when the lab cannot run on this machine
# (a line "kernel-lab: SKIPPED: <why>" says so); anything else is a failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_root=${TP_BUILD_ROOT:-$top/build}
mipsel=$build_root/mipsel
host_build=$build_root/native
work=$build_root/lab-work
guest_timeout=150
build_targets=1

usage() {
  sed -n '2,36p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --host-build) host_build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --timeout) guest_timeout=$2; shift 2 ;;
    --no-build) build_targets=; shift ;;
    -h|--help) usage ;;
    -*) echo "kernel-lab: unknown option $1" >&2; usage ;;
    *) mipsel=$1; shift ;;
  esac
done
mkdir -p "$work"
work=$(cd "$work" && pwd)
mipsel=$(cd "$mipsel" 2>/dev/null && pwd || echo "$mipsel")
host_build=$(cd "$host_build" 2>/dev/null && pwd || echo "$host_build")

started=$SECONDS
phase_start=$SECONDS
phases=()
phase() {
  phases+=("$1 $((SECONDS - phase_start)) s")
  phase_start=$SECONDS
}
say() { echo "kernel-lab: $*"; }
skip() {
  echo "kernel-lab: SKIPPED: $*"
  exit 77
}
fail() {
  echo "kernel-lab: FAILED: $*" >&2
  exit 1
}
is_root() { [ "$(id -u)" -eq 0 ]; }

# The kernel's modules that go into the guest (it has I2C, the 8250 UART, hidraw and the input
# core built in).
kernel_modules=(kernel/drivers/i2c/i2c-dev.ko kernel/drivers/hid/hid.ko
                kernel/drivers/hid/uhid.ko kernel/drivers/hid/hid-generic.ko
                kernel/drivers/input/evdev.ko)
# Files of linux-source the lab builds from (modules out of tree, the initramfs tool).
kernel_sources=(drivers/i2c/i2c-stub.c usr/gen_init_cpio.c drivers/input/misc/uinput.c
                drivers/input/input-compat.h)

# --- Host tools --------------------------------------------------------------------------
host_packages=(qemu-system-mips kmod xz-utils make gcc gcc-mipsel-linux-gnu coreutils)
missing=()
installed() { [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]; }
for p in "${host_packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  is_root || skip "${missing[*]} not installed, and installing needs root"
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y -q --no-install-recommends "${missing[@]}" >"$work/apt-install.log" 2>&1; then
    apt-get update -q >>"$work/apt-install.log" 2>&1 || true
    apt-get install -y -q --no-install-recommends "${missing[@]}" >>"$work/apt-install.log" 2>&1 ||
      skip "could not install ${missing[*]} (see $work/apt-install.log)"
  fi
fi
command -v qemu-system-mipsel >/dev/null || skip "qemu-system-mipsel is not there after installing qemu-system-mips"
qemu-system-mipsel --version >/dev/null 2>&1 || skip "qemu-system-mipsel does not run here"
[ -r /dev/ptmx ] && [ -w /dev/ptmx ] || skip "no access to /dev/ptmx for the guest's serial line"
depmod=$(command -v depmod || echo /usr/sbin/depmod)

# --- Guest packages: downloaded, unpacked into the work area -------------------------------
debs=$work/debs
mkdir -p "$debs"
# Loads the names chosen by an earlier run (kernel ABI name, versions).
[ -f "$debs/lab.env" ] && . "$debs/lab.env"

mipsel_lists() {
  apt-cache show busybox-static:mipsel >/dev/null 2>&1 &&
    apt-cache show linux-image-4kc-malta:mipsel >/dev/null 2>&1
}
apt_update() {
  is_root || skip "the package lists for mipsel are missing, and fetching them needs root"
  if ! dpkg --print-foreign-architectures | grep -qx mipsel; then
    dpkg --add-architecture mipsel
  fi
  say "apt-get update (mipsel package lists)"
  apt-get update -q >"$work/apt-update.log" 2>&1 || skip "apt-get update failed (see $work/apt-update.log)"
}
# download PACKAGE[=VERSION]...: into $debs unless a .deb of that name is there.
download() {
  local want=() p name
  for p in "$@"; do
    name=${p%%=*}
    name=${name%%:*}
    compgen -G "$debs/${name}_*.deb" >/dev/null || want+=("$p")
  done
  [ ${#want[@]} -eq 0 ] && return 0
  (cd "$debs" && apt-get download -q "${want[@]}") >>"$work/apt-download.log" 2>&1
}

if [ -z "${LAB_KABI:-}" ] || ! compgen -G "$debs/linux-image-${LAB_KABI}_*.deb" >/dev/null; then
  mipsel_lists || apt_update
  kpkg=$(apt-cache depends linux-image-4kc-malta:mipsel 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[^:]*\).*/\1/p' | head -n1)
  [ -n "$kpkg" ] || skip "apt knows no linux-image-4kc-malta:mipsel"
  LAB_KABI=${kpkg#linux-image-}
  LAB_KVERSION=$(apt-cache show "$kpkg:mipsel" | sed -n 's/^Version: //p' | head -n1)
  LAB_SERIES=${LAB_KABI%%.0-*}
  printf 'LAB_KABI=%s\nLAB_KVERSION=%s\nLAB_SERIES=%s\n' "$LAB_KABI" "$LAB_KVERSION" "$LAB_SERIES" \
    >"$debs/lab.env"
fi
kabi=$LAB_KABI
series=$LAB_SERIES
common=linux-headers-${kabi%-4kc-malta}-common
guest_debs=("linux-image-$kabi:mipsel" "linux-headers-$kabi:mipsel" "$common"
            busybox-static:mipsel i2c-tools:mipsel libi2c0:mipsel)
# linux-source and linux-kbuild of the kernel's own version where the mirror still has it.
if ! download "${guest_debs[@]}"; then
  mipsel_lists && is_root && apt_update
  download "${guest_debs[@]}" || skip "could not download the guest's packages (see $work/apt-download.log)"
fi
for p in "linux-source-$series" "linux-kbuild-$series"; do
  download "$p=$LAB_KVERSION" || download "$p" ||
    skip "could not download $p (see $work/apt-download.log)"
done
phase packages

root=$work/root
hdr=$root/usr/src/linux-headers-$kabi
if [ ! -f "$root/.unpacked-$kabi" ]; then
  rm -rf "$root" "$work/src" "$work/gpk"
  mkdir -p "$root" "$work/src" "$work/gpk"
  for d in "$debs/linux-headers-$kabi"_*.deb "$debs/$common"_*.deb "$debs/linux-kbuild-$series"_*.deb; do
    dpkg-deb -x "$d" "$root"
  done
  # The headers' Makefile names the common part by its installed path.
  sed -i "s|^include /usr/src/|include $root/usr/src/|" "$hdr/Makefile"
  dpkg-deb --fsys-tarfile "$debs/linux-image-$kabi"_*.deb | tar -x -C "$root" --wildcards \
    "./boot/vmlinuz-$kabi" "./lib/modules/$kabi/modules.builtin*" "./lib/modules/$kabi/modules.order"
  for d in "$debs"/busybox-static_*.deb "$debs"/i2c-tools_*.deb "$debs"/libi2c0_*.deb; do
    dpkg-deb -x "$d" "$work/gpk"
  done
  touch "$root/.unpacked-$kabi"
fi
# The kernel's modules and the source files in the lists above, those not unpacked yet (a
# list grows without a new download).
want=()
for m in "${kernel_modules[@]}"; do
  [ -f "$root/lib/modules/$kabi/$m" ] || want+=("./lib/modules/$kabi/$m")
done
if [ ${#want[@]} -gt 0 ]; then
  dpkg-deb --fsys-tarfile "$debs/linux-image-$kabi"_*.deb | tar -x -C "$root" "${want[@]}"
fi
want=()
for f in "${kernel_sources[@]}"; do
  [ -f "$work/src/$f" ] || want+=("linux-source-$series/$f")
done
if [ ${#want[@]} -gt 0 ]; then
  dpkg-deb --fsys-tarfile "$debs/linux-source-$series"_*.deb |
    tar -x -O "./usr/src/linux-source-$series.tar.xz" |
    tar -xJ -C "$work/src" --strip-components=1 "${want[@]}"
fi
phase unpack

# --- Builds: kernel modules, initramfs tool, the programs -----------------------------------
kbuild=$work/kbuild
rm -rf "$kbuild"
mkdir -p "$kbuild/lab" "$kbuild/i2c-stub" "$kbuild/input/misc"
cp -r "$top/kernel/aic31-codec" "$top/kernel/compat" "$kbuild/"
cp -r "$top/kernel/lab/aic31-calls" "$kbuild/lab/"
cp "$work/src/drivers/i2c/i2c-stub.c" "$kbuild/i2c-stub/"
echo 'obj-m := i2c-stub.o' >"$kbuild/i2c-stub/Kbuild"
# uinput includes "../input-compat.h": the two keep their places in the tree.
cp "$work/src/drivers/input/misc/uinput.c" "$kbuild/input/misc/"
cp "$work/src/drivers/input/input-compat.h" "$kbuild/input/"
echo 'obj-m := uinput.o' >"$kbuild/input/misc/Kbuild"
kmake() {
  make -C "$hdr" ARCH=mips CROSS_COMPILE=mipsel-linux-gnu- -j"$(nproc)" "$@" modules \
    >>"$work/kbuild.log" 2>&1 || { tail -n 30 "$work/kbuild.log" >&2; fail "module build failed (make $*)"; }
}
: >"$work/kbuild.log"
kmake M="$kbuild/i2c-stub"
kmake M="$kbuild/input/misc"
kmake M="$kbuild/aic31-codec" KCFLAGS=-Werror
kmake M="$kbuild/lab/aic31-calls" KCFLAGS=-Werror KBUILD_EXTRA_SYMBOLS="$kbuild/aic31-codec/Module.symvers"
[ -x "$work/gen_init_cpio" ] || gcc -O2 -o "$work/gen_init_cpio" "$work/src/usr/gen_init_cpio.c"

[ -f "$mipsel/build.ninja" ] || fail "no mipsel build at $mipsel (configure it as scripts/test.sh does)"
[ -f "$host_build/build.ninja" ] || fail "no native build at $host_build (--host-build DIR)"
if [ -n "$build_targets" ]; then
  cmake --build "$mipsel" --target touchhost linewatch hidplay evwatch tp_all_plugins \
    supported-touch-drivers >"$work/mipsel-build.log" 2>&1 ||
    { tail -n 30 "$work/mipsel-build.log" >&2; fail "the mipsel build failed"; }
  cmake --build "$host_build" --target serialplay >"$work/host-build.log" 2>&1 ||
    { tail -n 30 "$work/host-build.log" >&2; fail "the host build failed"; }
fi
serialplay=$host_build/bin/serialplay
for f in "$mipsel/bin/touchhost" "$mipsel/bin/linewatch" "$mipsel/bin/hidplay" \
  "$mipsel/bin/evwatch" "$serialplay"; do
  [ -x "$f" ] || fail "$f is missing"
done
phase builds

# --- The guest's initramfs -----------------------------------------------------------------
guest=$work/guest
rm -rf "$guest"
mkdir -p "$guest"/{bin,lib,usr/sbin,usr/lib,dev,proc,sys,tmp,opt/tp/bin,opt/tp/lib,lab}
cp "$work/gpk/bin/busybox" "$guest/bin/"
ln -s busybox "$guest/bin/sh"
cp -a "$work/gpk/usr/sbin/"i2c* "$guest/usr/sbin/"
cp -a "$work/gpk/usr/lib/mipsel-linux-gnu" "$guest/usr/lib/"
# The C and C++ runtime of the cross toolchain the mipsel build links against.
cp /usr/mipsel-linux-gnu/lib/ld.so.1 "$guest/lib/"
for f in /usr/mipsel-linux-gnu/lib/*.so.[0-9]*; do
  cp -L "$f" "$guest/lib/"
done
# The mipsel build: programs (not the test programs), libraries, plug-ins.
for f in "$mipsel"/bin/*; do
  case $f in *_test) continue ;; esac
  [ -f "$f" ] && [ -x "$f" ] && mipsel-linux-gnu-strip -o "$guest/opt/tp/bin/${f##*/}" "$f"
done
for f in "$mipsel"/lib/*.so; do
  mipsel-linux-gnu-strip -o "$guest/opt/tp/lib/${f##*/}" "$f"
done
cp -r "$mipsel/lib/touchpanel" "$guest/opt/tp/lib/"
find "$guest/opt/tp/lib/touchpanel" -name '*.so' -exec mipsel-linux-gnu-strip {} +
# Kernel modules: those of the kernel's own the tests use (unpacked are drivers/i2c and
# drivers/hid), and ours in extra/.
mods=$guest/lib/modules/$kabi
mkdir -p "$mods/extra"
cp "$root/lib/modules/$kabi"/modules.* "$mods/"
for m in "${kernel_modules[@]}"; do
  mkdir -p "$mods/$(dirname "$m")"
  cp "$root/lib/modules/$kabi/$m" "$mods/$m"
done
cp "$kbuild/i2c-stub/i2c-stub.ko" "$kbuild/aic31-codec/aic31-codec.ko" \
  "$kbuild/lab/aic31-calls/aic31-calls.ko" "$kbuild/input/misc/uinput.ko" "$mods/extra/"
"$depmod" -b "$guest" "$kabi"
# The tests, and real report descriptors for the USB ones.
cp -r "$top/kernel/lab/guest/." "$guest/lab/"
cp -r "$top/host/tests/hid-descriptors" "$guest/lab/"
mv "$guest/lab/init" "$guest/init"
{
  echo "nod /dev/console 0600 0 0 c 5 1"
  (cd "$guest" && find . -mindepth 1 | sort) | while read -r p; do
    p=${p#.}
    src=$guest$p
    mode=$(stat -c %a "$src")
    if [ -L "$src" ]; then
      echo "slink $p $(readlink "$src") $mode 0 0"
    elif [ -d "$src" ]; then
      echo "dir $p $mode 0 0"
    else
      echo "file $p $src $mode 0 0"
    fi
  done
} >"$work/initramfs.list"
"$work/gen_init_cpio" "$work/initramfs.list" >"$work/initramfs.cpio"
phase initramfs

# --- The run -------------------------------------------------------------------------------
run=$work/run
rm -rf "$run"
mkdir -p "$run"
console=$run/console.log
pty=
pty_fd=
helper_pids=()
helper_logs=()
helpers_started=0
uart_mark=0

# start_helper KIND ARGS...: a helper for the running test; 0 once it is up.
start_helper() {
  local kind=$1
  shift
  case $kind in
    serial)
      [ $# -eq 1 ] && [ -n "$pty" ] || return 1
      helpers_started=$((helpers_started + 1))
      [ ${#helper_pids[@]} -gt 0 ] || uart_mark=$(stat -c %s "$run/uart-trace.log" 2>/dev/null || echo 0)
      local log=$run/helper-$helpers_started-$1.log
      "$serialplay" --trace "$1" "$pty" >"$log" 2>&1 &
      helper_pids+=($!)
      helper_logs+=("$log")
      local tries=0
      until grep -qs "waiting for the panel" "$log"; do
        kill -0 "${helper_pids[-1]}" 2>/dev/null || return 1
        tries=$((tries + 1))
        [ $tries -lt 200 ] || return 1
        sleep 0.05
      done
      ;;
    *) return 1 ;;
  esac
}

# The line as qemu's UART model sees the guest's driver set it (qemu's trace of the UART):
# line format changes and writes of the modem control register (DTR bit 0, RTS bit 1), each
# when it changes. The console's UART, at 115200 and never touching its modem control while
# the tests run, adds nothing here.
uart_changes() {
  local line v format= control=
  while IFS= read -r line; do
    case $line in
      "serial_update_parameters "*)
        [ "$format" = "${line#* }" ] && continue
        format=${line#* }
        echo "host: | line $format"
        ;;
      "serial_write write addr 0x04 val "*)
        v=$((16#${line##*0x}))
        v=$(printf '0x%02x: %sDTR %sRTS' $v "$( ((v & 1)) || echo -)" "$( ((v & 2)) || echo -)")
        [ "$control" = "$v" ] && continue
        control=$v
        echo "host: | modem control $control"
        ;;
    esac
  done
}

stop_helpers() {
  local i
  for i in "${!helper_pids[@]}"; do
    kill "${helper_pids[$i]}" 2>/dev/null || true
    wait "${helper_pids[$i]}" 2>/dev/null || true
    echo "host: -- ${helper_logs[$i]##*/}"
    sed 's/^/host: | /' "${helper_logs[$i]}"
  done
  if [ ${#helper_pids[@]} -gt 0 ] && [ -f "$run/uart-trace.log" ]; then
    echo "host: -- what the guest's 8250 driver programmed into qemu's UART meanwhile"
    tail -c +$((uart_mark + 1)) "$run/uart-trace.log" | uart_changes
  fi
  helper_pids=()
  helper_logs=()
}

to_guest() { printf '%s\n' "$1" >&"$guest_in"; }

kernel=$root/boot/vmlinuz-$kabi
coproc QEMU {
  exec qemu-system-mipsel -M malta -cpu 24Kc -m 256 -nodefaults -display none -no-reboot \
    -kernel "$kernel" -initrd "$work/initramfs.cpio" \
    -append "console=ttyS0 panic=-1 oops=panic loglevel=3" \
    -serial stdio -chardev pty,id=s1 -serial chardev:s1 \
    -D "$run/uart-trace.log" -trace serial_update_parameters -trace serial_write 2>&1
}
qemu_pid=$QEMU_PID
exec {guest_out}<&"${QEMU[0]}" {guest_in}>&"${QEMU[1]}"

deadline=$((SECONDS + guest_timeout))
passed=0
failed=0
failures=()
ended=
panicked=
timed_out=
boot_line=
while :; do
  left=$((deadline - SECONDS))
  if [ $left -le 0 ]; then
    timed_out=1
    break
  fi
  if IFS= read -r -t "$left" line <&"$guest_out"; then
    line=${line%$'\r'}
    printf '%s\n' "$line" >>"$console"
    printf '%s\n' "$line"
    case $line in
      *"char device redirected to "*"(label s1)"*)
        pty=${line#*redirected to }
        pty=${pty%% *}
        # Held open for the whole run, so that qemu never sees the line hang up between
        # helpers, and raw, so that nothing the guest sends is echoed back to it.
        exec {pty_fd}<>"$pty"
        stty -F "$pty" raw -echo
        ;;
      "@@lab boot "*) boot_line=$line ;;
      "@@lab helper "*)
        if start_helper ${line#@@lab helper }; then
          to_guest "@@lab helper-ready"
        else
          to_guest "@@lab helper-failed"
          echo "host: could not start helper: ${line#@@lab helper }"
          [ ${#helper_logs[@]} -eq 0 ] || cat "${helper_logs[-1]}"
        fi
        ;;
      "@@lab helpers-stop")
        stop_helpers
        to_guest "@@lab helpers-stopped"
        ;;
      "@@lab result "*" pass") passed=$((passed + 1)) ;;
      "@@lab result "*)
        failed=$((failed + 1))
        r=${line#@@lab result }
        failures+=("${r% *}")
        ;;
      "@@lab end "*) ended=1 ;;
      *"Kernel panic"*) panicked=$line ;;
    esac
  else
    [ $? -gt 128 ] && timed_out=1
    break
  fi
done
stop_helpers
# The guest powers off after its end line; give it a moment, then make sure.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -n "$ended" ] && kill -0 "$qemu_pid" 2>/dev/null || break
  sleep 0.5
done
kill "$qemu_pid" 2>/dev/null || true
wait "$qemu_pid" 2>/dev/null || true
[ -z "$pty_fd" ] || exec {pty_fd}>&-
phase guest

summary="$(IFS=,; echo "${phases[*]}" | sed 's/,/, /g')"
say "run time $((SECONDS - started)) s ($summary)"
[ -z "$panicked" ] || fail "the guest's kernel panicked: $panicked"
[ -n "$boot_line" ] || fail "the guest did not boot (console: $console)"
[ -z "$timed_out" ] || fail "the guest did not finish within $guest_timeout s (console: $console)"
[ -n "$ended" ] || fail "the guest stopped before its end line (console: $console)"
[ $((passed + failed)) -gt 0 ] || fail "the guest ran no test"
say "guest tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || fail "failed in the guest: ${failures[*]}"
