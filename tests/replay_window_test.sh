#!/usr/bin/env bash
# The replay browser and viewer in a real window with real key presses: R on the menu opens the
# list, Z watches, the speed, a 10 s jump, End and the digits move the progress bar, Enter takes over and the
# practice run is kept with where it came from, and T goes back to its viewer; the viewer hides
# nothing of the field. Needs an X display (test.sh runs Xvfb).
# Usage: replay_window_test.sh GAME
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
pixels="python3 $here/tests/xwd_pixels.py"
source "$here/tests/window_lib.sh"
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; rm -rf "$work"; }
trap cleanup EXIT
cd "$work"
ln -s "$here/sound" sound
export VANDREL_DATA_DIR=$work/data

# One kept run to watch: the bot's stage 9 game.
"$game" --headless --seed 7009 --input "$here/tests/golden/bot_stage9.keys" 2>/dev/null
[ "$(ls data/replays | wc -l)" = 1 ] || { echo "FAIL: no kept run to watch"; exit 1; }

# The player's own scores: nothing a replay does while watched, jumped through or taken over may
# reach the file (the run above put its score there; this player has none).
zeros=$'0\n0\n0\n0\n0\n0\n0\n0\n0\n0'
printf '%s\n' "$zeros" >data/savedata.dat

start_game

fail=0
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.2; }
expect() { if [ "$2" != "$3" ]; then echo "FAIL: $1: got $2, wanted $3"; fail=1; else echo "ok: $1"; fi; }
shot() { xwd -id "$window" -silent >"$1"; }
bar_fill() { $pixels "$1" --count-colour 00a0ff 410,410,790,417; }

press r
sleep 0.3
shot browser.xwd
[ "$($pixels browser.xwd 100,30)" != 303030 ] && echo "ok: browser: no grid behind the list" || { echo "FAIL: grid"; fail=1; }
row=$($pixels browser.xwd --count-colour ffff00 20,74,700,94)
heads=$($pixels browser.xwd --count-colour 80c0ff 20,50,700,70)
[ "$heads" -gt 20 ] && echo "ok: the columns have headers" || { echo "FAIL: no column headers"; fail=1; }
[ "$row" -gt 20 ] && echo "ok: the run is listed and highlighted" || { echo "FAIL: no highlighted row"; fail=1; }

press z
sleep 1
shot watch1.xwd
# The viewer's lines stand in the panel: the field's bottom rows show the game's own grid.
expect "viewer: the field's bottom rows are the game's" "$($pixels watch1.xwd 100,590)" 303030
[ "$($pixels watch1.xwd --count-colour ffffff 410,380,790,400)" -gt 20 ] && echo "ok: the time line in the panel" ||
  { echo "FAIL: no time line in the panel"; fail=1; }
first=$(bar_fill watch1.xwd)
press Up; press Up; press Up   # 8x
sleep 1
shot watch2.xwd
second=$(bar_fill watch2.xwd)
[ "$second" -gt "$first" ] && echo "ok: playing moves the bar ($first -> $second)" || { echo "FAIL: bar still"; fail=1; }
press space   # pause
shot paused1.xwd
sleep 0.5
shot paused2.xwd
expect "paused: the bar stands" "$(bar_fill paused2.xwd)" "$(bar_fill paused1.xwd)"
# From the first tenth, whatever a loaded machine let 8x reach: later the ship is down and the
# field stands empty under GAME OVER, where a jump shows nothing new.
press 1
sleep 0.5
shot paused2.xwd
press Right
field() { $pixels "$1" --digest 0,0,400,550; }
# A loaded machine may take a moment over the seek: the picture is looked at until it changes.
for _ in $(seq 20); do
  shot jumped.xwd
  [ "$(field jumped.xwd)" != "$(field paused2.xwd)" ] && break
  sleep 0.1
