#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts the test services and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
eval "$(./scripts/start-test-services.sh)"
cd "${QIR_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" "$@"
