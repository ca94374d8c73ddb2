#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each from a scratch copy of its committed corpus (so the
# repository is never written); an input that breaks a target is kept in BUILD_DIR/artifacts.
# Usage: tools/fuzz.sh [SECONDS] [BUILD_DIR]   (default 5 s, build-fuzz; build it as the README says)
# ./test.sh runs each target for 5 s, which only shows that each still starts and holds its corpus.
# Before a release, and after any change to a reader of outside input or to a target, run the long
# run, `tools/fuzz.sh 300` (five minutes a target, under an hour in all): a target whose own checks
# fall behind what it reads is found there, not in 5 s.
set -euo pipefail
seconds=${1:-5}
cd "$(dirname "$0")/.."
build=$(cd "${2:-build-fuzz}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"
status=0
for dir in tests/fuzz/corpus/*/; do
  name=$(basename "$dir")
  cp -r "$dir" "$scratch/$name"
  dict=()
  case $name in
    # Inputs up to 64 KiB reach the line-length cap of scripts and replays; the memory limits catch a
    # parser whose memory is not bounded by its input.
    key_script|replay|run_header) dict=(-dict="tests/fuzz/$name.dict" -max_len=65536) ;;
    options) dict=(-dict="tests/fuzz/$name.dict") ;;
    # Snapshots of real fields run to some 60 KiB; each accepted one is played for a few passes.
    snapshot) dict=(-max_len=131072) ;;
    # Answers up to the game's read cap, nested as deep as such a length allows.
    score_answer) dict=(-dict="tests/fuzz/$name.dict" -max_len=1048576) ;;
  esac
  if "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$name-" "${dict[@]}" "$scratch/$name" >"$scratch/$name.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")
    final=$(grep -E '^#[0-9]+.DONE' "$scratch/$name.log" | tail -1 | sed -E 's/^#[0-9]+.DONE +//; s/ +lim:.*//')
    echo "fuzz_$name: $runs runs in $seconds s, $final"
  else
    status=1
    echo "fuzz_$name FAILED:"
    tail -40 "$scratch/$name.log"
  fi
done
exit $status
