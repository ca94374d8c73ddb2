#!/usr/bin/env bash
# Replays cross between the systems: one recorded by the Linux game verifies under Wine, and one
# recorded by the Windows game verifies on Linux; the session's last_replay.txt and the runs kept
# in replays/ alike. Both games record the same keys with the same seed: their replays hold the
# same checks.
# Usage: replays_across.sh LINUX_GAME WINE_GAME
set -euo pipefail
linux=$1 wine=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$here/tools/bot_keys.py" --stages 1,2 --seed 7 --game "$linux" >bot.keys
"$linux" --headless --seed 11 --input bot.keys --data-dir linux 2>/dev/null
"$wine" --headless --seed 11 --input bot.keys --data-dir windows 2>/dev/null
fail=0
verify() {  # verify WHO GAME REPLAY
  local out
  if out=$("$2" --headless --replay "$3" 2>&1); then
    echo "ok: $3 verifies on $1: ${out//$'\r'/}"
  else
    echo "FAIL: $3 does not verify on $1: $out"
    fail=1
  fi
}
for made in linux windows; do
  runs=("$made"/replays/*.vreplay)
  [[ ${#runs[@]} == 2 && -e ${runs[0]} ]] || { echo "FAIL: $made kept ${#runs[@]} runs"; fail=1; }
  for replay in "$made/last_replay.txt" "${runs[@]}"; do
    verify linux "$linux" "$replay"
    verify windows "$wine" "$replay"
  done
done
cmp -s linux/last_replay.txt windows/last_replay.txt && echo "ok: the two sessions' replays are the same bytes" ||
  echo "(the two sessions' replays differ in their text, e.g. the time they were made)"
exit $fail
