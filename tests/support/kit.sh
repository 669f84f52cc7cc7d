# shellcheck shell=bash
# The shell test kit, beside the C++ one in this folder: skipping, the programs a test needs,
# namespaces and throwaway roots of the test's own, scratch folders, waiting, and the checks.
# Sourced by the shell-driven tests (through tests/field/lib.sh and tests/install/packaging.sh,
# or directly); not run by itself.
#
# One skip policy: a test that cannot run here says why and ends with status 77, which CTest
# counts as skipped. On CI (CI=true) the machine is set up for every test, so there a test that
# would skip fails instead, with the same reason. Only a test that this run did not ask for (one
# that a runner such as tests/windows/run.sh sets up) skips on CI too: not_asked.

SKIP=77  # the status CTest counts as skipped

# skip REASON...: ends the test as skipped, saying why; on CI, as failed.
skip() {
  if [[ ${CI:-} == true ]]; then
    echo "FAILED: CI=true, where every test must run, but: $*"
    exit 1
  fi
  echo "SKIPPED: $*"
  exit "$SKIP"
}

# not_asked REASON...: ends a test that this run did not set up as skipped, on CI too.
not_asked() {
  echo "SKIPPED: $*"
  exit "$SKIP"
}

# need_programs GROUPS PROGRAM...: skips unless every program is installed, naming the groups of
# scripts/deps.sh that install them. GROUPS (one word, or several in one argument) must be groups
# of scripts/deps.sh: a test that names none is a fault of the test, not a reason to skip.
need_programs() {
  local groups=$1 group program known
  shift
  local deps
  deps=$(dirname "${BASH_SOURCE[0]}")/../../scripts/deps.sh
  known=$("$deps" --groups)
  for group in $groups; do
    grep -qxF -- "$group" <<<"$known" || {
      echo "need_programs: '$group' is not a group of scripts/deps.sh (the groups come first)"
      exit 2
    }
  done
  for program in "$@"; do
    PATH=$PATH:/usr/sbin:/sbin command -v "$program" >/dev/null 2>&1 ||
      skip "$program is not installed (scripts/deps.sh $groups installs it)"
  done
}

# Runs the calling script again inside fresh network and PID namespaces (as a mapped root user
# when not root), with loopback up and the test addresses of namespace_addresses.sh on it: the
# test's addresses exist only there, and every server it starts dies with it (the script is the
# namespace's first process). Returns inside; the outer run ends with the inner one's status. A
# script that needs more namespaces sets namespaces_also first, e.g. (--mount): its mounts are
# then private to it.
namespaces_also=()
enter_namespaces() {
  if [[ "${HOV_TEST_INSIDE:-}" != 1 ]]; then
    local flags=(--net --pid --fork --kill-child "${namespaces_also[@]}")
    [[ $(id -u) -eq 0 ]] || flags+=(--user --map-root-user)
    local reason
    reason=$(unshare "${flags[@]}" -- true 2>&1) ||
      skip "needs namespaces of its own (unshare ${flags[*]}), unavailable here: $reason"
    HOV_TEST_INSIDE=1 exec unshare "${flags[@]}" -- bash "$0" "$@"
  fi
  local setup
  if ! setup=$(bash "$(dirname "${BASH_SOURCE[0]}")/namespace_addresses.sh" 2>&1); then
    echo "setting up the namespace's addresses failed: $setup"
    exit 1
  fi
}

# private_mounts_or_skip [UNSHARE_FLAG...]: sets ns to the unshare command of a private mount
# namespace (with the namespaces the flags add) where file systems can be mounted, as root or as
# the root of a user namespace; where there is none, the test is skipped with the reason.
# shellcheck disable=SC2120  # the flags are optional
private_mounts_or_skip() {
  ns=(unshare --mount "$@" --propagation private)
  [[ $(id -u) -eq 0 ]] || ns+=(--user --map-root-user)
  local reason
  reason=$("${ns[@]}" -- sh -c 'mount -t tmpfs none /mnt' 2>&1) ||
    skip "needs a private mount namespace where file systems can be mounted (${ns[*]}): $reason"
}

# at_exit COMMAND...: runs the command when the test ends, before those registered earlier (a
# server is stopped before the scratch folder it writes to goes).
exit_actions=()
at_exit() {
  exit_actions=("$(printf '%q ' "$@")" "${exit_actions[@]}")
  # shellcheck disable=SC2154  # the loop's variable
  trap 'for action in "${exit_actions[@]}"; do eval "$action" || true; done' EXIT
}

