#!/usr/bin/env bash
# The file promises of the Windows build, under Wine: the cases of tests/save_faults.sh and
# tests/file_faults.sh that mean the same on Windows. The game never loses a record, never
# replaces a file that is not its own, never waits on a pipe, says what is wrong in one line, and
# leaves no temporary file. Each case plays the headless game with --data-dir on a folder of its
# own (Wine shows it as Z:\...). On Windows the directory lock is a lock file, vandrel.lock,
# which stays in the folder.
# Usage: file_promises.sh GAME.exe CASE   (CASE: one of the names in the case statement; 77 is a skip)
set -euo pipefail
exe=$1 case=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
wine=$here/tests/windows/wine.sh
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
mkdir "$work/play"
cd "$work/play"
game=("$wine" "$exe")
printf '#!/bin/sh\nexec %q %q "$@"\n' "$wine" "$exe" >"$work/game"
chmod +x "$work/game"
# Stages 0, 1 and 2, each run ending with a score above 0: three records.
python3 "$here/tools/bot_keys.py" --stages 0,1,2 --seed 4 --game "$work/game" >"$work/bot.keys"
bot=(--headless --seed 4 --input "$work/bot.keys" --data-dir .)
ten=$'1\n2\n3\n4\n5\n6\n7\n8\n9\n10'
# Windows names the folder as Wine shows it to the game.
folder='Z:'$(echo "$work/play" | tr / '\\')

fail() { echo "$case: $*"; echo "--- stderr:"; cat "$work/err.txt" 2>/dev/null; exit 1; }

# Runs the game with a time limit; status in $status, stderr in err.txt.
run() {
  status=0
  timeout -k 5 120 "$@" 2>"$work/err.txt" || status=$?
  [[ $status != 124 ]] || fail "the game hung"
}
said() {  # the lines on stderr must be exactly these
  local expected
  expected=$(printf '%s\n' "$@")
  [[ $(tr -d '\r' <"$work/err.txt") == "$expected" ]] || { echo "expected:"; echo "$expected"; fail "other lines on stderr"; }
}
records_line() { grep '^high_scores ' "$work/err.txt" || true; }
only_files() {
  [[ $(ls -A | tr '\n' ' ') == "$* " ]] || fail "files left: $(ls -A | tr '\n' ' ')"
}
three_records='^high_scores [1-9][0-9]{2,} [1-9][0-9]{2,} [1-9][0-9]{2,} 4 5 6 7 8 9 10$'
three_from_nothing='^high_scores [1-9][0-9]{2,} [1-9][0-9]{2,} [1-9][0-9]{2,} 0 0 0 0 0 0 0$'

case $case in
damaged_kept)
  # A file the game did not write whole is kept as savedata.dat.bak before it is replaced.
  printf '7\nseven\n' >savedata.dat
  run "${game[@]}" "${bot[@]}"
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(head -1 "$work/err.txt" | tr -d '\r') == "vandrel: $folder\\savedata.dat holds only 1 readable scores of 10; it will be kept as $folder\\savedata.dat.bak" ]] ||
    fail "the backup should be told first"
  [[ $(cat savedata.dat.bak) == $'7\nseven' ]] || fail "the damaged file was not kept"
  records_line | grep -Eq "$three_from_nothing" || fail "records"
  [[ $(cat savedata.dat) == "$(records_line | cut -d' ' -f2- | tr ' ' '\n')" ]] || fail "the records were not saved"
  only_files last_replay.txt replays savedata.dat savedata.dat.bak vandrel.lock
  ;;
backups)
  # An older backup is never replaced: the next one takes the next free name.
  printf 'old backup\n' >savedata.dat.bak
  printf '7\nseven\n' >savedata.dat
  run "${game[@]}" "${bot[@]}"
  [[ $(head -1 "$work/err.txt" | tr -d '\r') == *"it will be kept as $folder\\savedata.dat.bak.1" ]] || fail "the backup's name"
  [[ $(cat savedata.dat.bak) == "old backup" ]] || fail "the older backup was replaced"
  [[ $(cat savedata.dat.bak.1) == $'7\nseven' ]] || fail "the damaged file was not kept"
  ;;
