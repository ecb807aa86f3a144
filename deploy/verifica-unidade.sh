#!/bin/sh
# Checks the kiosk's and the display's systemd user units the web server's and the daily backup's system units with
# systemd-analyze: no error and no warning. The programs they start are replaced by a scratch home's executables, since the check
# wants them to exist. Exits 77 (skipped) when systemd-analyze is not installed.
set -eu
DEPLOY="$(cd "$(dirname "$0")" && pwd)"
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze is not installed: unit not checked" >&2
  exit 77
fi
PASTA="$(mktemp -d)"
trap 'rm -rf "$PASTA"' EXIT
mkdir -m 700 "$PASTA/runtime"
mkdir -p "$PASTA/casa/korva-qir"
for programa in senhas qir-painel qir-admin; do
  cp /bin/true "$PASTA/casa/korva-qir/$programa"
done
for unidade in korva-qir-senhas.service korva-qir-painel.service; do
  sed "s#/usr/bin/qir-admin#$PASTA/casa/korva-qir/qir-admin#g" "$DEPLOY/$unidade" > "$PASTA/$unidade"
  SAIDA="$(HOME="$PASTA/casa" XDG_RUNTIME_DIR="$PASTA/runtime" systemd-analyze --user verify "$PASTA/$unidade" 2>&1)" || {
    echo "$SAIDA" >&2
    exit 1
  }
  if [ -n "$SAIDA" ]; then
    echo "$SAIDA" >&2
    exit 1
  fi
  echo "$unidade: ok"
done
# System units: systemd-analyze verify must say nothing at all.
verifica_sistema() {
  SAIDA="$(systemd-analyze verify "$@" 2>&1)" || {
    echo "$SAIDA" >&2
    exit 1
  }
  if [ -n "$SAIDA" ]; then
    echo "$SAIDA" >&2
    exit 1
  fi
}
mkdir -p "$PASTA/var/korva-qir"
cp /bin/true "$PASTA/var/korva-qir/qir-web"
sed "s#/usr/bin/qir-admin#$PASTA/casa/korva-qir/qir-admin#g; s#/var/lib/korva-qir/korva-qir#$PASTA/var/korva-qir#g" \
  "$DEPLOY/korva-qir-web.service" > "$PASTA/korva-qir-web.service"
verifica_sistema "$PASTA/korva-qir-web.service"
echo "korva-qir-web.service: ok"
# The backup and its timer, checked together (the timer names the service).
sed "s#/usr/bin/qir-admin#$PASTA/casa/korva-qir/qir-admin#g" "$DEPLOY/korva-qir-backup.service" > "$PASTA/korva-qir-backup.service"
cp "$DEPLOY/korva-qir-backup.timer" "$PASTA/korva-qir-backup.timer"
verifica_sistema "$PASTA/korva-qir-backup.service" "$PASTA/korva-qir-backup.timer"
echo "korva-qir-backup.service, korva-qir-backup.timer: ok"
