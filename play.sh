#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"

tools/install_deps.sh g++ cmake make pkg-config libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libpng-dev \
  fonts-dejavu-core libgtest-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target vandrel
exec build/vandrel "$@"
