#!/usr/bin/env bash
# Checks that the shipped binary carries its hardening: a static position-independent executable
# (its image is placed at a random address like every other mapping, and it loads no library),
# full RELRO (a read-only relocation segment and immediate binding), no executable stack, no text
# relocations; that the program's own code has stack canaries and fortified calls; and that the
# C library's name service (NSS) and name lookup are not in it and nothing in it calls the C
# library's dlopen: what would load the host's shared libraries at run time
# (src/platform/static_program_posix.cpp). With --link static (an architecture whose C library
# has no static-pie start files: the link column of cmake/linux_architectures.list), a static
# executable at a fixed address, the rest the same.
# Usage: check_hardening.sh [--link static-pie|static] BINARY OWN_LIBRARY...
set -uo pipefail
# shellcheck source=tests/support/kit.sh
source "$(dirname "$0")/../support/kit.sh"

link=static-pie
if [[ ${1-} == --link ]]; then
  link=$2
  shift 2
fi
binary=$1
shift
need_programs build readelf nm objdump

header=$(readelf -hW "$binary")
segments=$(readelf -lW "$binary")
dynamic=$(readelf -dW "$binary")

case $link in
  static-pie)
    check_runs "position-independent (ELF type DYN)" grep -q "Type:.*DYN" <<<"$header"
    # A static-pie program is marked as an executable; a shared library is not.
    check_runs "an executable, not a shared library (DF_1_PIE)" grep -Eq "FLAGS_1.* PIE" \
      <<<"$dynamic"
    ;;
  static)
    check_runs "an executable at a fixed address (ELF type EXEC)" grep -q "Type:.*EXEC" \
      <<<"$header"
    ;;
  *) failed "--link $link: neither static-pie nor static" ;;
esac
check_runs "RELRO segment" grep -q "GNU_RELRO" <<<"$segments"
# Without a dynamic section nothing is bound lazily; otherwise binding must be immediate.
check_runs "immediate binding (full RELRO)" bash -c \
  'grep -q "no dynamic section" <<<"$1" || grep -Eq "BIND_NOW|FLAGS_1.* NOW" <<<"$1"' _ "$dynamic"
check_runs "stack not executable" grep -Eq "GNU_STACK .* RW  " <<<"$segments"
check_runs "no text relocations" bash -c '! grep -q TEXTREL <<<"$1"' _ "$dynamic"
check_runs "statically linked: no interpreter" bash -c '! grep -q INTERP <<<"$1"' _ "$segments"
check_runs "statically linked: no shared libraries" bash -c '! grep -q NEEDED <<<"$1"' _ "$dynamic"

own_undefined=$(nm -u "$@" 2>/dev/null)
check_runs "stack canaries in the program's own code" grep -q "__stack_chk_fail" <<<"$own_undefined"
check_runs "fortified calls in the program's own code" grep -Eq "__[a-z_]+_chk$" <<<"$own_undefined"

symbols=$(nm "$binary")
check "the C library's name service (NSS) is not in the program" "" \
  "$(grep -E ' _?_nss_' <<<"$symbols" | head -5)"
check "the C library's name lookup is not in the program" "" "$(grep -E \
  ' [TtWw] (getaddrinfo|getnameinfo|gethostbyname[0-9]?(_r)?|gethostbyaddr(_r)?|getservbyname(_r)?|getservbyport(_r)?)$' \
  <<<"$symbols")"
# The C library's dlopen stays in a static program (its own character-set conversions keep the
# loader), but no code calls it: OpenSSL's module loader calls the program's own.
# The disassembler is one that knows the program's processor: the host's, or that of the cross
# compiler of the program's architecture; with none, the check fails rather than pass unread.
disassemble() {
  local tool
  for tool in objdump /usr/bin/*-linux-gnu-objdump; do
    [[ -x $(command -v "$tool") ]] || continue
    if "$tool" -d --no-show-raw-insn "$binary" 2>/dev/null; then return 0; fi
  done
  echo "no objdump here disassembles $binary"
  return 1
}
# Every instruction outside dlopen's own body whose target is dlopen: a call or a jump on any
# processor (ppc64le may branch to its local entry point, dlopen+0x8).
if awk '$3 == "dlopen" { found = 1 } END { exit !found }' <<<"$symbols"; then
  check "nothing in the program calls the C library's dlopen" "" "$(disassemble | awk '
    /^[0-9a-f]+ <.*>:$/ { inside = ($2 == "<dlopen>:"); next }
    /^no objdump/ { print; next }
    !inside && /<dlopen(\+0x[0-9a-f]+)?>$/ { print }' | head -5)"
fi

finish
