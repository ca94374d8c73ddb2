#!/usr/bin/env bash
# Starts the real game in a real window, checks pixels only a correct menu frame has, then sends Z
# and checks that the play HUD replaces the menu. Needs an X display (test.sh runs Xvfb).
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

press Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: Escape did not end the game"; fail=1; else
  wait "$pid" && echo "ok: Escape ends with exit code 0" || { echo "FAIL: exit code $?"; fail=1; }
fi
[ -f savedata.dat ] && echo "ok: scores saved" || { echo "FAIL: no savedata.dat"; fail=1; }
exit $fail
