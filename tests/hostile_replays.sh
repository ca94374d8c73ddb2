#!/usr/bin/env bash
# Replays as outside input: files that ask for endless passes or a huge field are refused in one
# line, at once and in little memory; opening a long replay in the window stops on Escape and on
# SIGTERM; practice from a replay opened on the command line writes no score, and once back at the
# menu records are saved again, into the player's own file.
# Usage: hostile_replays.sh GAME CASE   (CASE: bounds open_stops practice_scores; 77 is a skip)
set -euo pipefail
game=$1 case=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; rm -rf "$work"; }
trap cleanup EXIT
cd "$work"
export SDL_AUDIODRIVER=dummy
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }

# One kept run: the bot's stage 9 game, from the menu to its game over and back.
keep_a_run() {
  "$game" --headless --data-dir kept --seed 7009 --input "$here/tests/golden/bot_stage9.keys" 2>/dev/null
  run=$(ls kept/replays/*.vreplay)
}

case $case in
bounds)
  keep_a_run
  sed 's/^# end .*/# end 4611686018427387904/' "$run" >huge_end.vreplay
  grep -v '^# end ' "$run" >no_end.vreplay
  # The start snapshot with 200 000 straight bullets before its digest: some 26 MB.
  python3 - "$run" <<'PY'
import struct, sys
bits = lambda d: struct.pack(">d", d).hex()
bullet = "# start B 0 " + " ".join(bits(v) for v in (100, 100, 1, 0, 1, 0))
lines = open(sys.argv[1]).read().split("\n")
at = next(i for i, l in enumerate(lines) if l.startswith("# start digest "))
lines[at:at] = [bullet] * 200000
open("huge_field.vreplay", "w").write("\n".join(lines))
PY
  modes=("--headless --replay" "--headless --take-over 0 --replay")
  [ -n "${DISPLAY:-}" ] && modes+=("--replay")
  for file in huge_end no_end huge_field; do
    for mode in "${modes[@]}"; do
      status=0
      start=$(date +%s%N)
      # 1 GB of address space: far more than the game needs, far less than a file could ask for.
      bash -c 'ulimit -v 1000000; exec "$@"' limit timeout 20 "$game" $mode $file.vreplay >out 2>err || status=$?
      ms=$(( ($(date +%s%N) - start) / 1000000 ))
      check "$file ($mode): exit 2 (got $status)" '[ "$status" = 2 ]'
      check "$file ($mode): one line: $(head -c 200 err)" '[ "$(wc -l <err)" = 1 ] && grep -q "^vandrel: " err'
      check "$file ($mode): in ${ms} ms" '[ "$ms" -lt 3000 ]'
    done
  done
  ;;
open_stops)
  [ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
  source "$here/tests/window_lib.sh"
  # A long session: the bot through every stage fifteen times over, some 880 000 passes (a few
  # seconds) to open.
  python3 "$here/tools/bot_keys.py" --stages 0-9 --loops 15 --seed 5 --game "$game" >long.keys
  "$game" --headless --data-dir long --seed 5 --input long.keys 2>/dev/null
  for how in Escape TERM; do
    : >game.err
    SDL_AUDIODRIVER=dummy "$game" --data-dir watch long/last_replay.txt 2>>game.err &
    pid=$!
    window=
    # Up to 15 s: a loaded machine's X server can be slow to map a window.
    for _ in $(seq 300); do
      window=$(xdotool search --name '^Vandrel Ver\.200$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    check "$how: the window opened" '[ -n "$window" ]'
    [ -n "$window" ] || echo "the game said: $(head -c 400 game.err)"
    sleep 0.3
    asked=$(date +%s%N)
    if [ "$how" = Escape ]; then
      xdotool windowfocus --sync "$window" key Escape
    else
      kill -TERM "$pid"
    fi
    status=0
    for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    ms=$(( ($(date +%s%N) - asked) / 1000000 ))
    if kill -0 "$pid" 2>/dev/null; then
      check "$how: the game ended while opening the replay" false
    else
      wait "$pid" || status=$?
      check "$how: ended in $ms ms" '[ "$ms" -lt 2000 ]'
      check "$how: exit status $status" '[ "$status" = "$([ $how = Escape ] && echo 0 || echo 143)" ]'
    fi
    pid=
  done
  ;;
practice_scores)
  keep_a_run
  # The player's own file: nothing in stage 9, where the kept run scored.
  printf '0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n' >kept/savedata.dat
  # Take over in stage 9 and stand firing until the game is over (a best in memory only), back to
  # the menu, down twice to stage 0 and stand firing there to its end: that is a record to keep.
  printf '701 Z\n2000 Z\n2001\n2100 Z\n2101\n2110 DOWN\n2111\n2120 DOWN\n2121\n2130 Z\n6500 Z\n6501\n6600 ESC\n' >after.keys
  mkdir elsewhere
  status=0
  (cd elsewhere && "$game" --headless --data-dir ../kept --replay "../$run" --take-over 700 --input ../after.keys \
    --trace ../taken.trace 2>../taken.err) || status=$?
  check "practice then a run: exit 0 (got $status)" '[ "$status" = 0 ]'
  over=$(awk '$2 == 2 && $3 == 9 { print $6; exit }' taken.trace)
  check "the practice run ended in GAME OVER with a score (${over:-none})" '[ -n "$over" ] && [ "$over" -gt 0 ]'
  stage0=$(awk '($2 == 1 || $2 == 2) && $3 == 0 { s = $6 } END { print s + 0 }' taken.trace)
  check "the run after it scored ($stage0)" '[ "$stage0" -gt 0 ]'
  check "savedata.dat: stage 9 untouched, stage 0's record kept: $(tr '\n' ' ' <kept/savedata.dat)" \
    '[ "$(sed -n 10p kept/savedata.dat)" = 0 ] && [ "$(sed -n 1p kept/savedata.dat)" = "$stage0" ]'
  check "nothing written where the game was started" '[ -z "$(ls elsewhere)" ]'
  ;;
*)
  echo "unknown case $case"; exit 2
  ;;
esac
exit $fail
