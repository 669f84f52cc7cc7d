# Sourced by the install tests: what they share about releases (their opening, versions, the
# links of the installed documents, a throwaway code-signing CA), on top of the shell test kit
# (tests/support/kit.sh: skipping, the programs a test needs, a private mount namespace,
# throwaway roots, the checks). Packages are made by packaging/package.sh, as `make dist` makes
# them.
# shellcheck shell=bash

# shellcheck source=tests/support/kit.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/kit.sh"

# open_install_test BUILD_DIR SOURCE_DIR GROUPS PROGRAM...: the opening of every install test:
# $build and $source_dir as absolute paths, $here the install tests' folder, the programs the
# test needs (skipped without them; GROUPS are those of scripts/deps.sh that install them), and
# a scratch folder named for the test.
# shellcheck disable=SC2034  # the variables are the test's
open_install_test() {
  build=$(realpath "$1") source_dir=$(realpath "$2")
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  need_programs "$3" "${@:4}"
  make_scratch "$(basename "$0" .sh)"
}

# open_windows_release_test BUILD_DIR SOURCE_DIR GROUPS PROGRAM...: the same for the tests of
# the Windows release, which tests/windows/run.sh runs with hov.exe named in HOV_WINE_EXE (run
# otherwise, they were not asked for); also $windows_build, that hov.exe's build, and $version,
# its release's version.
open_windows_release_test() {
  [[ -n ${HOV_WINE_EXE:-} ]] ||
    not_asked "no Windows program named (tests/windows/run.sh names it in HOV_WINE_EXE)"
  open_install_test "$@"
  windows_build=$(dirname "$(realpath "$HOV_WINE_EXE")")
  version=$(release_version "$windows_build")
}

# rpmlint_clean PACKAGE: rpmlint, with the settings of packaging/rpm/rpmlint.toml (each warning
# it sets aside has its reason there), reports no error and no warning.
rpmlint_clean() {
  local report status=0
  report=$(rpmlint -c "$source_dir/packaging/rpm/rpmlint.toml" "$1" 2>&1) || status=1
  printf '%s\n' "$report"
  ((status == 0)) && grep -q ' 0 errors, 0 warnings' <<<"$report"
}

# broken_links FOLDER: each relative link of the Markdown documents under FOLDER that leads to no
# file there, as "document: target"; fails when there is one.
broken_links() {
  local document target status=0
  while IFS= read -r document; do
    while IFS= read -r target; do
      target=${target%%#*}
      [[ -z $target || -e $(dirname "$document")/$target ]] && continue
      echo "${document#"$1"/}: $target"
      status=1
    done < <(grep -oE '\]\([^)]+\)' "$document" | sed 's/^](//; s/)$//' | grep -vE '^[a-z]+:')
  done < <(find "$1" -name '*.md')
  return "$status"
}

# newer_version VERSION: the version one patch release after VERSION (0.1.0 -> 0.1.1).
newer_version() {
  local version=$1
  echo "${version%.*}.$((${version##*.} + 1))"
}

# release_version BUILD_DIR: the version the build's release description names.
release_version() {
  sed -n 's/^set(HOV_VERSION \(.*\))$/\1/p' "$1/release.cmake"
}

# make_code_signing_ca DIR: a throwaway code-signing CA and what a release signs with, in DIR:
#   ca.pem              the CA's certificate (the trusted root of the tests)
#   chain.pem           the publisher's code-signing certificate issued by the CA, then the CA's
#   publisher.key       its private key, encrypted with the password in the file password
#   stranger.pem, .key  another publisher's self-signed code-signing certificate and plain key
# RSA keys: their signatures are the same bytes every time. On failure prints openssl's output
# and returns 1.
make_code_signing_ca() {
  local dir=$1
  mkdir -p "$dir"
  printf 'code signing %s\n' "$RANDOM$RANDOM" >"$dir/password"
  printf '%s\n' basicConstraints=critical,CA:false keyUsage=critical,digitalSignature \
    extendedKeyUsage=codeSigning >"$dir/publisher.ext"
  if ! {
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/ca.key" -out "$dir/ca.pem" \
      -days 30 -subj "/CN=hov test code-signing CA" \
      -addext basicConstraints=critical,CA:true -addext keyUsage=critical,keyCertSign,cRLSign &&
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -aes-256-cbc \
      -pass "file:$dir/password" -out "$dir/publisher.key" &&
    openssl req -new -key "$dir/publisher.key" -passin "file:$dir/password" \
      -subj "/CN=hov test publisher/O=hov test" -out "$dir/publisher.csr" &&
    openssl x509 -req -in "$dir/publisher.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
      -CAcreateserial -days 30 -extfile "$dir/publisher.ext" -out "$dir/publisher.pem" &&
    cat "$dir/publisher.pem" "$dir/ca.pem" >"$dir/chain.pem" &&
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/stranger.key" -out "$dir/stranger.pem" \
      -days 30 -subj "/CN=hov test stranger" -addext keyUsage=critical,digitalSignature \
      -addext extendedKeyUsage=codeSigning
  } >"$dir/openssl.log" 2>&1; then
    cat "$dir/openssl.log"; echo "FAILED: the throwaway code-signing CA"; return 1
  fi
}

# sign_with DIR: the settings by which the packaging signs the Windows files (as `make dist`
# reads them), naming the publisher of DIR (make_code_signing_ca), exported.
sign_with() {
  export HOV_AUTHENTICODE_CERT=$1/chain.pem HOV_AUTHENTICODE_KEY=$1/publisher.key \
    HOV_AUTHENTICODE_PASSWORD_FILE=$1/password
}
