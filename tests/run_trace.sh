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
