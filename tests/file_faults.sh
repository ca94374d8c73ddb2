#!/usr/bin/env bash
# Files and descriptors a careless or hostile user leaves the headless game: it never loses a
# record, never hangs, never writes a message where it does not belong, and says what is wrong.
# Usage: file_faults.sh GAME CASE   (CASE: one of the names in the case statement; 77 is a skip)
set -euo pipefail
game=$1 case=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
mkdir "$work/play"
cd "$work/play"
# Stages 0, 1 and 2, each run ending with a score above 0: three records.
python3 "$here/tools/bot_keys.py" --stages 0,1,2 --seed 4 >"$work/bot.keys"
bot=(--headless --seed 4 --input "$work/bot.keys")
ten=$'1\n2\n3\n4\n5\n6\n7\n8\n9\n10'

fail() { echo "$case: $*"; echo "--- stderr:"; cat "$work/err.txt" 2>/dev/null; exit 1; }

# Runs the game with a time limit; status in $status, stderr in err.txt.
run() {
  status=0
  timeout -k 5 60 "$@" 2>"$work/err.txt" || status=$?
  [[ $status != 124 ]] || fail "the game hung"
}

said() {  # the lines on stderr must be exactly these
  local expected
  expected=$(printf '%s\n' "$@")
  [[ $(cat "$work/err.txt") == "$expected" ]] || { echo "expected:"; echo "$expected"; fail "other lines on stderr"; }
}

records_line() { grep '^high_scores ' "$work/err.txt" || true; }
# From the file of ten above, the records of the first three stages.
three_records='^high_scores [1-9][0-9]{2,} [1-9][0-9]{2,} [1-9][0-9]{2,} 4 5 6 7 8 9 10$'
three_from_nothing='^high_scores [1-9][0-9]{2,} [1-9][0-9]{2,} [1-9][0-9]{2,} 0 0 0 0 0 0 0$'

case $case in
unreadable)
  # A file that exists but cannot be read is never written over, however many records are taken.
  printf '%s\n' "$ten" >savedata.dat
  chmod 000 savedata.dat
  as=()
  if [[ $(id -u) == 0 ]]; then  # root reads any file: play as nobody
    chown -R nobody "$work"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as[@]}" true 2>/dev/null || { echo "cannot drop root here"; exit 77; }
  fi
  run "${as[@]}" "$game" "${bot[@]}"
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(head -1 "$work/err.txt") == "vandrel: cannot read savedata.dat: Permission denied; records will not be saved over it" ]] ||
    fail "the unreadable file should be told first"
  [[ $(grep -c '^vandrel:' "$work/err.txt") == 1 ]] || fail "said more than once"
  records_line | grep -Eq "$three_from_nothing" || fail "the records should be kept in memory"
  chmod 600 savedata.dat
  [[ $(cat savedata.dat) == "$ten" ]] || fail "the unreadable file was written over"
  [[ $(ls -A | tr '\n' ' ') == "last_replay.txt savedata.dat " ]] || fail "files left: $(ls -A)"
  ;;
two_copies)
  # A copy idle in the menu from before another copy's records to after them: it undoes nothing.
  printf '%s\n' "$ten" >savedata.dat
  ( "$game" --headless --seed 1 --frames 4000 --trace - 2>"$work/idle.err" |
      { while [[ ! -e "$work/b.done" ]]; do sleep 0.05; done; cat >/dev/null; } ) &
  idle=$!
  sleep 0.5  # the idle copy has read the file and blocks on its full trace pipe
  run "$game" "${bot[@]}"
  touch "$work/b.done"
  wait $idle
  records_line | grep -Eq "$three_records" || fail "the records should be taken"
  expected=$(records_line | cut -d' ' -f2- | tr ' ' '\n')
  [[ $(cat savedata.dat) == "$expected" ]] || fail "the idle copy undid the records: $(cat savedata.dat | tr '\n' ' ')"
  ;;
size_limit)
  # A file-size limit: every save fails, and so does the replay; nothing is killed or left behind.
  printf '%s\n' "$ten" >savedata.dat
  # stderr goes through a pipe: the limit would stop it reaching a file.
  printf 'ulimit -f 0\nexec "$@"\n' >"$work/limit.sh"
  status=0
  bash -c 'set -o pipefail; bash "$@" 2>&1 >/dev/null | cat >'"$work/err.txt" outer "$work/limit.sh" "$game" \
    "${bot[@]}" || status=$?
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(grep -c '^vandrel: cannot save savedata.dat (File too large); the best scores are kept in memory only$' \
    "$work/err.txt") == 1 ]] || fail "the failed saves should be told once"
  grep -q '^vandrel: cannot write last_replay.txt: File too large$' "$work/err.txt" || fail "the replay's failure"
  records_line | grep -Eq "$three_records" || fail "the records should be kept in memory"
  [[ $(cat savedata.dat) == "$ten" ]] || fail "the old file changed"
  [[ $(ls -A) == savedata.dat ]] || fail "files left: $(ls -A)"
  ;;
big_file)
  # A damaged file over a mebibyte is kept whole as the backup.
  { printf '7\n8\n'; head -c 3000000 /dev/zero | tr '\0' 'x'; } >savedata.dat
  cp savedata.dat "$work/original"
  run "$game" "${bot[@]}"
  [[ $status == 0 ]] || fail "exit status $status"
  cmp -s savedata.dat.bak "$work/original" || fail "the backup is not the whole file ($(stat -c %s savedata.dat.bak) bytes)"
  records_line | grep -Eq "$three_from_nothing" || fail "records"
  ;;
