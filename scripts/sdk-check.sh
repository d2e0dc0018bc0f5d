#!/usr/bin/env bash
# The install tree is an SDK. Usage: sdk-check.sh <native-build-dir> <sdk-dir>
#   1. installs the build into <sdk-dir>,
#   2. builds examples/sdk-plugin outside the tree with find_package(TouchPanel), and the same
#      plug-in by hand with the pkg-config file,
#   3. loads each with the installed touchhost against a pty and checks the touches it prints,
#   4. drops the same folder into the build tree as a plug-in folder, untouched (the README's
#      "Adding a plug-in" recipe), and builds and runs its tests and its emulator there.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <native-build-dir> <sdk-dir>" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
sdk=$(cd "$2" && pwd)
work="$sdk-example"

rm -rf "$sdk" "$work"
cmake --install "$build" --prefix "$sdk" >/dev/null
for f in include/touchpanel/contract/TouchHandler.h include/touchpanel/util/Logger.h \
         lib/libtouchhost.so lib/cmake/TouchPanel/TouchPanelConfig.cmake \
         lib/pkgconfig/touchpanel.pc; do
  if [ ! -e "$sdk/$f" ]; then
    echo "sdk-check: the install tree lacks $f" >&2
    exit 1
  fi
done
echo "sdk-check: installed into $sdk"

cmake -S "$top/examples/sdk-plugin" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$sdk" >/dev/null
cmake --build "$work/cmake" >/dev/null
echo "sdk-check: built SdkExampleHandler.so with find_package(TouchPanel)"

plugin_dirs=("$work/cmake")
if command -v pkg-config >/dev/null 2>&1; then
  mkdir -p "$work/pkgconfig"
  # shellcheck disable=SC2046
  c++ -std=c++17 -fPIC -shared -fvisibility=hidden -fvisibility-inlines-hidden -Wall -Wextra \
      -Werror $(PKG_CONFIG_PATH="$sdk/lib/pkgconfig" pkg-config --cflags touchpanel) \
      "$top/examples/sdk-plugin/SdkExampleHandler.cpp" -o "$work/pkgconfig/SdkExampleHandler.so"
  plugin_dirs+=("$work/pkgconfig")
  echo "sdk-check: built SdkExampleHandler.so with pkg-config"
else
  echo "sdk-check: pkg-config is not installed; skipping the pkg-config build"
fi

if [ ! -x "$sdk/bin/touchhost" ]; then
  echo "sdk-check: the SDK has no touchhost yet; skipping the load test"
  exit 0
fi
for dir in "${plugin_dirs[@]}"; do
  "$work/cmake/sdk-feed" "$sdk/bin/touchhost" "$dir"
done

# The recipe: nothing but the plug-in's own folder is added to the tree's build.
cmake -S "$top" -B "$build" -DTP_EXTRA_PLUGIN_DIRS="$top/examples/sdk-plugin" >/dev/null
restore() { cmake -S "$top" -B "$build" -DTP_EXTRA_PLUGIN_DIRS= >/dev/null; }
trap restore EXIT
cmake --build "$build" --target SdkExampleHandler SdkExampleHandler_test touchhost >/dev/null
"$build/bin/SdkExampleHandler_test" --gtest_brief=1
out=$("$build/bin/touchhost" --emulate SdkExampleHandler 2>/dev/null)
expected=$'down 100 200\ndown 4660 1110\nup 4660 1110'
if [ "$out" != "$expected" ]; then
  echo "sdk-check: the plug-in added by the recipe printed:" >&2
  echo "$out" >&2
  exit 1
fi
echo "sdk-check: the recipe's plug-in folder built in the tree, its tests and emulator ran"
echo "sdk-check: ok"
