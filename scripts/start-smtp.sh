#!/usr/bin/env bash
# Starts the SMTP test server (scripts/smtp-teste.py) on 127.0.0.1 unless it already runs: a plain
# listener, a STARTTLS listener and an implicit-TLS listener, with a throw-away certificate for
# "localhost" and one test account whose password is made up on the first start; and, as a process
# of its own, an office relay without STARTTLS or AUTH. Received messages are written to
# $QIR_SMTP_OUT.
# Idempotent. Prints the variables the tests read as shell assignments on stdout; everything else
# goes to stderr.
set -euo pipefail

DIR="${QIR_SMTP_DIR:-/tmp/qir-smtp}"
PORT_PLAIN=20525
PORT_STARTTLS=20587
PORT_TLS=20465
PORT_RELAY=20526
USER_NAME="conta@korva.example"
HERE="$(cd "$(dirname "$0")" && pwd)"

say() { echo "start-smtp: $*" >&2; }
up() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if ! /usr/bin/python3 -c "import aiosmtpd" 2>/dev/null; then
  say "python3-aiosmtpd is not installed"
  exit 1
fi

mkdir -p "$DIR/mensagens"
chmod 700 "$DIR"
if [ ! -s "$DIR/cert.pem" ] || [ ! -s "$DIR/key.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost" -keyout "$DIR/key.pem" -out "$DIR/cert.pem" 2>/dev/null
fi
if [ ! -s "$DIR/senha" ]; then
  (umask 077 && openssl rand -hex 12 >"$DIR/senha")
fi

if ! up "$PORT_STARTTLS" || ! up "$PORT_PLAIN" || ! up "$PORT_TLS"; then
  rm -f "$DIR/mensagens/"*.json
  setsid /usr/bin/python3 "$HERE/smtp-teste.py" --pasta "$DIR/mensagens" --cert "$DIR/cert.pem" \
    --chave "$DIR/key.pem" --porta-plain "$PORT_PLAIN" --porta-starttls "$PORT_STARTTLS" \
    --porta-tls "$PORT_TLS" --usuario "$USER_NAME" --senha-arquivo "$DIR/senha" \
    </dev/null >"$DIR/servidor.log" 2>&1 &
  for _ in $(seq 1 100); do
    up "$PORT_STARTTLS" && up "$PORT_PLAIN" && up "$PORT_TLS" && break
    sleep 0.05
  done
  if ! up "$PORT_STARTTLS" || ! up "$PORT_PLAIN" || ! up "$PORT_TLS"; then
    say "the SMTP test server did not answer (see $DIR/servidor.log)"
    exit 1
  fi
fi

if ! up "$PORT_RELAY"; then
  setsid /usr/bin/python3 "$HERE/smtp-teste.py" --pasta "$DIR/mensagens" --porta-relay "$PORT_RELAY" \
    </dev/null >"$DIR/relay.log" 2>&1 &
  for _ in $(seq 1 100); do
    up "$PORT_RELAY" && break
    sleep 0.05
  done
  if ! up "$PORT_RELAY"; then
    say "the SMTP test relay did not answer (see $DIR/relay.log)"
    exit 1
  fi
fi

echo "export QIR_SMTP_HOST=localhost"
echo "export QIR_SMTP_PORT_PLAIN=$PORT_PLAIN"
echo "export QIR_SMTP_PORT_STARTTLS=$PORT_STARTTLS"
echo "export QIR_SMTP_PORT_TLS=$PORT_TLS"
echo "export QIR_SMTP_PORT_RELAY=$PORT_RELAY"
echo "export QIR_SMTP_CA=$DIR/cert.pem"
echo "export QIR_SMTP_OUT=$DIR/mensagens"
echo "export QIR_SMTP_USER=$USER_NAME"
echo "export QIR_SMTP_PASSWORD=$(cat "$DIR/senha")"
