#!/usr/bin/env bash
# hov.exe under Wine, standing in for the hov binary of the end-to-end suites (HOV_BINARY points
# here). tests/windows/run.sh sets the environment: HOV_WINE_EXE (the program), WINEPREFIX with a
# persistent wineserver, and HOV_WINE_NETNS (the network namespace that wineserver lives in).
# With HOV_WINE_PARENT naming a launcher .exe, the program is started by that launcher, so that
# its parent process has the launcher's executable name.
set -uo pipefail

program=("$HOV_WINE_EXE")
if [[ -n "${HOV_WINE_PARENT:-}" ]]; then
  # The launcher takes the program as a Windows path; Wine's drive Z: is the root directory.
  program=("$HOV_WINE_PARENT" "Z:${HOV_WINE_EXE//\//\\}")
fi

if [[ -z "${HOV_WINE_NETNS:-}" || "$(readlink /proc/self/ns/net)" == "$HOV_WINE_NETNS" ]]; then
  exec wine "${program[@]}" "$@"
fi

# Inside a network namespace of a test. Wine programs have their sockets opened by the
# wineserver, and the shared one lives outside: this run needs a wineserver of its own, started
# here. A wineserver belongs to one prefix directory, so the run gets a private prefix: its own
# registry files, the shared drive_c.
private=$(mktemp -d "${WINEPREFIX%/}-netns.XXXXXX") || exit 125
cleanup() {
  WINEPREFIX=$private wineserver -k 2>/dev/null
  WINEPREFIX=$private wineserver -w 2>/dev/null
  rm -rf "$private"
}
trap cleanup EXIT
cp -a "$WINEPREFIX"/*.reg "$WINEPREFIX"/.update-timestamp "$WINEPREFIX"/dosdevices "$private"/ ||
  exit 125
ln -s "$(realpath "$WINEPREFIX/drive_c")" "$private/drive_c"
WINEPREFIX=$private wine "${program[@]}" "$@"
