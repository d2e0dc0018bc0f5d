#!/usr/bin/env bash
# Checks the code style, then builds and tests both targets from scratch:
#   1. native x86-64 with AddressSanitizer and UndefinedBehaviorSanitizer,
#   2. an out-of-tree plug-in against the installed SDK (native),
#   3. the panel's mipsel target, tests under qemu-user, then on a MIPS Linux kernel under
#      qemu-system-mipsel (scripts/kernel-lab.sh),
#   4. the threaded tests once more under ThreadSanitizer (native),
#   5. every fuzz harness over its seed corpus and a bounded search for new inputs (clang,
#      libFuzzer with ASan and UBSan, its own build: scripts/fuzz.sh --ci).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh
bash scripts/format-check.sh
jobs=$(nproc)
build=${TP_BUILD_ROOT:-$top/build}

# Sanitizer builds at -O1 with line tables only: full stack traces, far less compile time.
cmake -S . -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTP_SANITIZE=ON
cmake --build "$build/native" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build/native" --output-on-failure -j "$jobs"

# The install tree is an SDK: a plug-in built outside this tree must load into touchhost.
if [ -f scripts/sdk-check.sh ]; then
  bash scripts/sdk-check.sh "$build/native" "$build/sdk"
fi

cmake -S . -B "$build/mipsel" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mipsel-linux-gnu.cmake" -DTP_BENCH=OFF
cmake --build "$build/mipsel" -j "$jobs"
ctest --test-dir "$build/mipsel" --output-on-failure -j "$jobs"

# The mipsel build on a real MIPS kernel under qemu-system-mipsel: the codec module, serial
# plug-ins on the kernel's 8250 UART. Exit status 77: qemu cannot run here (it says why).
lab=0
bash scripts/kernel-lab.sh --host-build "$build/native" "$build/mipsel" || lab=$?
if [ "$lab" -eq 77 ]; then
  echo "test.sh: the kernel lab was SKIPPED (the line above says why); nothing ran on a MIPS kernel"
elif [ "$lab" -ne 0 ]; then
  exit "$lab"
fi

cmake -S . -B "$build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTP_TSAN=ON -DTP_BENCH=OFF
if cmake --build "$build/tsan" --target help | grep -q '^tp_thread_tests'; then
  cmake --build "$build/tsan" -j "$jobs" --target tp_thread_tests
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build/tsan" --output-on-failure -L threads -j "$jobs"
fi

# The input paths under the fuzzer: about two minutes on two cores once built.
bash scripts/fuzz.sh --ci
