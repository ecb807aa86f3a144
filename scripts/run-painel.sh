#!/usr/bin/env bash
# Runs the call display from ./run on the demo office (see prepare-run.sh), full screen unless
# --janela LARGURAxALTURA is given. Sound settings: section [PAINEL] of run/KORVA_CLIENTE.INI
# (SOM=N turns it off). Other arguments go to qir-painel.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/prepare-run.sh run-painel.sh
cd run
exec ./qir-painel "$@"
