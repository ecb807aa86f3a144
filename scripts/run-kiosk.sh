#!/usr/bin/env bash
# Runs the kiosk on the demo office (see prepare-run.sh).
#   run-kiosk.sh             from ./run, on the demo database of the local Firebird server, which
#                            the attendant window and the call display share
#   run-kiosk.sh --embedded  from ./run-embedded, alone, on an embedded demo database file: no
#                            server needed, but no other program can open that file meanwhile
set -euo pipefail
cd "$(dirname "$0")/.."
PASTA=run
[ "${1:-}" = "--embedded" ] && PASTA=run-embedded
./scripts/prepare-run.sh run-kiosk.sh "${1:-}"
cd "$PASTA"
if ! lpstat -d >/dev/null 2>&1 || lpstat -d 2>&1 | grep -q "no system default"; then
  echo "Note: no default printer is installed; tickets are recorded but not printed (see $PASTA/LOG)." >&2
fi
exec ./senhas