big_file)
  # A damaged file over a mebibyte is kept whole as the backup.
  { printf '7\n8\n'; head -c 3000000 /dev/zero | tr '\0' 'x'; } >savedata.dat
  cp savedata.dat "$work/original"
  run "${game[@]}" "${bot[@]}"
  [[ $status == 0 ]] || fail "exit status $status"
  cmp -s savedata.dat.bak "$work/original" || fail "the backup is not the whole file ($(stat -c %s savedata.dat.bak) bytes)"
  records_line | grep -Eq "$three_from_nothing" || fail "records"
  ;;
read_only_dir)
  # A folder the player may not write to: said once, the records kept in memory, the old file whole.
  # Root writes into any folder: then the game plays as nobody, in a Wine prefix of its own
  # (made once, kept in the cache beside the tests' own).
  as_player=()
  if [[ $(id -u) == 0 ]]; then
    prefix=$(dirname "$("$wine" --prefix)")/wine-65534
    mkdir -p "$prefix" "$work/home"
    chown nobody "$prefix" "$work/home"
    cp "$exe" "$(dirname "$exe")"/*.dll "$work/home/" 2>/dev/null || cp "$exe" "$work/home/"
    game=("$wine" "$work/home/$(basename "$exe")")
    as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/home" USER=nobody WINEPREFIX="$prefix")
    "${as_player[@]}" true 2>/dev/null || { echo "cannot play as another account than root here"; exit 77; }
  fi
  printf '%s\n' "$ten" >savedata.dat
  chmod -R a+rX "$work"
  chmod a-w .
  run "${as_player[@]}" "${game[@]}" "${bot[@]}"
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(grep -c "^vandrel: cannot save $(printf '%s' "$folder" | sed 's/\\/\\\\/g')\\\\savedata.dat (Permission denied); the best scores are kept in memory only" \
    "$work/err.txt") == 1 ]] || fail "the failed saves should be told once"
  records_line | grep -Eq "$three_records" || fail "the records should be kept in memory"
  [[ $(cat savedata.dat) == "$ten" ]] || fail "the old file changed"
  only_files savedata.dat
  ;;
read_only_file)
  # A savedata.dat the player marked read-only is not replaced (Windows keeps the mark's promise).
  printf '%s\n' "$ten" >savedata.dat
  chmod a-w savedata.dat
  run "${game[@]}" "${bot[@]}"
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(grep -c '^vandrel: cannot save .*savedata.dat (Permission denied); the best scores are kept in memory only' \
    "$work/err.txt") == 1 ]] || fail "the failed saves should be told once"
  records_line | grep -Eq "$three_records" || fail "the records should be kept in memory"
  [[ $(cat savedata.dat) == "$ten" ]] || fail "the old file changed"
  only_files last_replay.txt replays savedata.dat vandrel.lock
  ;;
two_copies)
  # Two copies at once, in one folder: each takes its records under the lock (LockFileEx on
  # vandrel.lock) and merges the other's; a third, idle in the menu from before their records to
  # after them, undoes nothing when it ends.
  printf '%s\n' "$ten" >savedata.dat
  python3 "$here/tools/bot_keys.py" --stages 3,4,5 --seed 5 --game "$work/game" >"$work/other.keys"
  ( "${game[@]}" --headless --seed 1 --frames 40000 --data-dir . --trace - 2>"$work/idle.err" |
      { while [[ ! -e "$work/done" ]]; do sleep 0.05; done; cat >/dev/null; } ) &
  idle=$!
  sleep 2  # the idle copy has read the file and blocks on its full trace pipe
  "${game[@]}" --headless --seed 5 --input "$work/other.keys" --data-dir . 2>"$work/other.err" &
  other=$!
  run "${game[@]}" "${bot[@]}"
  wait $other || fail "the other copy failed"
  touch "$work/done"
  wait $idle
  mine=$(records_line | cut -d' ' -f2-4)
  theirs=$(grep '^high_scores ' "$work/other.err" | cut -d' ' -f5-7)
  [[ $mine =~ ^[1-9][0-9]{2,}\ [1-9][0-9]{2,}\ [1-9][0-9]{2,}$ ]] || fail "no records of stages 0-2: $mine"
  [[ $theirs =~ ^[1-9][0-9]{2,}\ [1-9][0-9]{2,}\ [1-9][0-9]{2,}$ ]] || fail "no records of stages 3-5: $theirs"
  expected=$(echo "$mine $theirs 7 8 9 10" | tr ' ' '\n')
  [[ $(cat savedata.dat) == "$expected" ]] || fail "a copy undid another's records: $(tr '\n' ' ' <savedata.dat)"
  ;;
not_regular)
  # A pipe or a folder in the file's place: said in one line, never waited on, never replaced.
  mkfifo savedata.dat
  run "${game[@]}" "${bot[@]}"
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(head -1 "$work/err.txt" | tr -d '\r') == "vandrel: cannot read $folder\\savedata.dat: it is a pipe, not a regular file; records will not be saved over it" ]] ||
    fail "the pipe should be told"
  [[ -p savedata.dat ]] || fail "the pipe was replaced"
  rm savedata.dat
  mkdir savedata.dat
  run "${game[@]}" --headless --frames 5 --data-dir .
  said "vandrel: cannot read $folder\\savedata.dat: it is a directory; records will not be saved over it" \
    "high_scores 0 0 0 0 0 0 0 0 0 0"
  ;;
script_limits)
  # Key scripts are read in bounded memory; anything too large is one line and status 2.
  python3 -c "import sys; sys.stdout.write('0' + ' Z' * 20000000)" >long.keys
  run "${game[@]}" --headless --input long.keys
  [[ $status == 2 ]] || fail "exit status $status for a line of 40 MB"
  said "vandrel: long.keys: line 1 is longer than 4096 bytes"
  truncate -s 100M huge.keys
  run "${game[@]}" --headless --input huge.keys
  [[ $status == 2 ]] || fail "exit status $status for a file of 100 MB"
  said "vandrel: huge.keys is too large (over 67108864 bytes)"
  run "${game[@]}" --headless --input .
  [[ $status == 2 ]] || fail "exit status $status for a directory"
  said "vandrel: . is a directory, not a file"
  # Line ends as Windows editors write them are the same script.
  sed 's/$/\r/' "$work/bot.keys" >crlf.keys
  run "${game[@]}" --headless --seed 4 --input crlf.keys --frames 3000 --trace crlf.trace
  run "${game[@]}" --headless --seed 4 --input "$work/bot.keys" --frames 3000 --trace lf.trace
  cmp -s crlf.trace lf.trace || fail "a script with CR LF line ends plays otherwise"
  ;;
trace_to_stdout)
  # A trace on standard output is the same bytes as one in a file: no CR before the line ends.
  run "${game[@]}" --headless --seed 4 --input "$work/bot.keys" --frames 2000 --trace file.trace
  "${game[@]}" --headless --seed 4 --input "$work/bot.keys" --frames 2000 --trace - >stdout.trace 2>"$work/err.txt"
  cmp -s file.trace stdout.trace || fail "the two traces differ"
  [[ $(wc -l <file.trace) == 2000 ]] || fail "the trace has $(wc -l <file.trace) lines"
  ! grep -q $'\r' file.trace || fail "CR in the trace"
  ;;
closed_streams)
  # Standard error closed: no message lands in the trace. Standard output closed: a trace sent
  # there is said lost, status 1.
  status=0
  timeout 60 "${game[@]}" --headless --frames 50 --trace run.trace 2>&- || status=$?
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(wc -l <run.trace) == 50 ]] || fail "the trace has $(wc -l <run.trace) lines"
  [[ $(awk 'NF != 18' run.trace | wc -l) == 0 ]] || fail "foreign lines in the trace: $(awk 'NF != 18' run.trace)"
  run "${game[@]}" --headless --frames 50 --trace - >&-
  [[ $status == 1 ]] || fail "exit status $status for a closed standard output"
  grep -q '^vandrel: cannot write the trace to standard output: Bad file descriptor' "$work/err.txt" ||
    fail "the closed standard output should be told"
  ;;
*)
  echo "unknown case $case"; exit 2
  ;;
esac
echo "$case: ok"
