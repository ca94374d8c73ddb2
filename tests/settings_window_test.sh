#!/usr/bin/env bash
# Rebinding through real key presses: F1 opens the settings screen from the stage list, fire moves
# from Z to Space, Space then starts and fires and Z does nothing, and the binding is still there
# after a restart. Also F12 (a PNG lands in screenshots/, the panel says so), the pause menu under
# "PAUSE" and the hitbox marker while X is held, when settings.ini asks for it.
# Usage: settings_window_test.sh GAME [FOLDER to keep the screenshots in]
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
game=$1
keep=${2:-}
here=$(cd "$(dirname "$0")/.." && pwd)
pixels="python3 $here/tests/xwd_pixels.py"
source "$here/tests/window_lib.sh"
work=$(mktemp -d)
pid=
cleanup() { [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; rm -rf "$work"; }
trap cleanup EXIT
cd "$work"
ln -s "$here/sound" sound

fail=0
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.1; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.1; }
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }
stop() {  # Escape during a stage asks first; Z says yes
  press Escape
  press z
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid" && ok "Escape ends the game" || bad "exit code $?"
  pid=
}
shot() { xwd -id "$window" -silent >"$1"; }
count() { $pixels "$1" --count-colour "$2" "$3"; }

start_game
shot menu.xwd
[ "$(count menu.xwd a0a0a0 420,525,560,550)" -gt 10 ] && ok "hint line under HIGH SCORE" || bad "no hint line"
press F1
shot settings.xwd
[ "$($pixels settings.xwd 700,300)" = 101018 ] && ok "F1 opens the settings screen" || bad "no settings screen"
press F12
sleep 0.3
if ls screenshots/vandrel-*.png >/dev/null 2>&1; then
  # A PNG of 800 x 600: the signature, then the IHDR chunk's width and height.
  header=$(head -c 24 screenshots/vandrel-*.png | od -An -tx1 | tr -d ' \n')
  [ "$header" = 89504e470d0a1a0a0000000d494844520000032000000258 ] && ok "F12 saved $(ls screenshots), an 800 x 600 PNG" \
    || bad "screenshot is not an 800 x 600 PNG ($header)"
else
  bad "no screenshot"
fi
[ -z "$keep" ] || cp screenshots/vandrel-*.png "$keep/settings_screen.png"
rm -f screenshots/*.png
for _ in $(seq 9); do press Down; done   # keyboard FIRE
press z
press space
grep -qx 'key_fire = Space' settings.ini && ok "fire bound to Space and saved" || { bad "binding not saved"; cat settings.ini || true; }
press x                                  # closes the screen
shot closed.xwd
[ "$($pixels closed.xwd 600,450)" = 202020 ] && ok "X closes the settings screen" || bad "settings screen stays"

hold z 0.4
shot after_z.xwd
[ "$(count after_z.xwd ffff00 420,20,560,40)" -gt 20 ] && ok "Z no longer chooses a stage" || bad "Z still acts"
press space
sleep 0.3
shot play.xwd
[ "$($pixels play.xwd 200,500)" = ff0000 ] && ok "Space starts the stage" || bad "Space did not start the stage"
xdotool keydown space; sleep 0.3; shot firing.xwd; xdotool keyup space
sleep 0.3
xdotool keydown z; sleep 0.3; shot z_held.xwd; xdotool keyup z
xdotool keydown x; sleep 0.3; shot slow_plain.xwd; xdotool keyup x
press p
sleep 0.2
shot pause.xwd
# Shots rise fast: only those of the last few frames are just above the ship.
[ "$(count firing.xwd 0000ff 150,380,250,490)" -gt 20 ] && ok "Space fires" || bad "Space does not fire"
[ "$(count z_held.xwd 0000ff 150,380,250,490)" -eq 0 ] && ok "Z does not fire" || bad "Z fires"
[ "$(count slow_plain.xwd ffff00 0,0,400,600)" -eq 0 ] && ok "no hitbox marker unless asked for" || bad "a marker by default"
[ "$(count pause.xwd ffff00 190,230,360,260)" -gt 20 ] && ok "pause menu under PAUSE, RESUME highlighted" || bad "no pause menu"
if [ -n "$keep" ]; then press F12; sleep 0.3; cp screenshots/vandrel-*.png "$keep/pause_menu.png"; fi
stop

# The hitbox marker, asked for in the file: a yellow ring at the ship while X is held, none without.
echo "hitbox_when_slow = yes" >>settings.ini
start_game
press z
shot again.xwd
[ "$(count again.xwd ffff00 420,20,560,40)" -gt 20 ] && ok "after a restart Z still does nothing" || bad "binding lost"
press space
sleep 0.3
shot again_play.xwd
[ "$($pixels again_play.xwd 200,500)" = ff0000 ] && ok "after a restart Space starts the stage" || bad "binding lost"
xdotool keydown x; sleep 0.3; shot slow_marked.xwd; xdotool keyup x
sleep 0.2
shot fast.xwd
[ "$(count slow_marked.xwd ffff00 180,480,220,520)" -gt 4 ] && ok "X held shows the hitbox marker" || bad "no hitbox marker"
[ "$(count fast.xwd ffff00 0,0,400,600)" -eq 0 ] && ok "the marker goes with X" || bad "the marker stays"
# F12 during play: SCREENSHOT SAVED in the panel.
press F12
shot saved.xwd
[ "$(count saved.xwd 80c0ff 420,550,600,575)" -gt 20 ] && ok "SCREENSHOT SAVED in the panel" || bad "F12 says nothing"
stop
exit $fail
