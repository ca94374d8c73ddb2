#!/usr/bin/env bash
# Practice in a real window with real key presses: W on the stage list opens the practice screen,
# its lines choose stage 1 from clock 600 with three lives, 90 % speed and invincibility, Z starts,
# the panel says PRACTICE and the assists, Backspace held rewinds, T goes back to the list. The
# run is kept as a practice replay with its assists that plays back, and savedata.dat is untouched.
# Needs an X display (test.sh runs Xvfb).
# Usage: practice_window_test.sh GAME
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
mkdir -p data
zeros=$'0\n0\n0\n0\n0\n0\n0\n0\n0\n0'
printf '%s\n' "$zeros" >data/savedata.dat

start_game

fail=0
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.2; }
expect() { if [ "$2" != "$3" ]; then echo "FAIL: $1: got $2, wanted $3"; fail=1; else echo "ok: $1"; fi; }
shot() { xwd -id "$window" -silent >"$1"; }
# The practice colour (ff8060) in a region.
orange() { $pixels "$1" --count-colour ff8060 "$2"; }

shot menu.xwd
[ "$($pixels menu.xwd --count-colour a0a0a0 420,544,800,560)" -gt 20 ] && echo "ok: the stage list names W" ||
  { echo "FAIL: no practice hint"; fail=1; }
press w
sleep 0.3
shot screen.xwd
[ "$(orange screen.xwd 60,40,700,60)" -gt 20 ] && echo "ok: the practice screen opens" || { echo "FAIL: no screen"; fail=1; }
# Stage 1; start 600; lives 3; speed 90 %; invincible on.
press Right; press Down; press Right; press Down; press Left; press Down; press Left; press Down; press Right
press z
sleep 1
shot play.xwd
[ "$(orange play.xwd 420,260,800,300)" -gt 40 ] && echo "ok: the panel says PRACTICE and the assists" ||
  { echo "FAIL: no practice mark"; fail=1; }
xdotool keydown BackSpace
sleep 0.6
shot rewind.xwd
xdotool keyup BackSpace
sleep 0.5
[ "$(orange rewind.xwd 420,300,800,320)" -gt 20 ] && echo "ok: Backspace held rewinds" || { echo "FAIL: no rewind"; fail=1; }
press t
sleep 0.5
press Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" 2>/dev/null || true
pid=

expect "savedata.dat untouched" "$(cat data/savedata.dat)" "$zeros"
kept=(data/replays/*.vreplay)
expect "one run kept" "${#kept[@]}" 1
grep -q '^# practice stage 600$' "${kept[0]}" && echo "ok: kept as practice from clock 600" ||
  { echo "FAIL: not kept as practice"; fail=1; }
grep -q '^# assists lives 3 speed 90 invincible yes hitbox no$' "${kept[0]}" && echo "ok: with its assists" ||
  { echo "FAIL: assists: $(grep '^# assists' "${kept[0]}")"; fail=1; }
grep -q '^# rewind ' "${kept[0]}" && echo "ok: the rewind is recorded" || { echo "FAIL: no rewind line"; fail=1; }
if "$game" --headless --replay "${kept[0]}" >check.out 2>&1 && grep -q '^replay ok: stage 1' check.out; then
  echo "ok: the practice run plays back"
else
  echo "FAIL: playback: $(cat check.out)"
  fail=1
fi
exit $fail
