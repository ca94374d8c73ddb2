#!/usr/bin/env bash
# Where the Windows build keeps the player's files, under Wine: the unpacked zip in
# %LOCALAPPDATA%\Vandrel (scores, replays; settings go to %APPDATA%\Vandrel, see window_test.sh),
# a copy beside a portable.txt beside itself, --data-dir made absolute against the working
# folder, %VANDREL_DATA_DIR% only when absolute; and names that are not ASCII, which the game
# keeps as UTF-8 and hands Windows as UTF-16.
# Usage: places.sh GAME.exe
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
wine=$here/tests/windows/wine.sh
# Wine reads the Unix names of files and arguments in the locale's encoding: UTF-8 here.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
# Wine's own %LOCALAPPDATA% and %APPDATA% for this account, inside the prefix.
users=$("$wine" --prefix)/drive_c/users/$(id -un)/AppData
local_data=$users/Local/Vandrel
roaming=$users/Roaming/Vandrel
trap 'rm -rf "$work" "$local_data" "$roaming"' EXIT
rm -rf "$local_data" "$roaming"

fail() { echo "places: $*"; echo "--- stderr:"; cat "$work/err.txt" 2>/dev/null; exit 1; }
# A copy of the game in folder, as the zip unpacks it.
unpack() {
  mkdir -p "$1"
  cp "$exe" "$1/"
  cp "$(dirname "$exe")"/*.dll "$1/" 2>/dev/null || true
}
run() {  # run FOLDER ARGS...: the game of FOLDER, from the working folder
  local folder=$1
  shift
  status=0
  timeout -k 5 120 "$wine" "$folder/$(basename "$exe")" "$@" 2>"$work/err.txt" || status=$?
}
# The bot plays the first stage: a run, and a record when it ends.
printf '#!/bin/sh\nexec %q %q "$@"\n' "$wine" "$exe" >"$work/game"
chmod +x "$work/game"
python3 "$here/tools/bot_keys.py" --stages 0 --seed 4 --game "$work/game" >"$work/play.keys"

cd "$work"
# The unpacked zip: scores and the session's replay in %LOCALAPPDATA%\Vandrel, nothing beside it.
unpack "$work/zip"
run "$work/zip" --headless --seed 4 --input play.keys
[[ $status == 0 ]] || fail "exit status $status"
[[ -s $local_data/savedata.dat && -s $local_data/last_replay.txt ]] ||
  fail "no savedata.dat and last_replay.txt in %LOCALAPPDATA%\\Vandrel: $(ls -A "$local_data" 2>&1)"
[[ $(ls -A "$work/zip" | grep -cv '\.dll$') == 1 ]] || fail "files beside the game: $(ls -A "$work/zip")"
echo "ok: the unpacked zip keeps scores and replays in %LOCALAPPDATA%\\Vandrel"
rm -rf "$local_data"

# A portable copy, in a folder whose name is not ASCII: everything beside the game.
portable="$work/Spiele für Jürgen/Vandrel"
unpack "$portable"
touch "$portable/portable.txt"
cp play.keys "$work/tästen.keys"
run "$portable" --headless --seed 4 --input tästen.keys
[[ $status == 0 ]] || fail "exit status $status"
[[ -s $portable/savedata.dat && -s $portable/last_replay.txt ]] || fail "the portable copy kept nothing beside itself: $(ls -A "$portable")"
[[ ! -e $local_data ]] || fail "the portable copy wrote to %LOCALAPPDATA%"
# A damaged file there: its backup and the line that names it, in UTF-8.
printf 'seven\n' >"$portable/savedata.dat"
run "$portable" --headless --seed 4 --input tästen.keys
grep -q "^vandrel: Z:.*\\\\Spiele für Jürgen\\\\Vandrel\\\\savedata.dat holds only 0 readable scores of 10; it will be kept as .*savedata.dat.bak" "$work/err.txt" ||
  fail "the backup's line"
[[ $(cat "$portable/savedata.dat.bak") == seven ]] || fail "no backup"
echo "ok: a portable copy keeps its files beside itself, in a folder named in UTF-8"

# --data-dir, relative to the working folder, with a name that is not ASCII either.
mkdir "$work/here"
cd "$work/here"
run "$work/zip" --headless --seed 4 --input ../play.keys --data-dir "Données"
[[ $status == 0 ]] || fail "exit status $status"
[[ -s $work/here/Données/savedata.dat ]] || fail "--data-dir: no savedata.dat in Données"
[[ ! -e $local_data ]] || fail "--data-dir: the game wrote to %LOCALAPPDATA%"
echo "ok: --data-dir is made absolute against the working folder"
# Its kept runs are listed and pruned there as anywhere: 100 runs that are not records are kept.
run "$work/zip" --headless --seed 4 --input ../play.keys --data-dir "Données"
runs=(Données/replays/*_stage0_score*[0-9].vreplay)
[[ ${#runs[@]} == 1 && -e ${runs[0]} ]] || fail "no run without a record kept: $(ls Données/replays)"
for n in $(seq -w 0 99); do cp "${runs[0]}" "Données/replays/20200101-000000-0${n}_stage0_score1.vreplay"; done
run "$work/zip" --headless --seed 4 --input ../play.keys --data-dir "Données"
left=$(ls Données/replays | grep -vc '_record')
[[ $left == 100 && ! -e Données/replays/20200101-000000-000_stage0_score1.vreplay &&
   ! -e Données/replays/20200101-000000-001_stage0_score1.vreplay ]] ||
  fail "pruning in Données: $left runs left, $(ls Données/replays | head -3 | tr '\n' ' ')"
echo "ok: runs kept in that folder are listed and the oldest pruned"

# %VANDREL_DATA_DIR%: absolute, or refused.
VANDREL_DATA_DIR='Z:'$(echo "$work/env" | tr / '\\') run "$work/zip" --headless --seed 4 --input ../play.keys
[[ $status == 0 && -s $work/env/savedata.dat ]] || fail "VANDREL_DATA_DIR: status $status, $(ls -A "$work/env" 2>&1)"
VANDREL_DATA_DIR=saves run "$work/zip" --headless --frames 5
[[ $status == 2 ]] || fail "a relative VANDREL_DATA_DIR: status $status"
[[ $(tr -d '\r' <"$work/err.txt") == "vandrel: VANDREL_DATA_DIR must be an absolute path" ]] || fail "a relative VANDREL_DATA_DIR"
echo "ok: VANDREL_DATA_DIR holds everything when absolute, and is refused when not"
