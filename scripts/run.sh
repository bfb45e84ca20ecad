#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it: a window when a display is
# present, otherwise a headless run of the default scene. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target sandbox
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]} " != *" --headless "* ]]; then
    args=(--headless "${args[@]}")
fi
exec build/release/game/sandbox "${args[@]}"
