#!/usr/bin/env bash
# Builds a release of KORVA QIR with VERSION stamped into every program, in a build folder of its
# own (build-release; the developer's build/ is left alone), and writes into dist/:
#   senhas-VERSION.zip             the kiosk's update archive, for qir-admin register-version
#   korva-qir_VERSION_amd64.deb    the Debian package of the same version
# Prints the two paths, the archive first.
#   release.sh VERSION      four numbers of up to four digits, no leading zero: 1.0.0.7
set -euo pipefail
cd "$(dirname "$0")/.."
VERSAO="${1:-}"
parte='(0|[1-9][0-9]{0,3})'
if ! [[ "$VERSAO" =~ ^$parte\.$parte\.$parte\.$parte$ ]]; then
  echo "Uso: scripts/release.sh VERSAO (quatro números separados por pontos, como 1.0.0.7)" >&2
  exit 2
fi
export QIR_BUILD_DIR="${QIR_RELEASE_BUILD_DIR:-build-release}"
DIST=dist
./scripts/install-deps.sh >&2
# The tests and benchmarks are not part of a release; the version reaches every program through
# the configure step.
./scripts/build.sh -DQIR_VERSION="$VERSAO" -DQIR_BUILD_TESTS=OFF -DQIR_BUILD_BENCH=OFF >&2

mkdir -p "$DIST"
zip="$DIST/senhas-$VERSAO.zip"
deb="$DIST/korva-qir_${VERSAO}_amd64.deb"
rm -f "$zip" "$deb"

# The archive holds the kiosk program, stripped as the package strips it (the same file as the
# package's): an update puts it in place of the running one; its libraries come with the package,
# the ticket template and the settings are the office's own.
pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT
strip -o "$pasta/senhas" "$QIR_BUILD_DIR/src/senhas"
carimbo=$(grep -a -o $'QIRFV\x1f[0-9.]*\x1e' "$pasta/senhas" | tr -d $'\x1e' | cut -d $'\x1f' -f2 | head -n1)
if [ "$carimbo" != "$VERSAO" ]; then
  echo "release: the kiosk program carries version '$carimbo', not $VERSAO" >&2
  exit 1
fi
(cd "$pasta" && zip -q -X -9 senhas.zip senhas)
mv "$pasta/senhas.zip" "$zip"

gerado=$(./scripts/package.sh --no-build)
mv "$gerado" "$deb"
echo "$zip"
echo "$deb"
