#!/usr/bin/env bash
# The acceptance scenarios on other machines, each trace compared line for line with the expected one:
#   x86-64-v3  built with FMA instructions available, run with glibc's FMA code paths switched off;
#   arm64      the headless runner cross-compiled with g++-aarch64-linux-gnu, run under qemu-aarch64;
#   native     the normal build, when its game is given as the argument.
# Only the game library and the runner are built (no window, no tests), in build-x86-64-v3/ and
# build-aarch64/. Usage: tests/cross_machine.sh [NATIVE_GAME]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
native=${1:-}
jobs=${JOBS:-$(nproc)}
start=$(date +%s)

if ! grep -qw fma /proc/cpuinfo || ! grep -qw avx2 /proc/cpuinfo; then
  echo "cross_machine.sh: this CPU has no AVX2 and FMA, so the x86-64-v3 build cannot run here" >&2
  exit 1
fi
tools/install_deps.sh g++ g++-aarch64-linux-gnu qemu-user cmake make python3

build() {  # build DIR CMAKE_ARGS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVANDREL_WITH_SDL=OFF -DVANDREL_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" --target vandrel >/dev/null
}

# A script that runs the game as that machine would; tests/run_trace.sh takes it as the game.
launcher() {  # launcher FILE COMMAND...
  local file=$1
  shift
  printf '#!/bin/sh\nexec %s "$@"\n' "$(printf '%q ' "$@")" >"$file"
  chmod +x "$file"
}

echo "-- building for x86-64-v3 (FMA) and for arm64"
build build-x86-64-v3 -DCMAKE_CXX_FLAGS="-march=x86-64-v3"
build build-aarch64 -DCMAKE_TOOLCHAIN_FILE="$root/tools/aarch64-linux-gnu.cmake"
built=$(date +%s)

launchers=$(mktemp -d)
trap 'rm -rf "$launchers"' EXIT
machines=()
if [ -n "$native" ]; then
  machines+=(native)
  launcher "$launchers/native" "$(realpath "$native")"
fi
machines+=(x86-64-v3 arm64)
launcher "$launchers/x86-64-v3" env GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$root/build-x86-64-v3/vandrel"
launcher "$launchers/arm64" qemu-aarch64 "$root/build-aarch64/vandrel"

failed=0
while read -r name seed frames; do
  [ -n "$name" ] || continue
  for machine in "${machines[@]}"; do
    if out=$(tests/run_trace.sh "$launchers/$machine" "$root/tests/acceptance/$name.keys" "$seed" "$frames" \
      "$root/tests/acceptance/$name.trace.gz" 2>&1); then
      echo "$name on $machine: identical"
    else
      echo "$name on $machine: DIFFERS: $out"
      failed=1
    fi
  done
done <tests/acceptance/MANIFEST

echo "-- other machines: built in $((built - start)) s, played in $(($(date +%s) - built)) s"
exit $failed
