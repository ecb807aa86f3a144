#!/usr/bin/env bash
# Runs the kiosk on the demo office.
#   run-kiosk.sh             from ./run, on the demo database of the local Firebird server, which
#                            the attendant window (run-terminal.sh) shares (see prepare-run.sh)
#   run-kiosk.sh --embedded  from ./run-embedded, alone, on an embedded demo database file: no
#                            server needed, but no other program can open that file meanwhile
set -euo pipefail
cd "$(dirname "$0")/.."

avisa_sem_impressora() {
  if ! lpstat -d >/dev/null 2>&1 || lpstat -d 2>&1 | grep -q "no system default"; then
    echo "Note: no default printer is installed; tickets are recorded but not printed (see $1/LOG)." >&2
  fi
}

prepara_embarcado() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: the kiosk needs one (try: xvfb-run -a ./scripts/run-kiosk.sh --embedded)." >&2
    exit 2
  fi
  ./scripts/install-deps.sh >&2
  ./scripts/build.sh >&2
  mkdir -p run-embedded
  cd run-embedded
  if [ ! -f QIR.FDB ]; then
    rm -f QIR.FDB.novo
    QT_QPA_PLATFORM=offscreen ../build/src/qir-admin init "$PWD/QIR.FDB.novo" >&2
    QT_QPA_PLATFORM=offscreen ../build/src/qir-admin demo "$PWD/QIR.FDB.novo" >&2
    mv QIR.FDB.novo QIR.FDB
  else
    QT_QPA_PLATFORM=offscreen ../build/src/qir-admin init "$PWD/QIR.FDB" >/dev/null # migrations it lacks
  fi
  [ -f KORVA_CLIENTE.INI ] ||
    printf '[GERAL]\nLOG_ATIVO=S\nAJUDA=\n\n[CLIENTE]\nSERVIDOR=\nBANCO=%s\n' "$PWD/QIR.FDB" > KORVA_CLIENTE.INI
  cp -f ../build/src/senhas .
  [ -f SENHA.FR3 ] || cp ../templates/SENHA.FR3 SENHA.FR3
}

if [ "${1:-}" = "--embedded" ]; then
  prepara_embarcado
  avisa_sem_impressora run-embedded
else
  ./scripts/prepare-run.sh run-kiosk.sh
  cd run
  avisa_sem_impressora run
fi
exec ./senhas
