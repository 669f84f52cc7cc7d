#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one, in one of two ways.
#
# Usage: fuzz/run.sh gate|explore [BUILD_DIR]        (default build-fuzz)
#   FUZZ_TARGETS   the targets to run (default all: cli reply url_proxy values readers
#                  resolver bundle)
#
# gate (`make test`): the same answer every time. Each target replays its committed corpus
#   fuzz/corpus/<target>, which holds the inputs of every past finding (finding-*), then
#   mutates from it with a fixed seed for a fixed number of runs, without address randomisation:
#   FUZZ_SEED (default 1), FUZZ_RUNS (inputs run per target, the corpus's included, default
#   20000). Nothing it finds on the way is kept between runs.
# explore (`make fuzz`): fresh seeds, FUZZ_SECONDS per target (default 180). New inputs go to
#   BUILD_DIR/corpus/<target> and are used again by the next exploration, so the tree's corpus
#   stays small. A crash, leak, time-out or failed check leaves its input in
#   BUILD_DIR/findings/<target> and fails the run.
#
# A finding becomes a regression input: mend the fault (or the check), then copy the input to
# fuzz/corpus/<target>/finding-<what it shows> and commit it. From then on every `make test`
# replays it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
mode=${1:-}
case $mode in
  gate | explore) ;;
  *) echo "usage: fuzz/run.sh gate|explore [BUILD_DIR]" >&2; exit 2 ;;
esac
build=${2:-build-fuzz}
[[ "$build" = /* ]] || build="$root/$build"
seconds=${FUZZ_SECONDS:-180}
seed=${FUZZ_SEED:-1}
runs=${FUZZ_RUNS:-20000}
targets=${FUZZ_TARGETS:-cli reply url_proxy values readers resolver bundle}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DHOV_FUZZ=ON -DHOV_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets

# Longest input per target: the reply reader needs room for heads and gzip bodies, the bundle
# for a few certificates.
declare -A max_len=([cli]=1024 [reply]=16384 [url_proxy]=1024 [values]=256 [readers]=256
  [resolver]=4096 [bundle]=8192)

failed=()
for target in $targets; do
  binary="$build/fuzz/fuzz_$target"
  findings="$build/findings/$target"
  mkdir -p "$findings"
  if [[ $mode == gate ]]; then
    # libFuzzer writes what it finds to the first corpus folder: an empty one of this run's, so
    # that the committed corpus alone decides what is replayed and mutated.
    corpus="$build/gate-corpus/$target"
    rm -rf "$corpus"
    # The seed fixes libFuzzer's choices, but it also mutates with the values the target
    # compared, addresses among them: without address randomisation those are the same every
    # run. No re-reading of the corpus folder, which happens on a clock.
    run=(setarch "$(uname -m)" -R)
    how=(-seed="$seed" -runs="$runs" -reload=0)
    echo "== fuzz_$target: the corpus, then up to $runs runs in all with seed $seed"
  else
    corpus="$build/corpus/$target"
    run=()
    how=(-max_total_time="$seconds")
    echo "== fuzz_$target: ${seconds}s"
  fi
  mkdir -p "$corpus"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "${run[@]}" "$binary" "$corpus" "$here/corpus/$target" "${how[@]}" \
      -dict="$here/dict/$target.dict" -max_len="${max_len[$target]}" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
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
