#!/usr/bin/env bash
# Starts what the tests use: the Firebird server on loopback (with the KORVA user) and, when
# installed, a CUPS daemon with a PDF queue as default printer. Idempotent; prints the variables the
# tests read, as shell assignments.
set -euo pipefail

# --- Firebird ------------------------------------------------------------------------------
FIREBIRD_VARS=$("$(dirname "$0")/start-firebird.sh")

# --- CUPS: a default queue that writes each job to a PDF file ---------------------------------
"$(dirname "$0")/start-cups.sh"

echo "$FIREBIRD_VARS"
