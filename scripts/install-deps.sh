#!/usr/bin/env bash
# Installs what building, running and testing KORVA QIR need (Debian 12). Idempotent.
# --fuzz adds clang and its libFuzzer runtime, needed by ./scripts/fuzz.sh only.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils
  libzip-dev libcurl4-openssl-dev libssl-dev libcups2-dev libzint-dev
  fonts-liberation2 fonts-dejavu-core
  libespeak-ng-dev espeak-ng-data libpcaudio-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
  cups-daemon cups-client cups-filters poppler-utils zbar-tools
  python3-aiosmtpd openssl
  libsodium-dev qt6-httpserver-dev qt6-websockets-dev
  chromium chromium-driver python3-selenium
  lintian file zip
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
