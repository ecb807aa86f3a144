#!/usr/bin/env bash
# Prepares the program folder for the kiosk, the attendant window and the call display: installs
# what is missing, builds, creates the demo office's database on the first run, writes
# KORVA_CLIENTE.INI pointing at it and brings in the programs and the ticket template (a program
# that an update made newer stays).
#   prepare-run.sh COMMAND             ./run, on a database of the local Firebird server, which the
#                                      kiosk, the attendant window and the display share (an
#                                      embedded database is locked by the one program that opens it)
#   prepare-run.sh COMMAND --embedded  ./run-embedded, on an embedded database file (no server)
# COMMAND: the run script's name, for the message about a display. Runs one at a time: the
# programs' commands may be started together.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
No display found: the program shows a window and needs one.
To see it on a machine without a screen, start it on a virtual display and take a screenshot:
    xvfb-run -a -s "-screen 0 1280x800x24" ./scripts/$1 ${2:-}
or run it without any window system (nothing visible, for a quick check):
    QT_QPA_PLATFORM=offscreen ./scripts/$1 ${2:-}
MSG
  exit 2
fi
PASTA=run
[ "${2:-}" = "--embedded" ] && PASTA=run-embedded
mkdir -p "$PASTA"
exec 9>"$PASTA/.preparando.lock"
flock 9
./scripts/install-deps.sh >&2
./scripts/build.sh >&2

admin() { QT_QPA_PLATFORM=offscreen build/src/qir-admin "$@"; }
if [ "$PASTA" = run-embedded ]; then
  SERVIDOR=""
  DB="$ROOT/run-embedded/QIR.FDB"
  if [ ! -f "$DB" ]; then
    rm -f "$DB.novo"
    admin init "$DB.novo" >&2
    admin demo "$DB.novo" >&2
    mv "$DB.novo" "$DB"
  else
    admin init "$DB" >/dev/null # migrations it lacks
  fi
else
  eval "$(./scripts/start-firebird.sh)"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  SERVIDOR=localhost
  # One demo database per checkout, in the server's own data folder.
  DB="/var/lib/firebird/3.0/data/qir-demo-$(printf %s "$ROOT" | md5sum | cut -c1-8).fdb"
  if ! $SUDO test -f "$DB"; then
    admin init "localhost:$DB" >&2
    admin demo "localhost:$DB" >&2
  else
    admin init "localhost:$DB" >/dev/null # migrations it lacks
  fi
fi
cd "$PASTA"
# Written once; a settings file of an earlier embedded ./run folder is moved to the server.
if [ ! -f KORVA_CLIENTE.INI ] || { [ -n "$SERVIDOR" ] && grep -q '^SERVIDOR=$' KORVA_CLIENTE.INI; }; then
  printf '[GERAL]\nLOG_ATIVO=S\nAJUDA=\n\n[CLIENTE]\nSERVIDOR=%s\nBANCO=%s\n' "$SERVIDOR" "$DB" > KORVA_CLIENTE.INI
fi
# The programs come in as the package's do (qir-admin prepare-folder): a newer one in the folder,
# installed by a self-update, stays; an older one, or another build of the same version, is
# replaced; the ticket template is copied once.
ORIGEM="$ROOT/build/programas"
mkdir -p "$ORIGEM"
for f in src/senhas src/qir-terminal src/qir-painel src/qir-web; do
  ln -sfn "$ROOT/build/$f" "$ORIGEM/$(basename "$f")"
done
ln -sfn "$ROOT/templates/SENHA.FR3" "$ORIGEM/SENHA.FR3"
QT_QPA_PLATFORM=offscreen "$ROOT/build/src/qir-admin" prepare-folder . "$ORIGEM" >&2
