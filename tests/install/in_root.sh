#!/usr/bin/env bash
# Inside a private mount namespace: overlays / with a throwaway layer, installs the Debian
# package there with dpkg (or the RPM package with `rpm --root`), and checks what a user gets,
# with no setup of their own:
#   hov --help; `hov <Tab><Tab>` in a fresh interactive bash with bash-completion switched on as
#   Debian's /etc/bash.bashrc switches it on; `hov <Tab>` in zsh after compinit; fish's
#   completion of `hov `; `man hov-instance-register`; the README's links leading to documents
#   installed beside it (the RPM package; the Debian package installs no README); the
#   provisioning examples, the whole folder, in /usr/share/doc/hov/examples; and the package's
#   removal taking every file away.
# Nothing reaches the machine's own /: every write lands in a tmpfs that ends with the namespace.
# Usage: in_root.sh LAYERS_DIR PACKAGE.deb|PACKAGE.rpm complete_in_pty.py EXAMPLES_DIR
set -euo pipefail

layers=$1 deb=$2 driver=$3 examples=$4
# shellcheck source=tests/install/packaging.sh
source "$(dirname "$0")/packaging.sh"
overlay_root "$layers"
case $deb in
  *.deb) kind=deb ;;
  *.rpm) kind=rpm ;;
  *) echo "in_root.sh: $deb is neither a .deb nor a .rpm" >&2; exit 2 ;;
esac
cp "$deb" "$root/tmp/hov.$kind"
cp "$driver" "$root/tmp/complete_in_pty.py"

# A clean environment, as a new login would have it; HOME is empty: no setup by the user.
run_in_root() {
  in_root "$root" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/tmp/home LANG=C.UTF-8 TERM=xterm "$@"
}
mkdir -p "$root/tmp/home"

# The package manager of each kind: query, install, list and remove. rpm works on the root from
# outside, as `rpm --root` does for a system being set up; its database in the place the RHEL
# and SUSE families keep it.
# Debian's rpm warns at every change that Alien is the tool for Debian systems: not this one's.
rpm_in_root() {
  local output status=0
  output=$(rpm --root "$root" --dbpath /var/lib/rpm "$@" 2>&1) || status=$?
  grep -v '^rpm: .*\(Alien\|know what you are doing\)' <<<"$output" || true
  return "$status"
}
# shellcheck disable=SC2317  # called through check_runs
if [[ $kind == deb ]]; then
  query() { run_in_root dpkg -s hov; }
  install() { run_in_root dpkg -i /tmp/hov.deb; }
  list() { run_in_root dpkg -L hov; }
  remove() { run_in_root dpkg -r hov; }
else
  query() { rpm_in_root -q hov; }
  install() { rpm_in_root -i "$root/tmp/hov.rpm"; }
  list() { rpm_in_root -ql hov; }
  remove() { rpm_in_root -e hov; }
fi

# The root is the machine's own system: the package must not be there already, or the test
# would prove nothing.
if query >/dev/null 2>&1; then
  echo "FAILED: hov is installed on this machine already; the throwaway root cannot show a fresh install"
  exit 1
fi
# man-db's trigger would rebuild the whole manual database; not needed to read one page.
rm -f "$root/var/lib/man-db/auto-update"
check_runs "the $kind package installs" install

check_runs "hov --help runs" run_in_root sh -c 'hov --help | grep -q "^Usage:"'

# Debian ships the lines that switch bash-completion on in /etc/bash.bashrc commented out; the
# administrator removes the comment marks. Do exactly that in the throwaway root.
sed -i '/^#if ! shopt -oq posix; then/,/^#fi/ s/^#//' "$root/etc/bash.bashrc"
check_runs "/etc/bash.bashrc has a bash-completion block to switch on" grep -q \
  '^  if \[ -f /usr/share/bash-completion/bash_completion \]; then' "$root/etc/bash.bashrc"

words=(completion help instance)
check_runs "bash completes hov <Tab><Tab> to the commands" \
  run_in_root python3 /tmp/complete_in_pty.py bash "${words[@]}"
# The RHEL and SUSE families' zsh reads /usr/share/zsh/site-functions; Debian's, in this root,
# does not: there the file is only checked to be in place.
if [[ $kind == deb ]]; then
  check_runs "zsh completes hov <Tab> after compinit" \
    run_in_root python3 /tmp/complete_in_pty.py zsh "${words[@]}"
else
  check_runs "the zsh completion file is where zsh looks for it" test -f "$root/usr/share/zsh/site-functions/_hov"
fi
# shellcheck disable=SC2317  # called through check_runs
fish_answer() {
  local answer
  answer=$(run_in_root fish -c 'complete --do-complete "hov "') || return 1
  for word in "${words[@]}"; do
    grep -q "^$word"$'\t' <<<"$answer" || { printf 'fish answered:\n%s\n' "$answer"; return 1; }
  done
}
check_runs "fish completes hov <Tab> from its vendor completions" fish_answer

check_runs "man hov-instance-register shows the page" run_in_root sh -c \
  'MANPAGER=cat MANWIDTH=80 man hov-instance-register | grep -Eq "hov-instance-register +- +Register an instance"'

if [[ $kind == rpm ]]; then
  check_runs "the README's links lead to documents installed beside it" \
    broken_links "$root/usr/share/doc/hov"
fi
check_runs "the examples of the tree are installed in /usr/share/doc/hov/examples" \
  diff -r "$examples" "$root/usr/share/doc/hov/examples"

# Every file the package installed is gone after its removal.
installed=$(list)
check_runs "the $kind package is removed" remove
left=()
while read -r path; do
  [[ -n "$path" && ! -d "$root$path" && ( -e "$root$path" || -L "$root$path" ) ]] && left+=("$path")
done <<<"$installed"
if (($(grep -c . <<<"$installed") < 10)); then
  failed "the package listed only: $installed"
else
  check "the removal took away every file the package installed" "" "${left[*]}"
fi
finish
