#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a while.
#
# Usage: fuzz/run.sh [BUILD_DIR]        (default build-fuzz)
#   FUZZ_SECONDS   seconds per target (default 180)
#   FUZZ_TARGETS   the targets to run (default all: cmdline reply url_proxy values)
#
# Each target first replays its seed corpus fuzz/corpus/<target> (which also holds the inputs
# of past findings), then fuzzes. New inputs go to BUILD_DIR/corpus/<target>, so the tree's
# corpus stays small; a crash, leak or timeout leaves its input in BUILD_DIR/findings/<target>
# and fails the run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build-fuzz}
[[ "$build" = /* ]] || build="$root/$build"
seconds=${FUZZ_SECONDS:-180}
targets=${FUZZ_TARGETS:-cmdline reply url_proxy values}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DHOV_FUZZ=ON -DHOV_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets

# Longest input per target: the reply reader needs room for heads and gzip bodies.
declare -A max_len=([cmdline]=1024 [reply]=16384 [url_proxy]=1024 [values]=256)

failed=()
for target in $targets; do
  binary="$build/fuzz/fuzz_$target"
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== fuzz_$target: ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" "$corpus" "$here/corpus/$target" \
      -dict="$here/dict/$target.dict" -max_len="${max_len[$target]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" 2>"$build/fuzz_$target.log"; then
    failed+=("$target")
    tail -n 60 "$build/fuzz_$target.log"
    echo "fuzz_$target failed; inputs: $(ls "$findings")"
  else
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" \
      "$build/fuzz_$target.log" || true
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: failures in ${failed[*]}" >&2
  exit 1
fi
