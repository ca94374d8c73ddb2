#!/usr/bin/env bash
# The Windows game in a real window, under Wine on an X display (test.sh runs Xvfb): it starts
# with its own icon, shows the stage list (the pixels only a correct menu frame has), plays the first stage from a
# key script until the ship is down, saves a PNG screenshot (F12, through Windows' imaging
# component), quits on the script's Escape and Z, and leaves its record, its replay and its
# screenshot in %LOCALAPPDATA%\Vandrel; it reads its settings from %APPDATA%\Vandrel. The sound
# goes to SDL's disk driver: SDL_mixer.dll loaded, the game's Ogg and MP3 files decoded and mixed.
# Usage: window_test.sh GAME.exe   (SDL's DLLs beside it)
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
exe=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
wine=$here/tests/windows/wine.sh
pixels="python3 $here/tests/xwd_pixels.py"
work=$(mktemp -d)
users=$("$wine" --prefix)/drive_c/users/$(id -un)/AppData
local_data=$users/Local/Vandrel
roaming=$users/Roaming/Vandrel
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work" "$local_data" "$roaming"
}
trap cleanup EXIT
rm -rf "$local_data" "$roaming"
cd "$work"
# The game as the zip unpacks it: the program, SDL's DLLs and sound/ in one folder.
mkdir game
cp "$exe" "$(dirname "$exe")"/*.dll game/
ln -s "$here/sound" game/sound
game=("$wine" "$work/game/$(basename "$exe")")

fail=0
expect() {  # expect WHAT ACTUAL WANTED
  if [ "$2" != "$3" ]; then echo "FAIL: $1: got $2, wanted $3"; fail=1; else echo "ok: $1"; fi
}

# Five seconds on the stage list, then the first stage, flying up and firing: with this seed the
# ship is down at pass 1331 with 10 points; Escape over GAME OVER asks, Z says yes.
cat >play.keys <<'EOF'
0
300 Z
301
302 UP Z
1340
1350 ESC
1351
1370 Z
1371
EOF
# A damaged settings file where the game looks for it (a NUL byte: no settings file).
mkdir -p "$roaming"
printf 'music_volume = 50\0x' >damaged.ini
cp damaged.ini "$roaming/settings.ini"
# Without the software renderer the game would take Direct3D, which Wine draws through OpenGL
# emulated on the CPU under Xvfb.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=mix.raw SDL_RENDER_DRIVER=software "${game[@]}" --seed 4 --input play.keys 2>game.err &
pid=$!
window=
for _ in $(seq 150); do
  window=$(xdotool search --name '^Vandrel Ver\.200$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no window appeared"; cat game.err; exit 1; }
echo "ok: the window appeared"
sleep 1
# The window's icon is the program's own (its first icon resource): the red ship at the middle of
# the 32 x 32 picture, which Wine hands the X server.
centre=$(xprop -id "$window" -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | python3 -c '
import sys
values = [int(v) for v in sys.stdin.read().split("=", 1)[1].replace("\n", " ").split(",")]
while values:
    width, height = values[0], values[1]
    if width == 32:
        print("%06x" % (values[2 + 16 * width + 16] & 0xffffff))
    values = values[2 + width * height:]')
expect "the window's icon is the game's" "$centre" ff0000

# The stage list, as on Linux: the panel, the field's grid, the highlighted entry and QUIT.
xwd -id "$window" -silent >menu.xwd
expect "panel colour" "$($pixels menu.xwd 600,450)" 202020
expect "grid line at x=100" "$($pixels menu.xwd 100,30)" 303030
yellow=$($pixels menu.xwd --count-colour ffff00 420,20,560,40)
[ "$yellow" -gt 20 ] && echo "ok: highlighted entry is yellow ($yellow pixels)" || { echo "FAIL: no yellow entry"; fail=1; }
white_quit=$($pixels menu.xwd --count-colour ffffff 420,320,480,340)
[ "$white_quit" -gt 10 ] && echo "ok: QUIT is white" || { echo "FAIL: QUIT not drawn"; fail=1; }

# In the stage: the menu's highlight gone; F12 saves a screenshot.
sleep 6
xwd -id "$window" -silent >play.xwd
expect "no menu highlight in play" "$($pixels play.xwd --count-colour ffff00 400,0,800,600)" 0
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" F12

for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: the script's Escape and Z did not end the game"; fail=1; else
  status=0
  wait "$pid" || status=$?
  pid=
  expect "exit status" "$status" 0
fi
[ "$(head -n 1 "$local_data/savedata.dat" 2>/dev/null | tr -d '\r')" = 10 ] &&
  echo "ok: the record saved in %LOCALAPPDATA%\\Vandrel\\savedata.dat" || { echo "FAIL: no record of 10 in savedata.dat"; fail=1; }
[ -s "$local_data/last_replay.txt" ] && echo "ok: the replay written" || { echo "FAIL: no last_replay.txt"; fail=1; }
out=$("${game[@]}" --headless --replay "$local_data/last_replay.txt" 2>&1) &&
  echo "ok: it plays back: ${out//$'\r'/}" || { echo "FAIL: the replay does not play back: $out"; fail=1; }
# The settings are read from %APPDATA%\Vandrel: the damaged file put there is kept as .bak.
grep -q '^vandrel: cannot read C:\\users\\.*\\AppData\\Roaming\\Vandrel\\settings.ini (not a settings file); kept as .*settings.ini.bak; default settings used' game.err &&
  cmp -s "$roaming/settings.ini.bak" damaged.ini &&
  echo "ok: settings read from %APPDATA%\\Vandrel, a damaged file kept as settings.ini.bak" ||
  { echo "FAIL: the damaged settings.ini in %APPDATA%\\Vandrel was not read and kept"; fail=1; }
shots=("$local_data"/screenshots/vandrel-*.png)
if [ -e "${shots[0]}" ]; then
  # The PNG holds the play frame: the panel's colour where the window showed it.
  colour=$(python3 - "${shots[0]}" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, width = 8, b"", 0
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    pos += 12 + n
    if kind == b"IHDR":
        width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
        assert (width, height, depth, colour_type) == (800, 600, 8, 2), (width, height, depth, colour_type)
    elif kind == b"IDAT":
        idat += body
raw, stride, prev, rows = zlib.decompress(idat), 800 * 3 + 1, bytearray(800 * 3), []
for y in range(600):
    kind, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
    for i in range(len(line)):
        a, b, c = (line[i - 3] if i >= 3 else 0), prev[i], (prev[i - 3] if i >= 3 else 0)
        p = a + b - c
        predictor = [0, a, b, (a + b) // 2, a if abs(p - a) <= min(abs(p - b), abs(p - c)) else (b if abs(p - b) <= abs(p - c) else c)][kind]
        line[i] = (line[i] + predictor) & 255
    rows.append(line)
    prev = line
print("%02x%02x%02x" % tuple(rows[450][600 * 3:600 * 3 + 3]))
PY
)
  expect "the screenshot's panel colour" "$colour" 202020
else
  echo "FAIL: no screenshot in %LOCALAPPDATA%\\Vandrel\\screenshots"; fail=1
fi
# SDL's disk driver kept what the game played: the stage list's music (Ogg Vorbis) and the
# stage's music and effects (MP3), decoded by SDL_mixer's own decoders.
if grep -Eq 'no sound|cannot load sound' game.err; then echo "FAIL: sound:"; grep -E 'sound' game.err; fail=1; else
  heard=$(python3 - <<'PY'
from array import array
samples = array("h")
samples.frombytes(open("mix.raw", "rb").read())
loud = sum(1 for s in samples if abs(s) > 1000)
print(f"{len(samples) // 2 / 44100:.1f} {loud}")
PY
)
  read -r seconds loud <<<"$heard"
  [ "$loud" -gt 44100 ] && echo "ok: every sound loaded and played: $seconds s of sound, $loud loud samples" ||
    { echo "FAIL: the sound was silent: $seconds s, $loud loud samples"; fail=1; }
fi
[ $fail = 0 ] || { echo "--- stderr:"; cat game.err; }
exit $fail
