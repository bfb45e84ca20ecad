#!/usr/bin/env bash
# Builds the engine with the Android-only code paths compiled in (the asset data root, the
# JNI display hook, the OpenGL ES 3.0 header, the context released in the background) and
# runs the engine tests that cover them. No NDK is needed: a JDK's jni.h stands in for the
# NDK's. Output goes to build/android-paths.log.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/android-paths.log
: >"$log"
build=build/android-paths
SANDBOX_DEPS_LOG="$log" bash scripts/install-deps.sh android-paths
echo "configuring (Android paths)"
# Unoptimised: these tests check code paths, not speed, and build in two thirds of the time.
cmake --preset release -B "$build" -DSANDBOX_ANDROID_PATHS=ON -DSANDBOX_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug >>"$log" 2>&1
echo "building (Android paths)"
cmake --build "$build" -j "${SANDBOX_JOBS:-$(nproc)}" --target core_tests ui_tests render_tests input_tests \
    >>"$log" 2>&1 || { tail -n 30 "$log"; exit 1; }
echo "testing (Android paths)"
(cd "$build" && ctest -L 'core|ui|render|input' --output-on-failure) >>"$log" 2>&1 ||
    { grep -E "Failed|FAILED" "$log" | head -n 30; exit 1; }
grep "tests passed" "$log"
