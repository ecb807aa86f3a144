#!/bin/sh
# Installed by the korva-qir package as /usr/bin/qir-terminal and /usr/bin/qir-painel. The
# programs read their settings (KORVA_CLIENTE.INI, qir.ini) beside themselves, so each account runs
# them from its own program folder, ~/korva-qir (made from the package's copy when missing; see
# qir-admin setup-attendant and setup-display).
set -e
programa=$(basename "$0")
pasta="$HOME/korva-qir"
/usr/bin/qir-admin prepare-folder "$pasta" >/dev/null
# KORVA_CLIENTE.INI is looked for in the current folder too.
cd "$pasta"
exec "./$programa" "$@"
