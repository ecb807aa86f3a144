#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts the test services and runs every test.
# With --sanitize first, the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of its own (build-sanitize); any report fails its test.
# Other arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=""
if [ "${1:-}" = "--sanitize" ]; then
  sanitize="address,undefined"
  shift
fi
./scripts/install-deps.sh
if [ -n "$sanitize" ]; then
  export QIR_BUILD_DIR="${QIR_BUILD_DIR:-build-sanitize}"
  ./scripts/build.sh -DQIR_SANITIZE="$sanitize" -DQIR_BUILD_BENCH=OFF
  supp="$PWD/tests/sanitizers"
  # intercept_tls_get_addr=0: with it, LeakSanitizer's tracer crashes at exit on a dynamic TLS
  # block of a library the window loads (it reads a bogus block range); leaks are still reported.
  export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1:abort_on_error=1:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
else
  # The benchmarks are built only when asked (README, "Benchmarks"): not on the test run's path.
  ./scripts/build.sh -DQIR_BUILD_BENCH=OFF
fi
eval "$(./scripts/start-test-services.sh)"
cd "${QIR_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" "$@"
