#!/usr/bin/env bash
# Plays a key script headless in an empty directory and compares its trace with the expected one.
# Usage: run_trace.sh GAME KEYS SEED FRAMES EXPECTED_TRACE
set -euo pipefail
game=$1 keys=$2 seed=$3 frames=$4 expected=$5
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$game" --headless --seed "$seed" --input "$keys" --frames "$frames" --trace run.trace 2>run.err || {
  echo "the game failed:"; cat run.err; exit 1; }
python3 "$here/tools/compare_trace.py" run.trace "$expected"
# Byte for byte too when asked: the Windows build's line ends and numbers must be Linux's text.
if [ -n "${VANDREL_TRACE_BYTES:-}" ]; then
  { case $expected in *.gz) gzip -dc "$expected" ;; *) cat "$expected" ;; esac; } | cmp -s - run.trace ||
    { echo "the same fields but not the same bytes as $expected (line ends or spacing)"; exit 1; }
fi
