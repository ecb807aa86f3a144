#!/usr/bin/env bash
# Starts the Firebird server on loopback when it is not running and makes sure the KORVA user
# exists (it may create databases). Idempotent; prints the variables the programs' tests read, as
# shell assignments.
set -euo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

$SUDO mkdir -p /tmp/firebird && $SUDO chown firebird:firebird /tmp/firebird && $SUDO chmod 2777 /tmp/firebird
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  $SUDO su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever"
  for _ in $(seq 1 50); do (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break; sleep 0.1; done
fi
SYSDBA_PASSWORD=$($SUDO sh -c '. /etc/firebird/3.0/SYSDBA.password; echo "$ISC_PASSWORD"')
KORVA_PASSWORD="${QIR_DB_PASSWORD:-qirkorva}"
SERVER_DIR=/tmp/qir-fbserver
$SUDO mkdir -p "$SERVER_DIR" && $SUDO chown firebird:firebird "$SERVER_DIR" && $SUDO chmod 2777 "$SERVER_DIR"
# Users are managed through any attachment of SYSDBA; a small database of our own serves for that.
ADMIN_DB="localhost:$SERVER_DIR/admin.fdb"
if [ ! -f "$SERVER_DIR/admin.fdb" ]; then
  echo "CREATE DATABASE '$ADMIN_DB' USER 'SYSDBA' PASSWORD '$SYSDBA_PASSWORD';" | isql-fb -q >/dev/null
fi
printf "CREATE OR ALTER USER KORVA PASSWORD '%s';\nGRANT CREATE DATABASE TO USER KORVA;\n" "$KORVA_PASSWORD" |
  isql-fb -q -user SYSDBA -password "$SYSDBA_PASSWORD" "$ADMIN_DB" >/dev/null

echo "export QIR_FB_SERVER=localhost"
echo "export QIR_FB_SERVER_DIR=$SERVER_DIR"
echo "export QIR_SYSDBA_PASSWORD=$SYSDBA_PASSWORD"
