#!/usr/bin/env bash
# The kit's own table: the skip policy (a skip says why and ends with 77; on CI it fails, unless
# the run did not ask for the test) in the shell kit (kit.sh) and the C++ one (skip.h, through
# SKIP_PROBE), that no test skips or is declared around them, and the shell kit's checks, verdict
# and clean-up. The kit is not used to check itself: this table compares by hand.
# Usage: kit_test.sh SKIP_PROBE SOURCE_DIR
set -uo pipefail
probe=$1 source_dir=$2
kit=$(realpath "$(dirname "$0")/kit.sh")
work=$(mktemp -d /tmp/hov-kit-test-XXXXXX)
trap 'rm -rf "$work"' EXIT

failures=0
# compare NAME EXPECTED ACTUAL
compare() {
  if [[ "$3" == "$2" ]]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    printf '  expected: %q\n  actual:   %q\n' "$2" "$3"
    failures=$((failures + 1))
  fi
}

# The shell kit: what a test made of the snippet prints, then its status.
outcome() {
  (cd "$work" && CI=$1 bash -c "source '$kit'; $2" 2>&1)
  echo "status $?"
}
while IFS='|' read -r ci snippet expected; do
  compare "CI=$ci $snippet" "$(printf '%b' "$expected")" "$(outcome "$ci" "$snippet")"
done <<'CASES'
|skip no wine here|SKIPPED: no wine here\nstatus 77
false|skip no wine here|SKIPPED: no wine here\nstatus 77
true|skip no wine here|FAILED: CI=true, where every test must run, but: no wine here\nstatus 1
true|not_asked run by tests/windows/run.sh|SKIPPED: run by tests/windows/run.sh\nstatus 77
|need_programs field sh; echo ran|ran\nstatus 0
|need_programs field no-such-program-here|SKIPPED: no-such-program-here is not installed (scripts/deps.sh field installs it)\nstatus 77
true|need_programs field no-such-program-here|FAILED: CI=true, where every test must run, but: no-such-program-here is not installed (scripts/deps.sh field installs it)\nstatus 1
|need_programs "field test" sh no-such-program-here|SKIPPED: no-such-program-here is not installed (scripts/deps.sh field test installs it)\nstatus 77
|need_programs nginx dnsmasq|need_programs: 'nginx' is not a group of scripts/deps.sh (the groups come first)\nstatus 2
true|need_programs "field nginx" sh|need_programs: 'nginx' is not a group of scripts/deps.sh (the groups come first)\nstatus 2
|check same a a; check_contains part b abc; check_runs runs true; finish|ok: same\nok: part\nok: runs\nall checks passed\nstatus 0
|check same a b; finish|FAILED: same\n  expected:            a\n  actual:              b\n1 check(s) failed\nstatus 1
|check_contains part x abc; finish|FAILED: part\n  expected to contain: x\n  actual:              abc\n1 check(s) failed\nstatus 1
|check_runs runs sh -c 'echo why; false'; finish|FAILED: runs\n    why\n1 check(s) failed\nstatus 1
|verdict told no "expected:" a b; finish|FAILED: told\n  expected:            a\n  actual:              b\n1 check(s) failed\nstatus 1
|ok fine; finish 1|ok: fine\nstatus 1
|failed broken; finish|FAILED: broken\n1 check(s) failed\nstatus 1
|(make_scratch; touch "$scratch/file"; echo "$scratch" >held; at_exit ls "$scratch"); if [[ -e $(cat held) ]]; then echo kept; else echo removed; fi|file\nremoved\nstatus 0
|(at_exit echo first registered; at_exit echo last registered; exit 3); echo "status $?"; exit 0|last registered\nfirst registered\nstatus 3\nstatus 0
CASES

# The C++ kit: how the probe's test ends (skipped, failed or passed) and what it says.
cpp_outcome() {
  local output status
  output=$(CI=$1 "$probe" --gtest_filter="SkipPolicy.$2" 2>&1)
  status=$?
  if grep -qF "[  SKIPPED ] SkipPolicy.$2" <<<"$output"; then
    echo "skipped, status $status"
  elif grep -qF "[  FAILED  ] SkipPolicy.$2" <<<"$output"; then
    echo "failed, status $status"
  else
    echo "neither skipped nor failed, status $status"
  fi
  grep -F -- "$3" <<<"$output" | head -1
}
while IFS='|' read -r ci test expected says; do
  compare "CI=$ci C++ $test" "$expected"$'\n'"$says" "$(cpp_outcome "$ci" "$test" "$says")"
done <<'CASES'
|MustRun|skipped, status 0|no wine here
true|MustRun|failed, status 1|CI=true, where every test must run, but: no wine here
true|NotAsked|skipped, status 0|run by tests/windows/run.sh
CASES

# Around the kit: a test that skipped by its own means would skip on CI too, and a script test
# declared by hand could miss the skip code. Only the kit skips (skip.h, kit.sh), and only
# cmake/testing.cmake declares tests by hand (hov_script_test).
# holding PATTERN: the files of the tree that hold the pattern (an extended regular expression),
# or what grep said when it failed.
holding() {
  local found status
  found=$(cd "$source_dir" && grep -rlE -- "$1" src tests tools fuzz packaging scripts bench cmake)
  status=$?
  ((status <= 1)) || found="grep failed ($status) on $1"
  grep -vxF tests/support/kit_test.sh <<<"$found"
}
# PATTERN|the only file that may hold it|what it is
while IFS='|' read -r pattern allowed what; do
  compare "$what only in $allowed" "" "$(holding "$pattern" | grep -vxF "$allowed")"
done <<'CASES'
GTEST_SKIP|tests/support/skip.h|GTEST_SKIP
exit[ (]+"?\$SKIP|tests/support/kit.sh|an exit with $SKIP
exit[ (]+77\b|tests/support/kit.sh|an exit with 77
add_test\(|cmake/testing.cmake|add_test
SKIP_RETURN_CODE|cmake/testing.cmake|SKIP_RETURN_CODE
CASES

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