# make_scratch [NAME]: a folder for this run's files in $scratch, removed when the test ends.
# shellcheck disable=SC2120  # the name is optional
make_scratch() {
  scratch=$(mktemp -d "/tmp/hov-${1:-test}-XXXXXX")
  at_exit rm -rf "$scratch"
}

# overlay LOWER LAYERS: inside a private mount namespace, LOWER seen through an overlay in
# $overlaid, whose writes land in a tmpfs mounted on LAYERS: they end with the namespace, and
# nothing reaches LOWER.
overlay() {
  local lower=$1 layers=$2
  mkdir -p "$layers" && mount -t tmpfs tmpfs "$layers" &&
    mkdir -p "$layers/upper" "$layers/work" "$layers/overlaid" &&
    mount -t overlay overlay -o "lowerdir=$lower,upperdir=$layers/upper,workdir=$layers/work" \
      "$layers/overlaid" || return 1
  overlaid=$layers/overlaid
}

# overlay_root LAYERS: inside a private mount namespace, a throwaway root in $root: / seen
# through an overlay (overlay), with /dev, a /proc and an empty /tmp. Everything written there
# ends with the namespace; nothing reaches the machine's /.
overlay_root() {
  overlay / "$1" || return 1
  root=$overlaid
  mount --rbind /dev "$root/dev"
  mount -t proc proc "$root/proc"
  mount -t tmpfs tmpfs "$root/tmp"
}

# in_root ROOT [VARIABLE=VALUE]... PROGRAM [ARGUMENT]...: runs a program in a root with only the
# variables given.
in_root() {
  local root=$1
  shift
  local variables=()
  while [[ "${1:-}" == *=* ]]; do variables+=("$1"); shift; done
  env -i "${variables[@]}" "$(PATH=$PATH:/usr/sbin:/sbin command -v chroot)" "$root" "$@"
}

# wait_for_text FILE TEXT [PID]: waits until the file holds the text: at most 10 seconds, looking
# every 20 ms. The process whose id is given, if any, must stay alive meanwhile.
wait_for_text() {
  local file=$1 text=$2 pid=${3:-} tries
  for ((tries = 0; tries < 500; tries++)); do
    grep -qF -- "$text" "$file" 2>/dev/null && return 0
    if [[ -n "$pid" ]] && ! kill -0 "$pid" 2>/dev/null; then
      echo "the process writing $file ended:"
      cat "$file"
      return 1
    fi
    sleep 0.02
  done
  echo "timed out waiting for \"$text\" in $file:"
  cat "$file"
  return 1
}

# The checks. Each says "ok: NAME" or "FAILED: NAME" with what went wrong, and counts a failure;
# finish ends the test with the count.
failures=0

# ok NAME, failed NAME: the outcome of a check the test made itself.
ok() { echo "ok: $1"; }
failed() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# verdict NAME PASSED WHAT EXPECTED ACTUAL: says how a check went (PASSED is yes or no), and on
# failure what was expected and what came.
verdict() {
  if [[ "$2" == yes ]]; then
    ok "$1"
    return
  fi
  failed "$1"
  printf '  %-20s %q\n' "$3" "$4" "actual:" "$5"
}

# check NAME EXPECTED ACTUAL
check() {
  local passed=no
  [[ "$2" == "$3" ]] && passed=yes
  verdict "$1" "$passed" "expected:" "$2" "$3"
}

# check_contains NAME NEEDLE TEXT
check_contains() {
  local passed=no
  [[ "$3" == *"$2"* ]] && passed=yes
  verdict "$1" "$passed" "expected to contain:" "$2" "$3"
}

# check_runs NAME COMMAND...: runs the command; on failure shows what it wrote.
check_runs() {
  local name=$1 output
  shift
  if output=$("$@" 2>&1); then
    ok "$name"
  else
    failed "$name"
    printf '%s\n' "$output" | sed 's/^/    /'
  fi
}

# finish [STATUS]: ends the test, failed when a check failed or when STATUS (a verdict the script
# kept itself) is not 0.
# shellcheck disable=SC2120  # the status is optional
finish() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  if [[ ${1:-0} != 0 ]]; then
    exit 1
  fi
  echo "all checks passed"
}
