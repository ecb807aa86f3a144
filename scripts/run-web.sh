#!/usr/bin/env bash
# Runs the manager's view (qir-web) from ./run on the demo office (see prepare-run.sh), on
# http://127.0.0.1:8080/ unless --listen is given. The demo office gets the supervisor "gerente"
# with the password of QIR_DEMO_SENHA_GERENTE (default "gerente-demo") when it has none yet, and
# yesterday's demo day when yesterday has no tickets, so the charts have something to show.
# Other arguments go to qir-web.
set -euo pipefail
cd "$(dirname "$0")/.."
# qir-web shows no window: the folder is prepared as for the windowed programs, without a display.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ./scripts/prepare-run.sh run-web.sh
DEMO="localhost:$(sed -n 's/^BANCO=//p' run/KORVA_CLIENTE.INI)"
admin() { build/src/qir-admin "$@"; }
if ! admin user "$DEMO" gerente "Gerente de Demonstração" --supervisor >/dev/null; then
  echo "run-web.sh: could not create the demo supervisor" >&2
  exit 1
fi
# Set once per program folder; a password changed later with qir-admin user-password stays.
if [ ! -f run/.senha-gerente-definida ]; then
  printf '%s\n' "${QIR_DEMO_SENHA_GERENTE:-gerente-demo}" | admin user-password "$DEMO" gerente >&2
  touch run/.senha-gerente-definida
fi
admin demo-day "$DEMO" >/dev/null 2>&1 || true # yesterday already has tickets: kept as it is
cd run
exec ./qir-web "$@"
