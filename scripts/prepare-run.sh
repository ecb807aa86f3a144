#!/usr/bin/env bash
# Prepares the program folder ./run for the kiosk and the attendant window: installs what is
# missing, builds, starts the local Firebird server, creates the demo office's database on it on
# the first run, writes KORVA_CLIENTE.INI pointing at it and copies the programs and the ticket
# template. The kiosk and the attendant window share that database through the server (an embedded
# database is locked by the one program that opens it). Runs one at a time: the kiosk's and the
# terminal's commands may be started together.
#   prepare-run.sh COMMAND   COMMAND: the run script's name, for the message about a display
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
No display found: the program shows a window and needs one.
To see it on a machine without a screen, start it on a virtual display and take a screenshot:
    xvfb-run -a -s "-screen 0 1280x800x24" ./scripts/$1
or run it without any window system (nothing visible, for a quick check):
    QT_QPA_PLATFORM=offscreen ./scripts/$1
MSG
  exit 2
fi
mkdir -p run
exec 9>run/.preparando.lock
flock 9
./scripts/install-deps.sh >&2
./scripts/build.sh >&2
eval "$(./scripts/start-firebird.sh)"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# One demo database per checkout, in the server's own data folder.
DB="/var/lib/firebird/3.0/data/qir-demo-$(printf %s "$ROOT" | md5sum | cut -c1-8).fdb"
if ! $SUDO test -f "$DB"; then
  QT_QPA_PLATFORM=offscreen build/src/qir-admin init "localhost:$DB" >&2
  QT_QPA_PLATFORM=offscreen build/src/qir-admin demo "localhost:$DB" >&2
else
  QT_QPA_PLATFORM=offscreen build/src/qir-admin init "localhost:$DB" >/dev/null # migrations it lacks
fi
cd run
# Written once; a settings file of an earlier embedded run folder is moved to the server.
if [ ! -f KORVA_CLIENTE.INI ] || grep -q '^SERVIDOR=$' KORVA_CLIENTE.INI; then
  printf '[GERAL]\nLOG_ATIVO=S\nAJUDA=\n\n[CLIENTE]\nSERVIDOR=localhost\nBANCO=%s\n' "$DB" > KORVA_CLIENTE.INI
fi
cp -f ../build/src/senhas ../build/src/qir-terminal .
[ -f SENHA.FR3 ] || cp ../templates/SENHA.FR3 SENHA.FR3
