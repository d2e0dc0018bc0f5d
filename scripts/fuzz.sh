#!/usr/bin/env bash
# Coverage-guided fuzzing of the input paths (fuzz/): builds the tree with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in its own build folder, then
#
#   bash scripts/fuzz.sh [HARNESS] [SECONDS]   a long search: each harness (or the one named)
#                                              for SECONDS (600); new inputs are kept
#   bash scripts/fuzz.sh --ci                  what scripts/test.sh runs: every harness over its
#                                              seed corpus plus a bounded number of new inputs
#   bash scripts/fuzz.sh --list                the harnesses
#
# A long search keeps what it finds in <build>/fuzz-work/corpus/<harness>/ (the seeds in
# fuzz/corpus/<harness>/ are read, never written) and a crashing input in
# <build>/fuzz-work/crashes/; replay one with <build>/fuzz/bin/fuzz_<harness> <file>.
# Every crash becomes a regression test in the tests of the code it was found in.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${TP_BUILD_ROOT:-$top/build}
fuzzbuild="$build/fuzz"
work="$build/fuzz-work"
jobs=$(nproc)

mode=search
harness=""
seconds=600
case "${1:-}" in
  --ci) mode=ci ;;
  --list) mode=list ;;
  -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
  "") ;;
  *) harness=$1; seconds=${2:-600} ;;
esac

harnesses=$(cd fuzz/corpus && ls -d */ | tr -d / | sort)
if [ "$mode" = list ]; then
  echo "$harnesses"
  exit 0
fi
if [ -n "$harness" ] && ! echo "$harnesses" | grep -qx "$harness"; then
  echo "fuzz.sh: no harness '$harness' (fuzz.sh --list)" >&2
  exit 2
fi

# The clang build: the whole tree configured with the fuzzer's instrumentation, only what the
# harnesses need built.
export CCACHE_BASEDIR="$top"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DTP_FUZZ=ON -DTP_TESTS=OFF -DTP_BENCH=OFF >/dev/null
cmake --build "$fuzzbuild" -j "$jobs" --target tp_fuzzers

# The sanitizers stop at the first report; leaks count as crashes. Handlers log a lot to
# standard error: the harness's own output is dropped (-close_fd_mask=2), the fuzzer's and
# the sanitizers' reports are not.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# run NAME CORPUS SECONDS RUNS LOG: one libFuzzer session; new inputs go to CORPUS.
run() {
  local name=$1 corpus=$2 secs=$3 runs=$4 log=$5
  mkdir -p "$corpus" "$work/crashes"
  local status=0
  "$fuzzbuild/bin/fuzz_$name" "$corpus" "fuzz/corpus/$name" -max_total_time="$secs" \
    -runs="$runs" -timeout=20 -rss_limit_mb=4096 -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/$name-" >"$log" 2>&1 || status=$?
  local inputs cov
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -oE '(DONE|INITED) +cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || true)
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name: FAILED after ${inputs:-?} inputs (log: $log)"
    grep -E 'ERROR|SUMMARY|fuzz:|runtime error|Test unit written' "$log" | head -20
    return 1
  fi
  echo "fuzz: $name: ${inputs:-0} inputs, ${cov:-?} edges covered, no crash"
}

mkdir -p "$work/logs"
if [ "$mode" = ci ]; then
  # Every harness over its seeds and a bounded search, two at a time; what the search finds
  # is thrown away with the scratch folder.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  failed=0
  pids=()
  for h in $harnesses; do
    run "$h" "$scratch/$h" 10 200000 "$work/logs/ci-$h.log" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  done
  for p in "${pids[@]}"; do
    wait "$p" || failed=1
  done
  exit $failed
fi

failed=0
for h in ${harness:-$harnesses}; do
  run "$h" "$work/corpus/$h" "$seconds" -1 "$work/logs/$h.log" || failed=1
done
exit $failed
