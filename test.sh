#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
start=$(date +%s)

tools/install_deps.sh g++ clang libclang-rt-dev cmake make pkg-config python3 libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libpng-dev \
  fonts-dejavu-core libgtest-dev libmpfr-dev xvfb xauth xdotool x11-apps \
  desktop-file-utils shared-mime-info appstream dpkg-dev file emscripten chromium \
  libcpp-httplib-dev libsqlite3-dev libpq-dev nlohmann-json3-dev libsodium-dev libglib2.0-dev postgresql wrk \
  libcurl4-openssl-dev g++-mingw-w64-x86-64 wine wine64

echo "== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
# Window tests need a display: every test runs under one private X server, sound on SDL's dummy driver.
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Web build: the wasm headless runner's traces under node, then the page in Chromium"
tools/build_web.sh build-web
ctest --test-dir build-wasm --output-on-failure -j"$jobs"
npm ci --prefix tests/web --no-audit --no-fund >/dev/null
node tests/web/page_test.mjs build-web
node tests/web/faults_test.mjs build-web
node tests/web/screens_test.mjs build-web build/vandrel

echo "== The acceptance traces on other machines: FMA build without glibc's FMA paths, arm64 under qemu"
tests/cross_machine.sh build/vandrel

echo "== Windows build under Wine: the traces, replays across the systems, the file promises, the window"
# The MinGW build (SDL2 and SDL2_mixer from Debian's sources, built once and cached) and its zip;
# its tests run it under Wine, in a prefix kept in the cache, the window on a private X server.
tools/build_windows.sh build-windows/dist
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-windows --output-on-failure -j"$jobs"
tests/windows/wine.sh --server -k 2>/dev/null || true

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_SANITIZE=ON -DVANDREL_WITH_SDL=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== Soak: the bot plays the ten stages for 2000000 passes (about ten hours); flat memory, replay verified"
tools/soak.py 2000000 --game build/vandrel

echo "== libFuzzer targets: the score file, key scripts, replays and options, 5 s each"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVANDREL_FUZZ=ON \
  -DVANDREL_WITH_SDL=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target vandrel_fuzzers
tools/fuzz.sh 5 build-fuzz

echo "== All tests passed in $(( $(date +%s) - start )) s"
