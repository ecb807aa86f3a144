#!/usr/bin/env bash
# Starts a CUPS scheduler on this machine (unless one already runs) with the 80 mm receipt queue
# QIR_PDF as the default printer. The queue hands the PDF it is sent, unchanged, to our backend
# "qirpdf", which writes every job into a new file "QIR_PDF-<job id>.pdf" of the folder given as
# the first argument (default /tmp/qir-cups-out), where pdftotext reads it. A second queue,
# QIR_RECUSA, refuses every job.
# Idempotent. Prints the variables the tests read as shell assignments on stdout; everything else
# goes to stderr.
#
# Why not a "file:" device: the scheduler truncates and rewrites that one file for every job, so
# prints of tests running at the same time overwrite each other before they can be read.
set -euo pipefail

OUT_DIR="${1:-/tmp/qir-cups-out}"
QUEUE=QIR_PDF
REJECT_QUEUE=QIR_RECUSA
HERE="$(cd "$(dirname "$0")" && pwd)"
PPD="$HERE/cups/qir-recibo-80mm.ppd"
BACKEND_SRC="$HERE/cups/qirpdf"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

say() { echo "start-cups: $*" >&2; }

scheduler_up() { lpstat -r 2>/dev/null | grep -q "is running"; }

# lpadmin warns on every call that PPD drivers are deprecated; the queues still work on CUPS 2.4.
lpadmin_() {
  { $SUDO lpadmin "$@" 2>&1 1>&3 | { grep -v "drivers are deprecated" || true; } >&2; } 3>&1
}

if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
  say "CUPS is not installed (cups-daemon, cups-client)"
  exit 1
fi

# Backends live in the scheduler's ServerBin. Mode 0755: it runs as the unprivileged CUPS user.
BACKEND_DIR="$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)/backend"
if ! cmp -s "$BACKEND_SRC" "$BACKEND_DIR/qirpdf"; then
  $SUDO install -m 0755 "$BACKEND_SRC" "$BACKEND_DIR/qirpdf"
fi

if ! scheduler_up; then
  $SUDO mkdir -p /run/cups
  $SUDO setsid cupsd -f </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 100); do
    scheduler_up && break
    sleep 0.05
  done
  if ! scheduler_up; then
    say "cupsd did not answer (see /var/log/cups/error_log)"
    exit 1
  fi
fi

# Anyone may write into the folder (the backend runs as the CUPS user), nobody may remove the
# files of others.
$SUDO mkdir -p "$OUT_DIR"
$SUDO chmod 1777 "$OUT_DIR"
# "-E" after "-p" enables the queue and makes it accept jobs.
lpadmin_ -p "$QUEUE" -E -v "qirpdf:$OUT_DIR" -P "$PPD" -D "KORVA QIR receipt (PDF)" -L "$OUT_DIR" \
  -o printer-is-shared=false
$SUDO lpadmin -d "$QUEUE"

lpadmin_ -p "$REJECT_QUEUE" -E -v "qirpdf:$OUT_DIR" -P "$PPD" -D "KORVA QIR refusing queue" \
  -o printer-is-shared=false
$SUDO cupsreject -r "fila de teste que recusa trabalhos" "$REJECT_QUEUE"

echo "export QIR_CUPS_OUT=$OUT_DIR"
echo "export QIR_CUPS_PRINTER=$QUEUE"
echo "export QIR_CUPS_RECUSA=$REJECT_QUEUE"
