#!/bin/sh
# Installs the package that ./scripts/package.sh built into a throw-away root and checks what an
# office runs from it: qir-admin --help, an account's program folder made from the installed copy,
# the wrapper that runs qir-terminal from that folder, and systemd-analyze verify on the installed
# units. The root is removed at the end. Exits 77 (skipped) without systemd-analyze.
#   verifica-pacote.sh BUILD_DIR
set -eu
deb=$(ls "$1"/pacote/korva-qir_*_amd64.deb)
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze is not installed: package not checked" >&2
  exit 77
fi
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
RAIZ="$TMP/raiz"
falha() { echo "verifica-pacote: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$RAIZ"
for script in postinst postrm; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO "./$script" | sh -n || falha "$script is not a valid shell script"
done
"$RAIZ/usr/bin/qir-admin" --help >"$TMP/ajuda" || falha "qir-admin --help failed"
grep -q "setup-kiosk" "$TMP/ajuda" || falha "qir-admin --help does not list setup-kiosk"
grep -q "verify-backup" "$TMP/ajuda" || falha "qir-admin --help does not list verify-backup"

# An account's home inside the root: the units' %h, and where the wrapper runs the programs from.
CASA=/home/quiosque
mkdir -p "$RAIZ$CASA"
HOME="$RAIZ$CASA" "$RAIZ/usr/bin/qir-admin" prepare-folder "$RAIZ$CASA/korva-qir" >/dev/null
for arquivo in senhas qir-terminal qir-painel SENHA.FR3; do
  [ -f "$RAIZ$CASA/korva-qir/$arquivo" ] || falha "prepare-folder did not copy $arquivo"
done
[ -x "$RAIZ$CASA/korva-qir/senhas" ] || falha "the kiosk program in the account's folder is not executable"
# The kiosk's set-up for the current account (whose home is $HOME), the machine's credential on stdin.
printf 'DB_USER=Q1\nDB_PASSWORD=Verifica2468Pacote\nDB_ROLE=QIR_QUIOSQUE\n' |
  HOME="$RAIZ$CASA" "$RAIZ/usr/bin/qir-admin" setup-kiosk "$(id -un)" srv01:/dados/QIR.FDB >/dev/null ||
  falha "setup-kiosk failed"
for linha in DB_USER=Q1 DB_PASSWORD=Verifica2468Pacote DB_ROLE=QIR_QUIOSQUE; do
  grep -qx "$linha" "$RAIZ$CASA/korva-qir/qir.ini" || falha "setup-kiosk did not store $linha"
done
[ "$(stat -c %a "$RAIZ$CASA/korva-qir/qir.ini")" = 600 ] || falha "qir.ini is readable by others"
grep -qx 'BANCO=/dados/QIR.FDB' "$RAIZ$CASA/korva-qir/KORVA_CLIENTE.INI" || falha "setup-kiosk did not name the database"
[ -L "$RAIZ$CASA/.config/systemd/user/graphical-session.target.wants/korva-qir-senhas.service" ] ||
  falha "setup-kiosk did not enable the kiosk's unit"
# The wrapper on PATH calls /usr/bin/qir-admin: pointed into the root for the check.
sed "s#/usr/bin/qir-admin#$RAIZ/usr/bin/qir-admin#" "$RAIZ/usr/bin/qir-terminal" >"$TMP/qir-terminal"
HOME="$RAIZ$CASA" QT_QPA_PLATFORM=offscreen sh "$TMP/qir-terminal" --help >"$TMP/ajuda-terminal" 2>&1 ||
  falha "qir-terminal --help through the wrapper failed: $(cat "$TMP/ajuda-terminal")"
# With the tests' Firebird server: an office database made by the installed qir-admin, an attendant
# account set up for it, and the attendant's command through the wrapper reaching it.
if [ -n "${QIR_FB_SERVER:-}" ] && [ -n "${QIR_FB_SERVER_DIR:-}" ]; then
  BANCO="$QIR_FB_SERVER:$QIR_FB_SERVER_DIR/pacote-$$.fdb"
  trap 'rm -rf "$TMP"; rm -f "$QIR_FB_SERVER_DIR/pacote-$$.fdb"' EXIT
  { "$RAIZ/usr/bin/qir-admin" init "$BANCO" && "$RAIZ/usr/bin/qir-admin" demo "$BANCO" &&
    "$RAIZ/usr/bin/qir-admin" issue-ticket "$BANCO" CA normal 1; } >/dev/null ||
    falha "qir-admin init, demo and issue-ticket on the server failed"
  ATENDENTE=/home/maria
  mkdir -p "$RAIZ$ATENDENTE"
  # The attendant's machine attaches as a user of its own, with the attendant's role.
  MAQUINA="pacote$$"
  "$RAIZ/usr/bin/qir-admin" machine "$BANCO" add "$MAQUINA" terminal >"$TMP/maquina" ||
    falha "qir-admin machine add failed"
  trap '"$RAIZ/usr/bin/qir-admin" machine "$BANCO" revoke "$MAQUINA" >/dev/null 2>&1; rm -rf "$TMP"; rm -f "$QIR_FB_SERVER_DIR/pacote-$$.fdb"' EXIT
  HOME="$RAIZ$ATENDENTE" "$RAIZ/usr/bin/qir-admin" setup-attendant "$(id -un)" "$BANCO" <"$TMP/maquina" >/dev/null ||
    falha "setup-attendant failed"
  # The demo office asks its attendants to log in: the demo attendant and password.
  echo maria-demo | HOME="$RAIZ$ATENDENTE" QT_QPA_PLATFORM=offscreen sh "$TMP/qir-terminal" --mac 02-00-00-00-00-01 \
    --user maria call >"$TMP/chamada" 2>&1 || falha "qir-terminal call through the wrapper failed: $(cat "$TMP/chamada")"
  grep -q "CA" "$TMP/chamada" || falha "qir-terminal call did not call the ticket issued: $(cat "$TMP/chamada")"
fi

# systemd-analyze wants the units' programs to exist, and has no root for user units: %h is $HOME,
# the account's home inside the root, and the units' absolute paths are pointed into the root.
mkdir -m 700 "$TMP/runtime"
verifica() {
  saida=$(env "$@" 2>&1) || falha "$saida"
  [ -z "$saida" ] || falha "$saida"
}
for unidade in "$RAIZ"/usr/lib/systemd/user/*.service; do
  sed "s#/usr/bin/qir-admin#$RAIZ/usr/bin/qir-admin#g" "$unidade" >"$TMP/$(basename "$unidade")"
  verifica HOME="$RAIZ$CASA" XDG_RUNTIME_DIR="$TMP/runtime" systemd-analyze --user verify "$TMP/$(basename "$unidade")"
done
for unidade in "$RAIZ"/lib/systemd/system/*.service; do
  [ -e "$unidade" ] || continue
  "$RAIZ/usr/bin/qir-admin" prepare-folder "$RAIZ/var/lib/korva-qir/korva-qir" >/dev/null
  sed "s#/usr/bin/qir-admin#$RAIZ/usr/bin/qir-admin#g; s#/var/lib/korva-qir#$RAIZ/var/lib/korva-qir#g" \
    "$unidade" >"$TMP/$(basename "$unidade")"
  verifica systemd-analyze verify "$TMP/$(basename "$unidade")"
done
# The daily backup's timer comes with its service, and the office enables it: the package does not.
for timer in "$RAIZ"/lib/systemd/system/*.timer; do
  [ -e "$timer" ] || continue
  cp "$timer" "$TMP/$(basename "$timer")"
  verifica systemd-analyze verify "$TMP/$(basename "$timer" .timer).service" "$TMP/$(basename "$timer")"
done
[ ! -e "$RAIZ/etc/systemd/system/timers.target.wants" ] || falha "the package enables a timer"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -q "enable" && falha "postinst enables a unit"
echo "package installs and its units verify: ok"
