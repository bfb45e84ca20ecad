#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from the menu (scene 0), as on a
# phone: a window when a display is present, otherwise a headless run. Arguments go to the
# game (`scripts/run.sh --help` lists them and the scenes).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target sandbox
args=("$@")
if [[ " ${args[*]} " != *" --scene "* && " ${args[*]} " != *" --replay "* ]]; then
    args=(--scene 0 "${args[@]}")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]} " != *" --headless "* ]]; then
    args=(--headless "${args[@]}")
fi
exec build/release/game/sandbox "${args[@]}"
