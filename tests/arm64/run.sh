#!/usr/bin/env bash
# The arm64 program under user-mode QEMU: its unit tables (cross-built, started by CTest through
# the emulator; the HTTP client's include https against a TLS server, with OpenSSL inside the
# program as on x86-64), the hardening of the program, then the front-end, completion, registration and
# hostile tables of the host build run again against it through hov_under_qemu.sh.
# Usage: tests/arm64/run.sh HOST_BUILD_DIR ARM64_BUILD_DIR
# Both builds must exist: the host one holds the end-to-end test programs, the arm64 one hov and
# its unit tests.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
host_build=$(realpath "$1")
arm_build=$(realpath "$2")
jobs=${JOBS:-$(nproc)}

[[ -x $arm_build/hov ]] || { echo "run.sh: no $arm_build/hov" >&2; exit 2; }
command -v qemu-aarch64-static >/dev/null ||
  { echo "run.sh: qemu-aarch64-static is missing (scripts/deps.sh arm64)" >&2; exit 2; }
readelf -h "$arm_build/hov" | grep -q 'Machine:.*AArch64' ||
  { echo "run.sh: $arm_build/hov is not an arm64 program" >&2; exit 2; }

status=0
echo "== arm64 under QEMU: unit tables"
ctest --test-dir "$arm_build" --no-tests=error -j "$jobs" --output-on-failure || status=1

echo "== arm64: hardening of the program"
bash "$here/../hostile/check_hardening.sh" "$arm_build/hov" \
  "$arm_build/src/cli/libhov_cli.a" "$arm_build/src/http/libhov_http.a" || status=1

# The tables where the arm64 program must behave exactly as the host's, as their suites declare
# them (label arm64-rerun): the front end's golden texts, the completion requests, and
# registration against the fake and the hostile controllers and with failing standard streams,
# inside the tests' own network namespaces as on the host (QEMU passes the program's system
# calls through).
export HOV_BINARY=$here/hov_under_qemu.sh
export HOV_QEMU_PROGRAM=$arm_build/hov
echo "== arm64 under QEMU: the completion scripts its packages take from the host build"
bash "$here/../install/same_scripts.sh" "$host_build" "$HOV_BINARY" || status=1

echo "== arm64 under QEMU: the front-end, completion, registration and hostile tables"
ctest --test-dir "$host_build" -L arm64-rerun --no-tests=error -j "$jobs" --output-on-failure ||
  status=1
exit "$status"
