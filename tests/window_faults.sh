#!/usr/bin/env bash
# The windowed game facing a machine that lacks something: it plays on and says so once per fault,
# or, without a display, says so in one line and exits with -1.
# Usage: window_faults.sh GAME CASE   (CASE: sound_files no_sound_dir no_audio_device audio_device_fails
# no_font no_display closed_stderr few_descriptors signals display_lost). Exit 77 is a skip: no
# display to test with, or no way to hide the font.
set -euo pipefail
game=$1 case=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
cd "$work"
export SDL_AUDIODRIVER=dummy
# Mesa's shader cache stays in here: in a user namespace it would look for root's home and complain.
export XDG_CACHE_HOME=$work/cache
frames=150

fail() { echo "$case: $*"; echo "--- stderr:"; cat run.err; exit 1; }

# Starts the first stage and fires, so the music and effects are asked for; ends by the pass limit.
play() {
  printf '0\n5 Z\n6\n20 RIGHT Z\n90 LEFT Z X\n' >play.keys
  local status=0
  timeout -k 5 60 "$@" "$game" --input play.keys --frames $frames --trace run.trace 2>run.err || status=$?
  [[ $status != 124 ]] || fail "the game hung"
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(wc -l <run.trace) == "$frames" ]] || fail "the game stopped after $(wc -l <run.trace) passes"
  awk '$2 == 0 { played = 1 } END { exit !played }' run.trace || fail "the stage never started"
  [[ $(cat savedata.dat) == $'0\n0\n0\n0\n0\n0\n0\n0\n0\n0' ]] || fail "savedata.dat was not written at the end"
}

# The lines on stderr must be exactly these, in this order.
expect_lines() {
  local expected
  expected=$(printf '%s\n' "$@")
  [[ $(cat run.err) == "$expected" ]] || { echo "expected:"; echo "$expected"; fail "other lines on stderr"; }
}

need_display() {
  [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] || { echo "no display: run under xvfb-run"; exit 77; }
}

