#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Extra arguments go to ctest (for example: scripts/test.sh -L core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
preset=${SANDBOX_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" "$@"
