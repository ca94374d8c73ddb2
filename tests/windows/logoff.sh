#!/usr/bin/env bash
# The player logs off while the window game plays (Wine's wineboot --end-session sends every
# window WM_QUERYENDSESSION and WM_ENDSESSION, then ends what still runs): the game ends as when
# its window is closed, its run and session replays written, and the session's replay plays back.
# It ends every program of the prefix: run alone (RUN_SERIAL).
# Usage: logoff.sh GAME.exe   (SDL's DLLs beside it)
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
exe=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
wine=$here/tests/windows/wine.sh
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
# A portable copy: its files beside it.
mkdir game
cp "$exe" "$(dirname "$exe")"/*.dll game/
ln -s "$here/sound" game/sound
touch game/portable.txt
printf '0\n2 Z\n3 UP Z\n' >play.keys
SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "$wine" "$work/game/$(basename "$exe")" --seed 4 --input play.keys 2>game.err &
pid=$!
for _ in $(seq 150); do
  xdotool search --name '^Vandrel Ver\.200$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 3
"$wine" wineboot --end-session </dev/null >/dev/null 2>&1
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: the game still runs after the session's end"; exit 1; fi
pid=
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat game.err; exit 1; }
[ -s game/last_replay.txt ] || fail "no last_replay.txt"
runs=(game/replays/*_stage0_*.vreplay)
[ -e "${runs[0]}" ] || fail "the run was not kept in replays\\"
out=$("$wine" "$work/game/$(basename "$exe")" --headless --replay game/last_replay.txt 2>&1) ||
  fail "the session's replay does not play back: $out"
echo "ok: logged off mid-run, the replays were written: ${out//$'\r'/}"
