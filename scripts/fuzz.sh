#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (build folder build-fuzz) and runs each for a bounded time, starting from its seed corpus in
# tests/fuzz/corpus/. Usage: ./scripts/fuzz.sh [SECONDS per target, default 60] [target ...]
# A target that breaks a property or crashes stops with its input saved under
# build-fuzz/artifacts/TARGET/ and its output in build-fuzz/artifacts/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
./scripts/install-deps.sh --fuzz
BUILD_DIR="${QIR_FUZZ_BUILD_DIR:-build-fuzz}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DQIR_BUILD_TESTS=OFF -DQIR_BUILD_BENCH=OFF -DQIR_BUILD_FUZZ=ON \
  -DQIR_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
cmake --build "$BUILD_DIR" --target fuzz -j"$(nproc)"

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(ini fr3 cores mascara versao decifra script zip pedido)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  corpus="$BUILD_DIR/corpus/$t"
  artifacts="$BUILD_DIR/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  log="$BUILD_DIR/artifacts/$t.log"
  echo "fuzz: $t for ${seconds}s"
  status=0
  "$BUILD_DIR/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" | sed 's/^/  /' || true
  if [ "$status" -ne 0 ]; then
    grep -E 'property broken|ERROR|SUMMARY' -A3 "$log" >&2 || true
    echo "fuzz: $t failed (log $log, inputs in $artifacts)" >&2
    exit 1
  fi
done
echo "fuzz: every target ran clean"