backups)
  # An older backup is never replaced: the next one takes the next free name.
  printf 'old backup\n' >savedata.dat.bak
  printf '7\nseven\n' >savedata.dat
  run "$game" "${bot[@]}"
  [[ $(head -1 "$work/err.txt") == "vandrel: savedata.dat holds only 1 readable scores of 10; it will be kept as savedata.dat.bak.1" ]] ||
    fail "the backup's name"
  [[ $(cat savedata.dat.bak) == "old backup" ]] || fail "the older backup was replaced"
  [[ $(cat savedata.dat.bak.1) == $'7\nseven' ]] || fail "the damaged file was not kept"
  ;;
symlink)
  # A linked file is written where the link leads, and keeps its permissions.
  mkdir real
  printf '%s\n' "$ten" >real/scores
  chmod 600 real/scores
  ln -s real/scores savedata.dat
  run "$game" "${bot[@]}"
  [[ -L savedata.dat ]] || fail "the link became a plain file"
  [[ $(stat -c %a real/scores) == 600 ]] || fail "mode $(stat -c %a real/scores), not 600"
  expected=$(records_line | cut -d' ' -f2- | tr ' ' '\n')
  [[ $(cat real/scores) == "$expected" ]] || fail "the records did not reach the link's target"
  [[ $(ls -A real) == scores ]] || fail "files left beside the target: $(ls -A real)"
  ;;
not_regular)
  # A FIFO or a directory in the file's place: said in one line, never waited on, never replaced.
  mkfifo savedata.dat
  run "$game" "${bot[@]}"
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(head -1 "$work/err.txt") == "vandrel: cannot read savedata.dat: it is a pipe, not a regular file; records will not be saved over it" ]] ||
    fail "the FIFO should be told"
  [[ -p savedata.dat ]] || fail "the FIFO was replaced"
  rm savedata.dat
  mkdir savedata.dat
  run "$game" --headless --frames 5
  said "vandrel: cannot read savedata.dat: it is a directory; records will not be saved over it" \
    "high_scores 0 0 0 0 0 0 0 0 0 0"
  ;;
closed_stderr)
  # With standard error closed, no message may land in the trace file that takes its number.
  status=0
  timeout 60 "$game" --headless --frames 50 --trace run.trace 2>&- || status=$?
  [[ $status == 0 ]] || fail "exit status $status"
  [[ $(wc -l <run.trace) == 50 ]] || fail "the trace has $(wc -l <run.trace) lines"
  [[ $(awk 'NF != 18' run.trace | wc -l) == 0 ]] || fail "foreign lines in the trace: $(awk 'NF != 18' run.trace)"
  ;;
trace_errors)
  # A trace that cannot be written is an error, not a silent success.
  run "$game" --headless --frames 50 --trace /dev/full
  [[ $status == 1 ]] || fail "exit status $status for a full disk"
  said "high_scores 0 0 0 0 0 0 0 0 0 0" "vandrel: cannot write the trace to /dev/full: No space left on device"
  run "$game" --headless --frames 50 --trace - >&-
  [[ $status == 1 ]] || fail "exit status $status for a closed standard output"
  grep -q '^vandrel: cannot write the trace to standard output: Bad file descriptor$' "$work/err.txt" ||
    fail "the closed standard output should be told"
  ;;
signals)
  # Asked to stop by a signal, the game ends as if its window were closed: records and replay kept.
  for sig in TERM INT HUP QUIT; do
    rm -f last_replay.txt
    status=0
    python3 - "$game" "$sig" "$work/bot.keys" <<'PY' || status=$?
import signal, subprocess, sys
game, name, keys = sys.argv[1:]
proc = subprocess.Popen([game, "--headless", "--seed", "4", "--input", keys, "--trace", "-"],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
for line in proc.stdout:
    if int(line.split()[0]) >= 500:
        break
proc.send_signal(getattr(signal, "SIG" + name))
proc.stdout.read()
sys.exit(0 if proc.wait() == 128 + getattr(signal, "SIG" + name) else 1)
PY
    [[ $status == 0 ]] || fail "SIG$sig: the game did not end as asked"
    [[ -e last_replay.txt ]] || fail "SIG$sig: no replay"
    run "$game" --headless --replay last_replay.txt
    [[ $status == 0 ]] || fail "SIG$sig: the replay does not play back (status $status)"
  done
  ;;
script_limits)
  # Scripts and replays are read in bounded memory; anything too large is one line and status 2.
  python3 -c "import sys; sys.stdout.write('0' + ' Z' * 20000000)" >long.keys
  limit=400000
  [[ -z ${VANDREL_NO_MEMORY_LIMIT:-} ]] || limit=unlimited
  run bash -c 'ulimit -v "$0"; exec "$@"' "$limit" "$game" --headless --input long.keys
  [[ $status == 2 ]] || fail "exit status $status for a line of 40 MB"
  said "vandrel: long.keys: line 1 is longer than 4096 bytes"
  truncate -s 100M huge.keys
  run "$game" --headless --input huge.keys
  [[ $status == 2 ]] || fail "exit status $status for a file of 100 MB"
  said "vandrel: huge.keys is too large (over 67108864 bytes)"
  run "$game" --headless --input .
  [[ $status == 2 ]] || fail "exit status $status for a directory"
  said "vandrel: . is a directory, not a file"
  ;;
few_descriptors)
  run bash -c 'ulimit -n 8; exec "$@"' limit "$game" --headless --frames 5
  [[ $status == 255 ]] || fail "exit status $status"
  [[ $(cat "$work/err.txt") == "vandrel: too few file descriptors: "*" (ulimit -n)" ]] || fail "not said"
  ;;
*)
  echo "unknown case $case"; exit 2
  ;;
esac
echo "$case: ok"
