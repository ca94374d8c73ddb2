#!/usr/bin/env bash
# Online scores in a real window: with ONLINE SCORES on in settings.ini, a run left with T reaches a
# server on loopback and the replay browser shows it LISTED #1 (and a refused run REFUSED, with the
# server's reason under the list); D on the stage list starts the game again with the day's seed,
# DAILY in the panel.
# Usage: online_window_test.sh GAME SERVER
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
game=$1
server=$2
here=$(cd "$(dirname "$0")/.." && pwd)
pixels="python3 $here/tests/xwd_pixels.py"
source "$here/tests/window_lib.sh"
work=$(mktemp -d)
pid=
server_pid=
cleanup() {
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  [ -z "$server_pid" ] || { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
ln -s "$here/sound" sound
export VANDREL_DATA_DIR=$work/data
mkdir -p data

"$server" --db scores.sqlite --listen 127.0.0.1:0 >server.out 2>server.err &
server_pid=$!
for _ in $(seq 50); do grep -q 'listening on' server.out 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' server.out)
[ -n "$port" ] || { echo "FAIL: the server did not start"; cat server.err; exit 1; }
printf 'online_scores = on\nscore_server = http://127.0.0.1:%s\nplayer_name = win\n' "$port" >data/settings.ini

fail=0
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.2; }
shot() { xwd -id "$window" -silent >"$1"; }
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }

start_game
press z
sleep 1
press t
for _ in $(seq 100); do grep -qs '^state LISTED' data/outbox/*.state && break; sleep 0.1; done
grep -qs '^state LISTED #1$' data/outbox/*.state && ok "the run left with T is listed #1" \
  || { bad "no run listed: $(cat data/outbox/*.state 2>/dev/null || echo no outbox)"; cat game.err; }
press r
sleep 0.3
shot browser.xwd
# Under the column headers, the row's own columns (58 characters of 8 pixels from x 20) end at x 484;
# the state is drawn after.
[ "$($pixels browser.xwd --count-colour ffff00 490,74,790,94)" -gt 20 ] && ok "the browser shows the run's state" \
  || bad "no state after the run's row"
[ "$($pixels browser.xwd --count-colour ffff00 20,534,790,554)" -eq 0 ] || bad "a reason's line under a listed run"
# A refused run: REFUSED in its row, and the server's reason, too long for the row, on the line
# under the list (23 rows of 20 pixels from y 74).
press Escape
state=$(ls data/outbox/*.state | head -n 1)
sed -i 's/^state .*/state REFUSED: this run was sent first by somebody else entirely, on 2026-12-14/' "$state"
press r
sleep 0.3
shot refused.xwd
[ "$($pixels refused.xwd --count-colour ffff00 20,534,790,554)" -gt 200 ] && ok "the browser shows the whole reason" \
  || bad "no reason under the list for a refused run"
press Escape
sleep 0.3
press d
# The game starts again, in a new window, with the day's seed.
old=$window
for _ in $(seq 100); do
  window=$(xdotool search --name '^Vandrel Ver\.200$' 2>/dev/null | head -n 1) && [ -n "$window" ] && [ "$window" != "$old" ] && break
  sleep 0.1
done
[ -n "$window" ] && [ "$window" != "$old" ] || { bad "no new window after D"; cat game.err; exit 1; }
xdotool windowfocus --sync "$window" || true
sleep 0.5
shot daily.xwd
[ "$($pixels daily.xwd --count-colour ffc040 420,500,620,520)" -gt 20 ] && ok "DAILY in the panel" \
  || bad "no DAILY mark in the panel"
press Escape
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" && ok "Escape ends the daily session" || bad "exit code $?"
pid=
exit $fail
