#!/usr/bin/env bash
# Plays one stage with the bot to its end, back to the menu, a run left with T and Escape; then
# checks the run ended as it should and that its replay plays back without a desync.
# Usage: run_bot_stage.sh GAME STAGE [clear]   (under the sanitizers any report ends the game non-zero)
# With "clear" the first run must be cleared, so that path stays covered too.
set -euo pipefail
game=$1 stage=$2 outcome=${3:-any}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$here/tools/bot_keys.py" --game "$game" --stages "$stage" --seed "$stage" --pause --abort >bot.keys
passes=$(sed -n '1s/.* \([0-9]*\) passes$/\1/p' bot.keys)
# The pass limit is only a guard: the bot's Escape must end the run first.
"$game" --headless --seed "$stage" --input bot.keys --frames $((passes + 500)) --trace run.trace \
  2>run.err || { echo "the game failed:"; cat run.err; exit 1; }

# States in order of change, e.g. "4 0 3 0 2 4 0 4": menu, play, pause, play, over, menu, ...
# A record is the best score of the runs that ended by a clear or a game over (the T run may too).
read -r states lines best < <(awk '
  $2 != prev { seq = seq (seq == "" ? "" : "-") $2; if (prev == 0 && ($2 == 1 || $2 == 2) && $6 > best) best = $6; prev = $2 }
  END { print seq, NR, best + 0 }' run.trace)
echo "stage $stage: states $states, $lines passes, best score $best"
if [[ ! $states =~ ^4-0(-3-0)*-[12]-4-0(-[0-9])*-4$ ]]; then
  echo "the run did not end by a clear or a game over and go back to the menu"; exit 1
fi
if [[ $outcome == clear && ! $states =~ ^4-0(-3-0)*-1- ]]; then
  echo "the bot no longer clears this stage with seed $stage: choose a seed with which it does"; exit 1
fi
[[ $lines == "$passes" ]] || { echo "Escape should end the game after $passes passes, not $lines"; exit 1; }
expected=$(awk -v s="$stage" -v v="$best" 'BEGIN { for (i = 0; i < 10; i++) printf "%s%d", i ? " " : "high_scores ", i == s ? v : 0; print "" }')
[[ $(cat run.err) == "$expected" ]] || { echo "stderr: $(cat run.err)"; echo "expected: $expected"; exit 1; }

mkdir replay && cd replay
"$game" --headless --replay ../last_replay.txt 2>replay.err || { echo "the replay failed:"; cat replay.err; exit 1; }
[[ $(cat replay.err) == "$expected" ]] || { echo "replay: $(cat replay.err)"; exit 1; }
