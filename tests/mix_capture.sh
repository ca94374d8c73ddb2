#!/usr/bin/env bash
# Plays stage ZIGZAG in the window with the bot firing all the way, both volumes at 100 %, the
# sound going to SDL's disk audio driver, and checks the captured mix: enough kills to matter and
# not one sample at full scale.
# Usage: mix_capture.sh GAME [PASSES]
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
game=$1
passes=${2:-1500}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$here/sound" sound
python3 "$here/tools/bot_keys.py" --stages 4 >bot.keys
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=mix.raw "$game" --windowed --seed 1 --input bot.keys \
  --frames "$passes" --trace trace.txt 2>game.err || { cat game.err; exit 1; }
python3 - "$passes" <<'PY'
import sys
from array import array

passes = int(sys.argv[1])
scores = [int(line.split()[5]) for line in open("trace.txt")]
kills = scores[-1] // 10 if scores else 0
samples = array("h")
with open("mix.raw", "rb") as raw:
    samples.frombytes(raw.read())
if sys.byteorder == "big":
    samples.byteswap()
if len(samples) < 2 * 44100 * 5:
    sys.exit(f"FAIL: only {len(samples)} samples captured")
peak = max(max(samples), -min(samples))
clipped = sum(1 for s in samples if s >= 32767 or s <= -32767)
print(f"{passes} passes, {kills} kills, {len(samples) // 2 / 44100:.1f} s captured, "
      f"peak {peak / 32768:.3f} of full scale ({20 * __import__('math').log10(max(peak, 1) / 32768):.1f} dBFS), "
      f"{clipped} samples at full scale")
sys.stdout.flush()
if kills < 30:
    sys.exit("FAIL: too few kills to judge the mix")
if clipped:
    sys.exit("FAIL: the mix clips")
PY
