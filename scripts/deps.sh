#!/usr/bin/env bash
# Installs the Debian packages (and PowerShell) that a make target needs, when they are missing.
# As root it installs them; otherwise it prints the exact command to run and fails.
# Usage: scripts/deps.sh GROUP...   groups: build test field shells fuzz windows bench
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++ libboost1.81-dev zlib1g-dev libssl-dev"
  [test]="libgtest-dev libgmock-dev iproute2 util-linux"
  [field]="nginx-light dnsmasq-base openssl binutils"
  [shells]="bash bash-completion zsh fish shellcheck"
  [fuzz]="clang-14 libclang-rt-14-dev libfuzzer-14-dev"
  [windows]="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64"
  [bench]="hyperfine curl time gcc libc6-dev"
)

wanted=()
for group in "$@"; do
  [[ -n "${groups[$group]+x}" ]] || { echo "deps.sh: unknown group $group" >&2; exit 2; }
  for package in ${groups[$group]}; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || wanted+=("$package")
  done
done

if ((${#wanted[@]})); then
  line="apt-get update && apt-get install -y --no-install-recommends ${wanted[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Run as root:" >&2
    echo "  $line" >&2
    exit 1
  fi
  echo "Installing: ${wanted[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
fi

# PowerShell for the completion tests, as the .NET global tool.
for group in "$@"; do
  if [[ "$group" == shells ]] && ! command -v pwsh >/dev/null 2>&1 && [[ ! -x "$HOME/.dotnet/tools/pwsh" ]]; then
    echo "Installing PowerShell (dotnet global tool)"
    dotnet tool install --global PowerShell --version 7.6.9 >/dev/null
  fi
done
