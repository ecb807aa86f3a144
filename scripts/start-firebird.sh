#!/usr/bin/env bash
# Starts the Firebird server on loopback when it is not running and makes sure the KORVA user
# exists (it may create databases). Idempotent; prints the variables the programs' tests read, as
# shell assignments.
set -euo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# The engine's lock folder and the server's database folder belong to the engine's user and to the
# test user's group (setgid, so files made there stay in that group); nobody else gets in.
TEST_GROUP=$(id -g)
SERVER_DIR=/tmp/qir-fbserver
for dir in /tmp/firebird "$SERVER_DIR"; do
  $SUDO mkdir -p "$dir" && $SUDO chown "firebird:$TEST_GROUP" "$dir" && $SUDO chmod 2770 "$dir"
done
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  $SUDO su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever"
  for _ in $(seq 1 50); do (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break; sleep 0.1; done
fi
# The SYSDBA password stays out of command lines and output: isql takes it from the environment
# (ISC_USER/ISC_PASSWORD), and the programs' variable is read from the engine's own file when the
# printed line is evaluated.
READ_SYSDBA='. /etc/firebird/3.0/SYSDBA.password; printf %s "$ISC_PASSWORD"'
SYSDBA_PASSWORD=$($SUDO sh -c "$READ_SYSDBA")
KORVA_PASSWORD="${QIR_DB_PASSWORD:-qirkorva}"
# Users are managed through any attachment of SYSDBA; a small database of our own serves for that.
ADMIN_DB="localhost:$SERVER_DIR/admin.fdb"
if [ ! -f "$SERVER_DIR/admin.fdb" ]; then
  echo "CREATE DATABASE '$ADMIN_DB';" | ISC_USER=SYSDBA ISC_PASSWORD="$SYSDBA_PASSWORD" isql-fb -q >/dev/null
fi
printf "CREATE OR ALTER USER KORVA PASSWORD '%s';\nGRANT CREATE DATABASE TO USER KORVA;\n" "$KORVA_PASSWORD" |
  ISC_USER=SYSDBA ISC_PASSWORD="$SYSDBA_PASSWORD" isql-fb -q "$ADMIN_DB" >/dev/null

echo "export QIR_FB_SERVER=localhost"
echo "export QIR_FB_SERVER_DIR=$SERVER_DIR"
echo "export QIR_SYSDBA_PASSWORD=\"\$($SUDO sh -c '$READ_SYSDBA')\""
