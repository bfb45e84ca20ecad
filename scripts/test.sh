#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Extra arguments go to ctest (for example: scripts/test.sh -L core); SANDBOX_PRESET picks the
# build (release by default, asan for the sanitizers) and SANDBOX_JOBS the build's parallel jobs
# (all cores by default). Prints one line per step, then ctest's
# summary and the output of any failing test; everything is kept in build/test-<preset>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${SANDBOX_PRESET:-release}
mkdir -p build
log="build/test-${preset}.log"
: >"$log"

# step <title> <command...>: runs the command with its output in the log only.
step() {
    local title=$1
    shift
    echo "$title"
    if ! "$@" >>"$log" 2>&1; then
        echo "failed: $title (the last lines follow; the whole output is in $log)"
        tail -n 30 "$log"
        exit 1
    fi
}

SANDBOX_DEPS_LOG="$log" bash scripts/install-deps.sh "$preset"
step "configuring ($preset)" cmake --preset "$preset"
step "building ($preset)" cmake --build --preset "$preset" -j "${SANDBOX_JOBS:-$(nproc)}"
echo "testing ($preset)"
# On the terminal: each failing test with its output, then the summary from "% tests passed".
run_tests() {
    set +e
    ctest --preset "$preset" "$@" 2>&1 | tee -a "$log" | awk '
        /^ *[0-9]+\/[0-9]+ Test +#/ { failing = ($0 !~ / Passed +[0-9.]+ sec$/) }
        /^ *Start +[0-9]+:/ { failing = 0 }
        /tests passed, / { summary = 1 }
        summary || failing { print }
    '
    status=${PIPESTATUS[0]}
    set -e
}
run_tests "$@"
# LeakSanitizer's own stop-the-world tracer can crash as a process exits, after its test has
# passed ("Tracer caught signal 11"): a fault of the sanitizer runtime, not of the test. When
# the failures show it, the failed tests run once more; any other failure stays failed.
if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$log"; then
    echo "LeakSanitizer's tracer crashed at exit; running the failed tests once more"
    run_tests --rerun-failed "$@"
fi
if [ "$status" -ne 0 ]; then
    echo "tests failed ($preset): the whole output is in $log"
fi
exit "$status"
