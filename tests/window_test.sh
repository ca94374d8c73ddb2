#!/usr/bin/env bash
# Starts the real game in a real window, checks pixels only a correct menu frame has, then sends Z
# and checks that the play HUD replaces the menu; Escape mid-run asks, focus loss pauses, fullscreen
# on and off gives the window back, a finished run says how to go on and names its best score, and Z
# on the question quits with everything saved. Needs an X display (test.sh runs Xvfb).
# Usage: window_test.sh GAME
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
pixels="python3 $here/tests/xwd_pixels.py"
source "$here/tests/window_lib.sh"
work=$(mktemp -d)
cleanup() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
cd "$work"
ln -s "$here/sound" sound

start_game

fail=0
press() {  # a real key press: down, held for a few frames, up
  xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"
}
expect() {  # expect WHAT ACTUAL WANTED
  if [ "$2" != "$3" ]; then echo "FAIL: $1: got $2, wanted $3"; fail=1; else echo "ok: $1"; fi
}

# The window shows the 800 x 600 picture at its own size.
xwd -id "$window" -silent >menu.xwd
expect "panel colour" "$($pixels menu.xwd 600,450)" 202020
# The grid scrolls: a line may cross y=50 in the frame taken, never both y=50 and y=52.
background=$($pixels menu.xwd 50,50)
[ "$background" = 000000 ] || background=$($pixels menu.xwd 50,52)
expect "field background" "$background" 000000
expect "grid line at x=100" "$($pixels menu.xwd 100,30)" 303030
yellow=$($pixels menu.xwd --count-colour ffff00 420,20,560,40)
[ "$yellow" -gt 20 ] && echo "ok: highlighted entry is yellow ($yellow pixels)" || { echo "FAIL: no yellow entry"; fail=1; }
white_quit=$($pixels menu.xwd --count-colour ffffff 420,320,480,340)
[ "$white_quit" -gt 10 ] && echo "ok: QUIT is white" || { echo "FAIL: QUIT not drawn"; fail=1; }

# Z starts the first stage: the HUD replaces the menu and the red ship stands at (200, 500).
press z
sleep 0.5
xwd -id "$window" -silent >play.xwd
expect "ship core" "$($pixels play.xwd 200,500)" ff0000
expect "ship outline" "$($pixels play.xwd 185,500)" ff0000
yellow=$($pixels play.xwd --count-colour ffff00 400,0,800,600)
expect "no menu highlight in play" "$yellow" 0
hud=$($pixels play.xwd --count-colour ffffff 420,20,560,40)
[ "$hud" -gt 20 ] && echo "ok: STAGE line drawn ($hud white pixels)" || { echo "FAIL: no HUD"; fail=1; }

count() { $pixels "$1" --count-colour "$2" "$3"; }
shot() { xwd -id "$window" -silent >"$1"; }
field_digest() { $pixels "$1" --digest 0,0,400,600; }

# Losing the focus during play opens the pause menu once the window has it back (soon after the
# start, before the idle ship is shot down). The pointer goes off the window first: with the focus
# on the root window, keys would still reach the window under it.
xdotool mousemove 0 0
xdotool windowfocus "$(xwininfo -root | awk '/Window id/ {print $4}')"
sleep 0.4
xdotool windowfocus --sync "$window"
sleep 0.4
shot unfocused.xwd
[ "$(count unfocused.xwd ffff00 190,230,360,260)" -gt 20 ] && echo "ok: focus loss opens the pause menu" ||
  { echo "FAIL: no pause menu after focus loss"; fail=1; }
press p

# Escape mid-run asks over the field, the game standing still; X plays on.
press Escape
sleep 0.3
shot asked1.xwd
sleep 0.4
shot asked2.xwd
[ "$(count asked1.xwd ffff00 188,228,392,260)" -gt 20 ] && echo "ok: Escape asks QUIT?" || { echo "FAIL: no question"; fail=1; }
kill -0 "$pid" 2>/dev/null && echo "ok: Escape alone does not quit" || { echo "FAIL: Escape quit at once"; fail=1; }
expect "the game stands while asking" "$(field_digest asked2.xwd)" "$(field_digest asked1.xwd)"
press x
sleep 0.4
shot kept.xwd
expect "X closes the question" "$(count kept.xwd ffff00 188,228,392,260)" 0
[ "$(field_digest kept.xwd)" != "$(field_digest asked2.xwd)" ] && echo "ok: X plays on" || { echo "FAIL: the game stands"; fail=1; }

# Fullscreen on and off without a window manager: the picture at its own size again.
press F11
sleep 0.5
press F11
sleep 0.5
shot windowed.xwd
expect "after fullscreen: panel colour" "$($pixels windowed.xwd 600,450)" 202020
expect "after fullscreen: grid line at x=100" "$($pixels windowed.xwd 100,30)" 303030
# Leaving fullscreen can take the focus away for a moment on a busy X server, which pauses the game
# as a focus loss should: play on, or the ship is never shot down below.
[ "$(count windowed.xwd ffff00 190,230,360,260)" -gt 20 ] && press p

# Fire held until the ship is down: over GAME OVER (or GAME CLEAR) the window adds how to go on and,
# the kills being this stage's first score, NEW BEST SCORE (yellow, which nothing in play draws there).
xdotool keydown z
best=0
for _ in $(seq 120); do
  shot ended.xwd
  best=$(count ended.xwd ffff00 200,258,330,278)
  [ "$best" -gt 20 ] && break
  sleep 0.5
done
xdotool keyup z
[ "$best" -gt 20 ] && echo "ok: NEW BEST SCORE under the banner" || { echo "FAIL: no NEW BEST SCORE"; fail=1; }
[ "$(count ended.xwd ffffff 200,234,360,254)" -gt 60 ] && echo "ok: Z: BACK TO THE LIST under the banner" ||
  { echo "FAIL: no line under the banner"; fail=1; }

# Escape over GAME OVER asks too; Z quits with the scores and the replay saved.
press Escape
sleep 0.3
press z
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: Z did not end the game"; fail=1; else
  wait "$pid" && echo "ok: Z ends with exit code 0" || { echo "FAIL: exit code $?"; fail=1; }
fi
[ "$(head -n 1 savedata.dat)" -gt 0 ] && echo "ok: the record saved ($(head -n 1 savedata.dat))" ||
  { echo "FAIL: no record in savedata.dat"; fail=1; }
# The pause came as the game's own P: the replay holds it, and no Escape before the last pass.
grep -Eq '^[0-9]+ .*\bP\b' last_replay.txt && echo "ok: the replay holds the P" || { echo "FAIL: no P in the replay"; fail=1; }
exit $fail
