#!/usr/bin/env bash
# Configures and builds KORVA QIR into ./build (Release with debug info). Uses ccache when it is
# installed. Extra arguments go to CMake's configure step (for example -DQIR_SANITIZE=...).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QIR_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Files compiled with a precompiled header are cached too (the header is force-included).
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
