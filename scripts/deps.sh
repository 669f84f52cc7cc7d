#!/usr/bin/env bash
# Installs the Debian packages (and PowerShell) that a make target needs, when they are missing.
# As root it installs them; otherwise it prints the exact command to run and fails.
# Usage: scripts/deps.sh GROUP...   groups: build format test field shells fuzz windows bench arm64 release repo
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++ libboost1.81-dev zlib1g-dev libssl-dev libc-ares-dev"
  # The layout of the C++ sources, checked by make check.
  [format]="clang-format"
  [test]="libgtest-dev libgmock-dev iproute2 util-linux python3 unicode-data ca-certificates"
  [field]="nginx-light dnsmasq-base openssl binutils ansible-core cloud-init strace"
  [shells]="bash bash-completion zsh fish shellcheck"
  [fuzz]="clang-14 libclang-rt-14-dev libfuzzer-14-dev util-linux"
  [windows]="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64"
  [bench]="hyperfine curl time gcc libc6-dev valgrind linux-perf nginx-light python3 gnuplot-nox
          ca-certificates"
  # The cross compiler, the target's libraries (Debian's arm64 packages, side by side with the
  # host's), and the emulator the tests run the program under. Boost is header-only: the host's
  # headers serve.
  [arm64]="g++-aarch64-linux-gnu libssl-dev:arm64 zlib1g-dev:arm64 libc-ares-dev:arm64 libgtest-dev:arm64
           libgmock-dev:arm64 qemu-user-static"
  # Manual pages checked and shown, the Debian and RPM packages made, finished and checked, and
  # installed into a throwaway root by the install tests (with the shells of group shells); the
  # Windows installer written and read (wixl, msitools) at the release time (faketime); the
  # Windows files signed (osslsigncode; openssl makes the tests' throwaway CA), SHA256SUMS signed
  # (gnupg, gpgv), the winget and Scoop manifests checked (python3-yaml).
  [release]="mandoc lintian dpkg-dev fakeroot man-db groff-base gzip xz-utils tar zip unzip
             rpm rpmlint wixl msitools faketime osslsigncode openssl gnupg gpgv python3
             python3-yaml"
  # make repo's tools (signing, indices, RPM metadata), and apt and dnf, which the tests install
  # from the repositories with.
  [repo]="gnupg apt-utils rpm createrepo-c dnf apt"
)

# Whether a package is installed for the architecture asked (name:arch), or else for this machine's
# own (or for all). With a second architecture a library's development package can be installed
# twice, once for each; only the one asked for counts.
native=$(dpkg --print-architecture)
installed() {  # installed PACKAGE[:ARCH]
  local name=${1%%:*} arch=$native
  [[ "$1" != *:* ]] || arch=${1#*:}
  dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null |
    grep -Eqx "($arch|all) install ok installed"
}

wanted=()
for group in "$@"; do
  [[ -n "${groups[$group]+x}" ]] || { echo "deps.sh: unknown group $group" >&2; exit 2; }
  for package in ${groups[$group]}; do
    installed "$package" || wanted+=("$package")
  done
done

# Packages of another architecture (name:arch) need that architecture known to dpkg first.
foreign=()
for package in "${wanted[@]}"; do
  [[ "$package" == *:* ]] || continue
  arch=${package##*:}
  dpkg --print-foreign-architectures | grep -qx "$arch" || [[ " ${foreign[*]} " == *" $arch "* ]] ||
    foreign+=("$arch")
done

if ((${#wanted[@]})); then
  line="apt-get update && apt-get install -y --no-install-recommends ${wanted[*]}"
  for arch in "${foreign[@]}"; do line="dpkg --add-architecture $arch && $line"; done
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Run as root:" >&2
    echo "  $line" >&2
    exit 1
  fi
  echo "Installing: ${wanted[*]}"
  export DEBIAN_FRONTEND=noninteractive
  for arch in "${foreign[@]}"; do dpkg --add-architecture "$arch"; done
  apt-get update -qq -o DPkg::Lock::Timeout=900
  apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${wanted[@]}" >/dev/null
fi

# PowerShell for the completion tests, as the .NET global tool.
for group in "$@"; do
  if [[ "$group" == shells ]] && ! command -v pwsh >/dev/null 2>&1 && [[ ! -x "$HOME/.dotnet/tools/pwsh" ]]; then
    echo "Installing PowerShell (dotnet global tool)"
    dotnet tool install --global PowerShell --version 7.6.9 >/dev/null
  fi
done
