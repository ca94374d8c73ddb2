#!/usr/bin/env bash
# Saving fails again and again while the bot takes records: the game plays on, says so once,
# keeps the records in memory and leaves the old file (and no temporary file) behind.
# Usage: save_faults.sh GAME CASE   (CASE: full_disk damaged_full_disk read_only_dir; 77 is a skip)
set -euo pipefail
game=$1 case=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir "$work/play"
cd "$work/play"
# Three stages, each run ending with a score above 0: three records, three failed saves, then the
# save at exit.
python3 "$here/tools/bot_keys.py" --game "$game" --stages 0,1,2 --seed 4 >"$work/bot.keys"

fail() { echo "$case: $*"; echo "--- stderr:"; cat "$work/err.txt"; exit 1; }

# stderr goes through a pipe: a file-size limit of 0 would stop it reaching a file.
run() {
  bash -c 'set -o pipefail; "$@" 2>&1 >/dev/null | cat >'"$work/err.txt" run "$@" || fail "exit status $?"
}

records() {
  grep -q '^high_scores [1-9][0-9]* [1-9][0-9]* [1-9][0-9]* 0 0 0 0 0 0 0$' "$work/err.txt" ||
    fail "the records should be kept in memory"
}

only_files() {
  [[ $(ls -A | tr '\n' ' ') == "$* " ]] || fail "files left: $(ls -A | tr '\n' ' ')"
}

full_disk=(bash -c 'trap "" XFSZ; ulimit -f 0; exec "$@"' limit "$game" --headless --seed 4 --input "$work/bot.keys")
zeros=$'0\n0\n0\n0\n0\n0\n0\n0\n0\n0'

case $case in
full_disk)
  printf '%s\n' "$zeros" >savedata.dat
  run "${full_disk[@]}"
  [[ $(grep -c '^vandrel: cannot save savedata.dat (File too large); the best scores are kept in memory only$' \
    "$work/err.txt") == 1 ]] || fail "the failed saves should be told once"
  records
  [[ $(cat savedata.dat) == "$zeros" ]] || fail "the old file changed"
  only_files savedata.dat
  ;;
damaged_full_disk)
  printf '7\nseven\n' >savedata.dat
  run "${full_disk[@]}"
  [[ $(grep -c '^vandrel: cannot save savedata.dat (File too large)' "$work/err.txt") == 1 ]] ||
    fail "the failed saves should be told once"
  records
  # The backup is a second name for the damaged file (it takes no space); the file stays as it was.
  [[ $(cat savedata.dat) == $'7\nseven' ]] || fail "the damaged file was overwritten"
  [[ $(cat savedata.dat.bak) == $'7\nseven' ]] || fail "the backup is not the damaged file"
  only_files savedata.dat savedata.dat.bak
  ;;
read_only_dir)
  if [[ $(id -u) == 0 ]]; then echo "root writes into read-only directories"; exit 77; fi
  printf '%s\n' "$zeros" >savedata.dat
  chmod a-w .
  run "$game" --headless --seed 4 --input "$work/bot.keys"
  [[ $(grep -c '^vandrel: cannot save savedata.dat (Permission denied); the best scores are kept in memory only$' \
    "$work/err.txt") == 1 ]] || fail "the failed saves should be told once"
  records
  [[ $(cat savedata.dat) == "$zeros" ]] || fail "the old file changed"
  only_files savedata.dat
  ;;
*)
  echo "unknown case $case"; exit 2
  ;;
esac
echo "$case: ok"
