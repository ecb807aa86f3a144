#!/bin/sh
# Checks the kiosk's systemd unit with systemd-analyze: no error and no warning. The unit's
# program folder is replaced by a scratch folder holding an executable, since the check wants the
# program to exist. Exits 77 (skipped) when systemd-analyze is not installed.
set -eu
UNIDADE="$(cd "$(dirname "$0")" && pwd)/korva-qir-senhas.service"
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze is not installed: unit not checked" >&2
  exit 77
fi
PASTA="$(mktemp -d)"
trap 'rm -rf "$PASTA"' EXIT
mkdir -m 700 "$PASTA/runtime" "$PASTA/programa"
cp /bin/true "$PASTA/programa/senhas"
sed "s#/opt/korva-qir#$PASTA/programa#g" "$UNIDADE" > "$PASTA/korva-qir-senhas.service"
SAIDA="$(XDG_RUNTIME_DIR="$PASTA/runtime" systemd-analyze --user verify "$PASTA/korva-qir-senhas.service" 2>&1)" || {
  echo "$SAIDA" >&2
  exit 1
}
if [ -n "$SAIDA" ]; then
  echo "$SAIDA" >&2
  exit 1
fi
echo "korva-qir-senhas.service: ok"
