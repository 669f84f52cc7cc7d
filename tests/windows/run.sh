#!/usr/bin/env bash
# hov.exe under Wine: the Windows-only behaviour (this folder's suite, label wine), then the
# end-to-end tables of the other suites run again against hov.exe through hov_under_wine.sh.
# Usage: tests/windows/run.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
# Both builds must exist: the Linux one holds the test programs, the Windows one hov.exe.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
linux_build=$(realpath "$1")
windows_build=$(realpath "$2")
tools=$windows_build/test-tools
jobs=${JOBS:-$(nproc)}

[[ -x $windows_build/hov.exe ]] || { echo "run.sh: no $windows_build/hov.exe" >&2; exit 2; }

export HOV_BINARY=$here/hov_under_wine.sh
export HOV_WINE_EXE=$windows_build/hov.exe
export HOV_WINE_TOOLS=$tools
export WINEPREFIX=$windows_build/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
# The program needs neither .NET nor the HTML engine: no installer prompts for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine turns the UTF-8 arguments into the UTF-16 command line with the locale's character set.
export LC_ALL=C.UTF-8
# Console programs only; no window may open.
unset DISPLAY WAYLAND_DISPLAY
# The network namespace of the shared wineserver; runs in other namespaces start their own.
HOV_WINE_NETNS=$(readlink /proc/self/ns/net)
export HOV_WINE_NETNS

# The Windows helpers of the tests: the launcher, which stands in for parent processes (one copy
# per name, each alone in a directory, since Wine finds files without regard to letter case), and
# trust_root.exe, which makes the TLS tests' certificates trusted roots of the prefix.
mkdir -p "$tools"
for helper in launcher trust_root; do
  if [[ ! -x $tools/$helper.exe || $here/$helper.c -nt $tools/$helper.exe ]]; then
    x86_64-w64-mingw32-gcc-posix -std=c11 -O2 -Wall -Wextra -Wpedantic -municode -static \
      -o "$tools/$helper.exe" "$here/$helper.c" -lcrypt32
  fi
done
for name in explorer.exe Explorer.exe EXPLORER.EXE launcher.exe; do
  mkdir -p "$tools/parents/$name"
  cp "$tools/launcher.exe" "$tools/parents/$name/$name"
done

# One prefix of the project's, made once; a half-made one is made again.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "Creating the Wine prefix $WINEPREFIX (once; this takes a minute or two)"
  rm -rf "$WINEPREFIX"
  if ! timeout 600 wineboot -i >"$windows_build/wineboot.log" 2>&1; then
    cat "$windows_build/wineboot.log" >&2
    exit 1
  fi
  wineserver -w
fi

# One wineserver for the whole run: every run of hov.exe would otherwise start and stop one. (One
# left running by an interrupted run refuses to start a second, and is used as it is.)
wineserver -p || true
trap 'wineserver -k 2>/dev/null || true' EXIT
# The first program in a fresh wineserver starts Wine's own background services, which would
# inherit that program's output pipes and keep a test waiting for their end: start them here.
wine "$HOV_WINE_EXE" --help >/dev/null 2>&1 </dev/null || true

status=0
echo "== hov.exe under Wine: Windows behaviour"
ctest --test-dir "$linux_build" -L wine --no-tests=error -j "$jobs" --output-on-failure || status=1

echo "== hov.exe under Wine: the completion scripts its zip takes from the Linux build"
HOV_BINARY=$here/hov_under_wine.sh bash "$here/../install/same_scripts.sh" "$linux_build" \
  "$here/hov_under_wine.sh" || status=1

# The other suites' tables, where hov.exe must behave exactly as the Linux program, as their
# suites declare them (label windows-rerun, with the reasons for the cases left out): the front
# end's golden texts, the completion requests, and registration against the fake and hostile
# controllers (Wine's sockets are Linux sockets, so the controllers on loopback are reached as
# they are).
echo "== hov.exe under Wine: the front-end, completion and registration tables"
ctest --test-dir "$linux_build" -L windows-rerun --no-tests=error -j "$jobs" --output-on-failure ||
  status=1
exit "$status"
