#!/usr/bin/env bash
# Installs exactly the Debian packages the build needs that are missing; safe to run again.
#   scripts/install-deps.sh        what the game, the tests and the benchmarks need
#   scripts/install-deps.sh asan   also clang and its sanitizer and libFuzzer runtimes, for the
#                                  sanitizer suite and scripts/fuzz.sh (fuzz: the same)
#   scripts/install-deps.sh android-paths   also a JDK's jni.h, for scripts/android_paths.sh
set -euo pipefail
packages=(
    build-essential cmake pkg-config
    libbullet-dev librecast-dev libsdl2-dev libimgui-dev nlohmann-json3-dev libstb-dev
    libtinygltf-dev
    libgl-dev libgles-dev libegl-dev fonts-dejavu-core
    libegl-mesa0 libgl1-mesa-dri xvfb xauth
    libgtest-dev libgmock-dev libbenchmark-dev lld
)
case "${1:-}" in
    asan | fuzz) packages+=(clang libclang-rt-14-dev) ;;
    android-paths) packages+=(openjdk-17-jdk-headless) ;;
esac
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
# SANDBOX_DEPS_LOG names a file that takes the package manager's output (the terminal otherwise).
log=${SANDBOX_DEPS_LOG:-/dev/stdout}
echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >>"$log" 2>&1; then
    echo "installing failed: the package manager's output is in $log" >&2
    exit 1
fi
