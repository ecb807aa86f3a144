#!/usr/bin/env bash
# Runs the attendant window from ./run on the demo office (see prepare-run.sh). The demo has two
# terminals: GUICHÊ 01 (MAC 02-00-00-00-00-01, mode TD: CA, IN, AP), the default here, and
# GUICHÊ 02 (--mac 02-00-00-00-00-02, mode PN: PG, ND). Other arguments go to qir-terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/prepare-run.sh run-terminal.sh
cd run
case " $* " in
  *" --mac "*) exec ./qir-terminal "$@" ;;
  *) exec ./qir-terminal --mac 02-00-00-00-00-01 "$@" ;;
esac
