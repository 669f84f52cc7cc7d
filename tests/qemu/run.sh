#!/usr/bin/env bash
# A cross-built Linux program (one of the other architectures of cmake/linux_architectures.list)
# under user-mode QEMU: its unit tables (cross-built, started by CTest through the emulator; the
# HTTP client's include https against a TLS server, with OpenSSL inside the program as on
# x86-64), the hardening of the program, its packages, then the front-end, completion,
# registration and hostile tables of the host build run again against it through
# hov_under_qemu.sh.
# Usage: tests/qemu/run.sh HOST_BUILD_DIR CROSS_BUILD_DIR
# Both builds must exist: the host one holds the end-to-end test programs, the cross one hov and
# its unit tests.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
host_build=$(realpath "$1")
cross_build=$(realpath "$2")
jobs=${JOBS:-$(nproc)}

# The architecture the cross build was configured for, and its row of the table.
arch=$(sed -n 's/^HOV_LINUX_ARCH:[A-Z]*=//p' "$cross_build/CMakeCache.txt" 2>/dev/null)
read -r _ processor _ _ machine link < <(grep -E "^[[:space:]]*${arch:-?}[[:space:]]" \
  "$here/../../cmake/linux_architectures.list") ||
  { echo "run.sh: $cross_build is no cross build of cmake/linux_architectures.list" >&2; exit 2; }
[[ -x $cross_build/hov ]] || { echo "run.sh: no $cross_build/hov" >&2; exit 2; }
export HOV_QEMU=qemu-$processor-static
command -v "$HOV_QEMU" >/dev/null ||
  { echo "run.sh: $HOV_QEMU is missing (scripts/deps.sh $arch)" >&2; exit 2; }
readelf -h "$cross_build/hov" | grep -q "Machine:.*$machine" ||
  { echo "run.sh: $cross_build/hov is not a program for $arch" >&2; exit 2; }

status=0
echo "== $arch under QEMU: unit tables"
ctest --test-dir "$cross_build" --no-tests=error -j "$jobs" --output-on-failure || status=1

echo "== $arch: hardening of the program"
bash "$here/../hostile/check_hardening.sh" --link "$link" "$cross_build/hov" \
  "$cross_build/src/cli/libhov_cli.a" "$cross_build/src/http/libhov_http.a" || status=1

echo "== $arch: its packages"
bash "$here/packages.sh" "$cross_build" "$host_build" "$here/../.." || status=1

# The tables where a cross-built program must behave exactly as the host's, as their suites
# declare them (label qemu-rerun): the front end's golden texts, the completion requests, and
# registration against the fake and the hostile controllers and with failing standard streams,
# inside the tests' own network namespaces as on the host (QEMU passes the program's system
# calls through).
export HOV_BINARY=$here/hov_under_qemu.sh
export HOV_QEMU_PROGRAM=$cross_build/hov
echo "== $arch under QEMU: the completion scripts its packages take from the host build"
bash "$here/../install/same_scripts.sh" "$host_build" "$HOV_BINARY" || status=1

echo "== $arch under QEMU: the front-end, completion, registration and hostile tables"
ctest --test-dir "$host_build" -L qemu-rerun --no-tests=error -j "$jobs" --output-on-failure ||
  status=1
exit "$status"
