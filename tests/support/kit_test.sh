#!/usr/bin/env bash
# The shell kit's own table: the skip policy (a skip says why and ends with 77; on CI it fails,
# unless the run did not ask for the test) and the checks' verdicts and final status.
# Usage: kit_test.sh
set -uo pipefail
kit=$(dirname "$0")/kit.sh

# outcome CI SNIPPET: what a test made of the snippet prints, then its status.
outcome() {
  CI=$1 bash -c "source '$kit'; $2" 2>&1
  echo "status $?"
}

failures=0
while IFS='|' read -r ci snippet expected; do
  got=$(outcome "$ci" "$snippet")
  expected=$(printf '%b' "$expected")
  if [[ "$got" == "$expected" ]]; then
    echo "ok: CI=$ci $snippet"
  else
    echo "FAILED: CI=$ci $snippet"
    printf '  expected: %q\n  actual:   %q\n' "$expected" "$got"
    failures=$((failures + 1))
  fi
done <<'CASES'
|skip no wine here|SKIPPED: no wine here\nstatus 77
false|skip no wine here|SKIPPED: no wine here\nstatus 77
true|skip no wine here|FAILED: CI=true, where every test must run, but: no wine here\nstatus 1
true|not_asked run by tests/windows/run.sh|SKIPPED: run by tests/windows/run.sh\nstatus 77
|need_programs field sh; echo ran|ran\nstatus 0
|need_programs field no-such-program-here|SKIPPED: no-such-program-here is not installed (scripts/deps.sh field installs it)\nstatus 77
true|need_programs field no-such-program-here|FAILED: CI=true, where every test must run, but: no-such-program-here is not installed (scripts/deps.sh field installs it)\nstatus 1
|check same a a; check_contains part b abc; check_runs runs true; finish|ok: same\nok: part\nok: runs\nall checks passed\nstatus 0
|check same a b; finish|FAILED: same\n  expected:            a\n  actual:              b\n1 check(s) failed\nstatus 1
|check_contains part x abc; finish|FAILED: part\n  expected to contain: x\n  actual:              abc\n1 check(s) failed\nstatus 1
|check_runs runs sh -c 'echo why; false'; finish|FAILED: runs\n    why\n1 check(s) failed\nstatus 1
|ok fine; finish 1|ok: fine\nstatus 1
|failed broken; finish|FAILED: broken\n1 check(s) failed\nstatus 1
CASES

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
