#!/usr/bin/env bash
# The Wine prefix the Windows tests share, made (or brought up to date) before them, and its
# server kept running between them: a fresh prefix takes some 6 s (over 20 on a busy machine),
# and without a kept server every program would start it and Wine's services anew (some 5 s).
# Says how long it took and whether the prefix was new.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
start=$(date +%s%N)
prefix=$("$here/wine.sh" --prefix)
state=kept
[ -d "$prefix/drive_c/windows" ] || state=new
# The server kept for a minute after its last program: the tests start many, one after another.
# Wine's own processes (the server, services, the desktop) outlive the program that starts them:
# they get no descriptor of the caller's, or CTest would wait for them to close its pipes.
"$here/wine.sh" --server -k </dev/null >/dev/null 2>&1 || true
"$here/wine.sh" --server -p 60 </dev/null >/dev/null 2>&1 || true
"$here/wine.sh" wineboot --init </dev/null >/dev/null 2>&1
ms=$((($(date +%s%N) - start) / 1000000))
echo "wine prefix $prefix ($state) ready in $((ms / 1000)).$((ms % 1000 / 100)) s"
