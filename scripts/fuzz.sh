#!/usr/bin/env bash
# Builds the scene-file fuzzer (clang's libFuzzer with the address and undefined-behaviour
# sanitizers) in the sanitizer suite's build, preset "asan", and runs it, seeded with the game's
# scenes and templates and a dictionary of their keys and names. After
# `SANDBOX_PRESET=asan scripts/test.sh` the fuzzer is already built.
#   scripts/fuzz.sh runs 20000     a fixed number of executions from a fixed seed (CI)
#   scripts/fuzz.sh seconds 600    for a time, from a new seed each run (default: 60 seconds)
# An input that crashes or logs other than one error line for a refused file is saved in
# fuzz/regression/, which the normal suite's FuzzRegressionTest loads; the run then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-seconds}
amount=${2:-60}
case "$mode" in
    runs) limit=(-runs="$amount" -seed=1) ;;  # the same inputs on every run of one tree
    seconds) limit=(-max_total_time="$amount") ;;
    *) echo "usage: scripts/fuzz.sh [runs N | seconds N]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh fuzz
mkdir -p build
log=build/fuzz-build.log
if ! { cmake --preset asan &&
    cmake --build --preset asan -j"${SANDBOX_JOBS:-$(nproc)}" --target scene_loader_fuzzer; } >"$log" 2>&1; then
    echo "building the fuzzer failed (the last lines follow; the whole output is in $log)" >&2
    tail -n 30 "$log" >&2
    exit 1
fi

work=build/asan/fuzz-work
mkdir -p "$work/corpus" fuzz/regression
seeds=(game/scenes/*.json game/templates/*.json)
# Every quoted word of the game's files: keys (field and type names) and names they use.
grep -ohE '"[A-Za-z_][A-Za-z0-9_ .:/#-]{0,40}"' "${seeds[@]}" | sort -u >"$work/fields.dict"
printf '%s\n' '"1e400"' '"-1"' '"0"' '"null"' '"true"' '"[]"' '"{}"' >>"$work/fields.dict"

ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} build/asan/fuzz/scene_loader_fuzzer \
    "${limit[@]}" -dict="$work/fields.dict" -max_len=131072 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix=fuzz/regression/ -print_final_stats=1 \
    "$work/corpus" game/scenes game/templates 2>&1 | tail -n 40
