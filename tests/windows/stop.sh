#!/usr/bin/env bash
# Ctrl+C in the console (Wine turns SIGINT into the console's Ctrl+C event for the program's
# SetConsoleCtrlHandler): the game ends as when its window is closed, records and replay kept,
# with exit status 130 (128 + SIGINT) as on POSIX; the replay then plays back.
# Usage: stop.sh GAME
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$here/tools/bot_keys.py" --stages 0,1,2 --seed 4 --game "$game" >bot.keys
python3 - "$game" bot.keys <<'PY'
import signal, subprocess, sys
game, keys = sys.argv[1:]
proc = subprocess.Popen([game, "--headless", "--seed", "4", "--input", keys, "--trace", "-", "--data-dir", "."],
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
for line in proc.stdout:
    if int(line.split()[0]) >= 7000:
        break
proc.send_signal(signal.SIGINT)
proc.stdout.read()
status = proc.wait()
err = proc.stderr.read().decode()
if status != 130:
    sys.exit(f"Ctrl+C: exit status {status}, not 130; stderr: {err}")
if not err.startswith("high_scores 2"):
    sys.exit(f"Ctrl+C: the first stage's record is not there: {err}")
PY
[[ -s savedata.dat && $(head -1 savedata.dat) -gt 0 ]] || { echo "Ctrl+C: no record saved"; exit 1; }
[[ -s last_replay.txt ]] || { echo "Ctrl+C: no replay"; exit 1; }
out=$("$game" --headless --replay last_replay.txt 2>&1) || { echo "Ctrl+C: the replay does not play back: $out"; exit 1; }
echo "ok: Ctrl+C ends the game with its record and replay kept (${out//$'\r'/})"
