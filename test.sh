#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
start=$(date +%s)

tools/install_deps.sh g++ clang libclang-rt-dev cmake make pkg-config python3 libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libpng-dev \
  fonts-dejavu-core libgtest-dev libmpfr-dev xvfb xauth xdotool x11-apps \
  desktop-file-utils shared-mime-info appstream dpkg-dev file emscripten chromium \
  libboost-dev libsqlite3-dev libpq-dev nlohmann-json3-dev libsodium-dev libglib2.0-dev postgresql wrk nginx systemd \
  libcurl4-openssl-dev g++-mingw-w64-x86-64 wine wine64

# Each stage's heading, and the time the one before it took.
stage_name=""
stage_start=$start
stage() {
  local now
  now=$(date +%s)
  if [ -n "$stage_name" ]; then echo "   ($stage_name: $((now - stage_start)) s)"; fi
  stage_name=$1
  stage_start=$now
  echo "== $1"
}

stage "Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
# Window tests need a display: every test runs under one private X server, sound on SDL's dummy driver.
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j"$jobs"

stage "Web build: the wasm headless runner's traces under node, then the page in Chromium, also as a phone"
tools/build_web.sh build-web
ctest --test-dir build-wasm --output-on-failure -j"$jobs"
# The soak needs one core for a minute or two; the page's tests mostly wait on the page's own
# pace, so it runs beside them and its report is shown after them.
soak_log=$(mktemp)
tools/soak.py 2000000 --game build/vandrel >"$soak_log" 2>&1 &
soak_pid=$!
# On the way out (a failure elsewhere too): the soak stopped if still running, its log removed. The
# soak has usually ended by then, so kill may fail: that is no failure of the tests.
trap 'kill "$soak_pid" 2>/dev/null || true; rm -f "$soak_log"' EXIT
npm ci --prefix tests/web --no-audit --no-fund >/dev/null
node tests/web/page_test.mjs build-web
node tests/web/faults_test.mjs build-web
node tests/web/screens_test.mjs build-web build/vandrel
node tests/web/watch_test.mjs build-web build/vandrel build/vandrel-scores
node tests/web/phone_test.mjs build-web build/vandrel

stage "Soak: the bot plays the ten stages for 2000000 passes (about ten hours); flat memory, replay verified"
soak_status=0
wait "$soak_pid" || soak_status=$?
cat "$soak_log"
if [ "$soak_status" -ne 0 ]; then echo "the soak failed (status $soak_status)"; exit 1; fi

stage "The acceptance traces on other machines: FMA build without glibc's FMA paths, arm64 under qemu"
tests/cross_machine.sh build/vandrel

stage "Windows build under Wine: the traces, replays across the systems, the file promises, the window"
# The MinGW build (SDL2 and SDL2_mixer from Debian's sources, built once and cached) and its zip;
# its tests run it under Wine, in a prefix kept in the cache, the window on a private X server.
tools/build_windows.sh build-windows/dist
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build-windows --output-on-failure -j"$jobs"
tests/windows/wine.sh --server -k 2>/dev/null || true

stage "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
# The bench is built (and so checked) by the release build; it runs no test.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_SANITIZE=ON -DVANDREL_WITH_SDL=OFF \
  -DVANDREL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

stage "libFuzzer targets: the score file, key scripts, replays and options, 5 s each"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVANDREL_FUZZ=ON \
  -DVANDREL_WITH_SDL=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target vandrel_fuzzers
tools/fuzz.sh 5 build-fuzz

stage "All tests passed in $(( $(date +%s) - start )) s"
