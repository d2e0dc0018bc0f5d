#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (run as root, or with the
# packages already present). Safe to run again: it installs only what is missing.
set -euo pipefail
packages=(cmake ninja-build make g++ gcc googletest libgtest-dev libgmock-dev libbenchmark-dev
          libboost-dev g++-mipsel-linux-gnu gcc-mipsel-linux-gnu qemu-user pkg-config clang-format
          clang libclang-rt-14-dev libevdev-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and this is not root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# libevdev for the panel's target (touchhost --uinput, evwatch in the kernel lab): Debian's
# mipsel build of libevdev2 and libevdev-dev, unpacked into the cross toolchain's root, where
# the mipsel build finds it and the kernel lab takes its libraries from. Unpacked rather than
# installed as libevdev-dev:mipsel, which would tie the machine's C library to the version the
# mipsel archive has (the security archive carries no mipsel packages).
cross=/usr/mipsel-linux-gnu
if [ ! -e "$cross/lib/libevdev.so" ] || [ ! -e "$cross/include/libevdev-1.0/libevdev/libevdev.h" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: libevdev for mipsel is missing in $cross and this is not root" >&2
    exit 1
  fi
  echo "setup: unpacking libevdev for mipsel into $cross" >&2
  if ! dpkg --print-foreign-architectures | grep -qx mipsel; then
    dpkg --add-architecture mipsel
    apt-get update -q
  fi
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  if ! (cd "$tmp" && apt-get download -q libevdev2:mipsel libevdev-dev:mipsel); then
    apt-get update -q
    (cd "$tmp" && apt-get download -q libevdev2:mipsel libevdev-dev:mipsel)
  fi
  for d in "$tmp"/*.deb; do
    dpkg-deb -x "$d" "$tmp/root"
  done
  cp -a "$tmp"/root/usr/lib/mipsel-linux-gnu/libevdev.so* "$cross/lib/"
  mkdir -p "$cross/include"
  cp -a "$tmp/root/usr/include/libevdev-1.0" "$cross/include/"
fi