case $case in
sound_files)
  need_display
  mkdir sound
  cp "$here"/sound/* sound/
  rm sound/hidari_sinri.ogg sound/boom.mp3 sound/out_of_tune.ogg
  head -c 1000 "$here/sound/deformation.ogg" >sound/deformation.ogg
  echo "not a sound" >sound/attack.mp3
  # A FIFO would hang the loading screen, an endless device would be read until memory runs out.
  mkfifo sound/out_of_tune.ogg
  ln -s /dev/zero sound/boom.mp3
  broken=(deformation.ogg hidari_sinri.ogg out_of_tune.ogg boom.mp3 attack.mp3)
  if [[ $(id -u) != 0 ]]; then  # root reads any file whatever its mode
    chmod 000 sound/saibou.ogg
    broken=(deformation.ogg hidari_sinri.ogg out_of_tune.ogg saibou.ogg boom.mp3 attack.mp3)
  fi
  play
  # One line per broken file, in the order the game loads them, though each is played again and again.
  mapfile -t said <run.err
  [[ ${#said[@]} == "${#broken[@]}" ]] || fail "${#said[@]} lines for ${#broken[@]} broken files"
  for i in "${!broken[@]}"; do
    [[ ${said[$i]} == "vandrel: cannot load sound sound/${broken[$i]}: "* ]] || fail "line $i: ${said[$i]}"
  done
  ;;
no_sound_dir)
  need_display
  play
  # One line for the folder, not one per file.
  expect_lines "vandrel: no sound folder here: playing without its sounds"
  ;;
no_audio_device)
  need_display
  cp -r "$here/sound" .
  play env SDL_AUDIODRIVER=no_such_driver
  expect_lines "vandrel: no sound: Audio target 'no_such_driver' not available"
  ;;
audio_device_fails)
  need_display
  cp -r "$here/sound" .
  # SDL's disk driver stands for a device that is there but cannot be opened.
  play env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/gone/audio.raw"
  expect_lines "vandrel: no sound: Couldn't open $work/gone/audio.raw"
  ;;
no_font)
  need_display
  cp -r "$here/sound" .
  # A private mount namespace hides the fonts from the game alone (as root, or in a user namespace).
  hide='set -e; for d in /usr/share/fonts /usr/local/share/fonts; do if [ -d "$d" ]; then mount -t tmpfs none "$d"; fi; done; exec "$@"'
  runner=()
  for try in "unshare -m" "unshare -rm"; do
    if $try sh -c "$hide" sh true 2>/dev/null; then runner=($try sh -c "$hide" sh); break; fi
  done
  [[ ${#runner[@]} -gt 0 ]] || { echo "no mount namespace to hide the fonts in"; exit 77; }
  # The text's glyphs are built into the game: without any font file it plays and says nothing.
  play "${runner[@]}"
  expect_lines
  ;;
no_display)
  if [[ -e /dev/dri ]]; then echo "a DRM device lets SDL show a console window without X11 or Wayland"; exit 77; fi
  printf '1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n' >savedata.dat
  mkdir -m 700 runtime  # a login session has one; without it libwayland adds a line of its own
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" "$game" 2>run.err || status=$?
  [[ $status == 255 ]] || fail "exit status $status, not 255"
  expect_lines "vandrel: no display (set DISPLAY or WAYLAND_DISPLAY)"
  [[ $(cat savedata.dat) == $'1\n2\n3\n4\n5\n6\n7\n8\n9\n10' ]] || fail "savedata.dat was touched"
  [[ ! -e last_replay.txt ]] || fail "a replay was written for a game that never started"
  ;;
closed_stderr)
  # Standard error closed: the display connection must not take its number and receive the
  # game's messages (here: no sound folder) as if they were requests.
  need_display
  play bash -c 'exec "$@" 2>&-' closed
  ;;
few_descriptors)
  need_display
  status=0
  bash -c 'ulimit -n 8; exec "$@"' limit "$game" --frames 5 2>run.err || status=$?
  [[ $status == 255 ]] || fail "exit status $status, not 255"
  [[ $(cat run.err) == "vandrel: too few file descriptors: "*" more can be opened, the game needs 16 (ulimit -n)" ]] ||
    fail "the limit should be told, not a missing display"
  ;;
signals)
  # HUP (the terminal closed) and QUIT end the window game as closing the window does.
  need_display
  for sig in HUP QUIT TERM; do
    rm -f last_replay.txt
    python3 - "$game" "$sig" <<'PY' 2>run.err || fail "SIG$sig: the game did not end as asked"
import signal, subprocess, sys
game, name = sys.argv[1:]
with open("play.keys", "w") as f:
    f.write("0\n5 Z\n6\n")
proc = subprocess.Popen([game, "--input", "play.keys", "--trace", "-"], stdout=subprocess.PIPE)
for line in proc.stdout:
    if int(line.split()[0]) >= 60:
        break
number = getattr(signal, "SIG" + name)
proc.send_signal(number)
proc.stdout.read()
status = proc.wait()
sys.exit(0 if status == 128 + number else f"status {status}")
PY
    [[ -e last_replay.txt ]] || fail "SIG$sig: no replay"
    grep -q '^# end [0-9]' last_replay.txt || fail "SIG$sig: the replay has no end"
  done
  ;;
display_lost)
  # The display dies under the game: its own line, and the replay and records are saved.
  command -v Xvfb >/dev/null || { echo "no Xvfb"; exit 77; }
  exec 5< <(Xvfb -displayfd 1 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
  read -r _ xpid <&5
  read -r display <&5
  printf '0\n5 Z\n6\n' >play.keys
  status=0
  DISPLAY=:$display timeout 60 "$game" --input play.keys --trace run.trace 2>run.err &
  game_pid=$!
  for _ in $(seq 100); do [[ -s run.trace ]] && break; sleep 0.1; done
  sleep 0.5
  kill "$xpid"
  wait "$game_pid" || status=$?
  [[ $status == 1 ]] || fail "exit status $status, not 1"
  expect_lines "vandrel: no sound folder here: playing without its sounds" \
    "vandrel: the connection to the display was lost; the game ends"
  grep -q '^# end [0-9]' last_replay.txt || fail "no replay"
  [[ $(cat savedata.dat) == $'0\n0\n0\n0\n0\n0\n0\n0\n0\n0' ]] || fail "savedata.dat was not written"
  ;;
*)
  echo "unknown case $case"; exit 2
  ;;
esac
echo "$case: ok"
