#!/usr/bin/env bash
# Builds the Debian package korva-qir_VERSION_amd64.deb from the build the tests use (./build, or
# $QIR_BUILD_DIR; built first when out of date), with stripped programs and the dependencies
# computed from them, then checks it: the files an office needs are in it, Depends names the
# Firebird client library, and lintian reports no error. Prints the package's path last.
#   package.sh            build and check
#   package.sh --no-build     package the build as it is (the test command's test, after its build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QIR_BUILD_DIR:-build}"
if [ "${1:-}" != "--no-build" ]; then
  ./scripts/install-deps.sh >&2
  ./scripts/build.sh >&2
fi
rm -f "$BUILD_DIR"/pacote/*.deb
(cd "$BUILD_DIR" && cpack -G DEB >&2)
deb=$(ls "$BUILD_DIR"/pacote/korva-qir_*_amd64.deb)

falhas=0
conteudo=$(dpkg-deb -c "$deb" | awk '{print $6}')
# The list comes from the build (qir-web and its unit are in it once the build has the program).
while read -r esperado; do
  if ! grep -qxF "./$esperado" <<<"$conteudo"; then
    echo "package: $esperado is missing from $deb" >&2
    falhas=1
  fi
done < "$BUILD_DIR/pacote/esperados.txt"
depends=$(dpkg-deb -f "$deb" Depends)
if ! grep -q 'libfbclient2' <<<"$depends"; then
  echo "package: Depends does not name the Firebird client library: $depends" >&2
  falhas=1
fi
# Every program as packed: stripped of its debugging information.
desempacotado=$(mktemp -d)
trap 'rm -rf "$desempacotado"' EXIT
dpkg-deb -x "$deb" "$desempacotado"
programas=$(find "$desempacotado" -type f -exec file {} + | grep ELF || true)
if [ -z "$programas" ] || grep -q 'not stripped' <<<"$programas"; then
  echo "package: programs missing or not stripped: $programas" >&2
  falhas=1
fi
# Errors fail; warnings are printed for whoever reads the log.
if ! lintian --fail-on error "$deb" >&2; then
  echo "package: lintian reports errors" >&2
  falhas=1
fi
[ "$falhas" = 0 ] || exit 1
echo "$deb"
