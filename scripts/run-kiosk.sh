#!/usr/bin/env bash
# Runs the kiosk from ./run: installs what is missing, builds, prepares the program folder on the
# first run and starts `senhas` there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
No display found: the kiosk is a full-screen window and needs one.
To see it on a machine without a screen, start it on a virtual display and take a screenshot:
    xvfb-run -a -s "-screen 0 1280x800x24" ./scripts/run-kiosk.sh
or run it without any window system (nothing visible, for a quick check):
    QT_QPA_PLATFORM=offscreen ./scripts/run-kiosk.sh
MSG
  exit 2
fi
./scripts/install-deps.sh
./scripts/build.sh
mkdir -p run
cp -f build/src/senhas run/senhas
cd run
# First run: the embedded demo database, the settings file pointing at it, the ticket template.
if [ ! -f QIR.FDB ]; then
  rm -f QIR.FDB.novo
  ../build/src/qir-admin init "$PWD/QIR.FDB.novo"
  ../build/src/qir-admin demo "$PWD/QIR.FDB.novo"
  mv QIR.FDB.novo QIR.FDB
fi
if [ ! -f KORVA_CLIENTE.INI ]; then
  printf '[GERAL]\nLOG_ATIVO=S\nAJUDA=\n\n[CLIENTE]\nSERVIDOR=\nBANCO=%s\n' "$PWD/QIR.FDB" > KORVA_CLIENTE.INI
fi
[ -f SENHA.FR3 ] || cp ../templates/SENHA.FR3 SENHA.FR3
if ! lpstat -d >/dev/null 2>&1 || lpstat -d 2>&1 | grep -q "no system default"; then
  echo "Note: no default printer is installed; tickets are recorded but not printed (see run/LOG)." >&2
fi
exec ./senhas
