#!/usr/bin/env bash
# Runs the kiosk from ./run on the demo office (see prepare-run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/prepare-run.sh run-kiosk.sh
cd run
if ! lpstat -d >/dev/null 2>&1 || lpstat -d 2>&1 | grep -q "no system default"; then
  echo "Note: no default printer is installed; tickets are recorded but not printed (see run/LOG)." >&2
fi
exec ./senhas
