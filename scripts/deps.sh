#!/usr/bin/env bash
# Installs the Debian packages (and PowerShell) that a make target needs, when they are missing.
# As root it installs them; otherwise it prints the exact command to run and fails.
# Usage: scripts/deps.sh GROUP...   groups: build format test field shells fuzz windows bench release
#                                    repo, and one per other Linux architecture: arm64 ppc64le s390x
#        scripts/deps.sh --groups    prints the names of the groups, one a line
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

# A group for each Linux architecture of the table but the first, this machine's: the cross
# compiler and the emulator the tests run the program under, installed, and the target's
# libraries, unpacked from Debian's packages of that architecture into a folder of their own, the
# architecture's sysroot (below). Boost is header-only: the host's headers serve.
declare -A sysroot_arch=()
sysroot_packages="libssl-dev zlib1g-dev libc-ares-dev libgtest-dev libgmock-dev"
while read -r name _ triple debian _; do
  groups[$name]="g++-$triple qemu-user-static"
  sysroot_arch[$name]=$debian
done < <(grep -E '^[[:space:]]*[a-z]' "$(dirname "$0")/../cmake/linux_architectures.list" | tail -n +2)
# Where the sysroots are, one folder per architecture's name (cmake/toolchain-linux.cmake reads
# them there).
sysroots=/opt/hov-sysroots

if [[ "${1-}" == --groups ]]; then
  printf '%s\n' "${!groups[@]}" | sort
  exit 0
fi

# Whether a package is installed for this machine's architecture (or for all).
native=$(dpkg --print-architecture)
installed() {  # installed PACKAGE
  dpkg-query -W -f='${Architecture} ${Status}\n' "$1" 2>/dev/null |
    grep -Eqx "($native|all) install ok installed"
}

wanted=()
for group in "$@"; do
  [[ -n "${groups[$group]+x}" ]] || { echo "deps.sh: unknown group $group" >&2; exit 2; }
  for package in ${groups[$group]}; do
    installed "$package" || wanted+=("$package")
  done
done

# The sysroots asked for that are not complete yet (packages.tsv is written last).
unpack=()
for group in "$@"; do
  [[ -z "${sysroot_arch[$group]+x}" || -f $sysroots/$group/packages.tsv ]] || unpack+=("$group")
done

if ((${#wanted[@]} + ${#unpack[@]})) && [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Run as root:" >&2
  echo "  scripts/deps.sh $*" >&2
  exit 1
fi
if ((${#wanted[@]})); then
  echo "Installing: ${wanted[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq -o DPkg::Lock::Timeout=900
  apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${wanted[@]}" >/dev/null
fi

# The target's libraries of another architecture are unpacked, not installed beside the host's:
# Debian installs a library for two architectures only at one version for both, and an
# architecture whose security updates have ended (s390x, in Debian 12) keeps older versions than
# the host has. In the sysroot, packages.tsv names each package unpacked (package, version,
# architecture, source package, source version) and packages/PACKAGE.list its files: what the
# bill of materials and Built-Using name (packaging/components.cmake).
unpack_sysroot() {  # unpack_sysroot NAME
  local name=$1 arch=${sysroot_arch[$1]} root=$sysroots/$1 work deb package source version
  local downloads=()
  for package in $sysroot_packages; do downloads+=("$package:$arch"); done
  echo "Unpacking the $name libraries ($sysroot_packages) into $root"
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    dpkg --add-architecture "$arch"
    apt-get update -qq -o DPkg::Lock::Timeout=900
  fi
  work=$(mktemp -d)
  (cd "$work" && apt-get download -qq -o APT::Sandbox::User=root "${downloads[@]}")
  rm -rf "$root.new"
  mkdir -p "$root.new/packages"
  for deb in "$work"/*.deb; do
    dpkg-deb -x "$deb" "$root.new"
    package=$(dpkg-deb -f "$deb" Package) version=$(dpkg-deb -f "$deb" Version)
    # Source is the package's own name when absent, "NAME (VERSION)" when its version differs.
    source=$(dpkg-deb -f "$deb" Source)
    source=${source:-$package}
    [[ $source =~ ^([^ ]+)\ \((.+)\)$ ]] || [[ $source =~ ^([^ ]+)()$ ]]
    printf '%s\t%s\t%s\t%s\t%s\n' "$package" "$version" "$(dpkg-deb -f "$deb" Architecture)" \
      "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]:-$version}" >>"$root.new/packages.part"
    dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$root.new/packages/$package.list"
  done
  rm -rf "$work" "$root"
  mv "$root.new/packages.part" "$root.new/packages.tsv"
  mv "$root.new" "$root"
}
for name in "${unpack[@]}"; do unpack_sysroot "$name"; done

# PowerShell for the completion tests, as the .NET global tool.
for group in "$@"; do
  if [[ "$group" == shells ]] && ! command -v pwsh >/dev/null 2>&1 && [[ ! -x "$HOME/.dotnet/tools/pwsh" ]]; then
    echo "Installing PowerShell (dotnet global tool)"
    dotnet tool install --global PowerShell --version 7.6.9 >/dev/null
  fi
done