done
[ "$(bar_fill jumped.xwd)" -gt "$(bar_fill paused2.xwd)" ] && echo "ok: Right jumps on" || { echo "FAIL: no jump"; fail=1; }
[ "$(field jumped.xwd)" != "$(field paused2.xwd)" ] && echo "ok: paused, the jump shows its pass" || {
  echo "FAIL: the field still shows the pass before the jump (desync text: $($pixels jumped.xwd --count-colour ff4040 400,380,800,570) pixels)"
  fail=1; }
# End, then the digits: 5 stands halfway, 0 at the start.
press End
shot end.xwd
full=$(bar_fill end.xwd)
press 5
shot half.xwd
half=$(bar_fill half.xwd)
[ $((half * 100)) -ge $((full * 45)) ] && [ $((half * 100)) -le $((full * 55)) ] &&
  echo "ok: 5 jumps halfway ($half of $full)" || { echo "FAIL: 5 gave $half of $full"; fail=1; }
press 0
shot start.xwd
[ $(($(bar_fill start.xwd) * 100)) -le "$full" ] && echo "ok: 0 jumps to the start" || { echo "FAIL: 0"; fail=1; }
press 5
press Return
sleep 0.5
shot taken.xwd
expect "taken over: no bar" "$(bar_fill taken.xwd)" 0
[ "$($pixels taken.xwd --count-colour ff8060 420,260,500,280)" -gt 10 ] && echo "ok: PRACTICE in the panel" ||
  { echo "FAIL: no PRACTICE mark"; fail=1; }
# T ends the practice run and goes back to the viewer of its replay, where it was taken over.
press t
# The replay is opened anew (played through unseen) before the viewer shows.
for _ in $(seq 60); do
  shot back.xwd
  back=$(bar_fill back.xwd)
  [ "$back" -gt 0 ] && break
  sleep 0.25
done
[ $((back * 100)) -ge $((full * 45)) ] && [ $((back * 100)) -le $((full * 60)) ] &&
  echo "ok: T goes back to the viewer, at the pass taken over ($back of $full)" || {
  echo "FAIL: after T the bar holds $back of $full"; fail=1; }
press Escape   # the viewer, back to the stage list
sleep 0.5
press Escape   # the stage list quits at once
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: Escape did not end the game"; fail=1; else
  wait "$pid" && echo "ok: Escape ends with exit code 0" || { echo "FAIL: exit code $?"; fail=1; }
fi
pid=
[ "$(cat data/savedata.dat)" = "$zeros" ] && echo "ok: watching and practice left savedata.dat alone" || {
  echo "FAIL: savedata.dat now holds $(tr '\n' ' ' <data/savedata.dat)"; fail=1; }
practice=$(grep -l '^# practice ' data/replays/*.vreplay | head -n 1 || true)
[ -n "$practice" ] && echo "ok: the practice run is kept" || { echo "FAIL: no practice run kept"; ls data/replays; fail=1; }
[ -n "$practice" ] && grep -q '^# record no$' "$practice" && echo "ok: never a record" || { echo "FAIL: record"; fail=1; }
[ -n "$practice" ] && "$game" --headless --replay "$practice" && echo "ok: the practice run plays back" || {
  echo "FAIL: practice replay"; fail=1; }

# A run whose ship ends at the bottom of the field, opened from its file: at its end the viewer
# shows the ship there, with nothing of the viewer over it.
printf '0\n2 Z\n3\n10 DOWN\n150 ESC\n' >down.keys
VANDREL_DATA_DIR=$work/down "$game" --headless --seed 7 --input down.keys 2>/dev/null
down=$(ls "$work"/down/replays/*.vreplay | head -n 1)
start_game "$down"
press End
sleep 0.5
shot bottom.xwd
ship=$($pixels bottom.xwd --count-colour ff0000 0,560,400,600)
[ "$ship" -gt 10 ] && echo "ok: the ship at the bottom is in sight ($ship red pixels)" || {
  echo "FAIL: no ship in the field's bottom rows ($ship red pixels)"; fail=1; }
press Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
pid=
exit $fail
