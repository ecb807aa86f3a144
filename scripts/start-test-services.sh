#!/usr/bin/env bash
# Starts what the tests use: the Firebird server on loopback (with the KORVA user), a CUPS daemon
# with a PDF queue as default printer and the SMTP test server on loopback. Idempotent; prints the
# variables the tests read, as shell assignments.
set -euo pipefail

# --- Firebird ------------------------------------------------------------------------------
FIREBIRD_VARS=$("$(dirname "$0")/start-firebird.sh")

# --- CUPS: a default queue that writes each job to a PDF file ---------------------------------
"$(dirname "$0")/start-cups.sh"

# --- SMTP: plain, STARTTLS and implicit TLS on 127.0.0.1, one test account -------------------
"$(dirname "$0")/start-smtp.sh"

echo "$FIREBIRD_VARS"
