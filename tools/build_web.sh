#!/usr/bin/env bash
# Builds the game for a web page into the folder OUT (index.html, vandrel.js, vandrel.wasm,
# sound/), ready for any static web server, e.g. `python3 -m http.server -d OUT`.
# Also leaves the wasm headless runner and its trace tests in build-wasm/.
# Usage: tools/build_web.sh OUT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/build_web.sh OUT" >&2; exit 2; }
out=$1
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VANDREL_JOBS:-2}
# Debian's emscripten runs its JavaScript tools with whichever node is first on the PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The glyph masks come from the window's own font code, run natively.
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$jobs" --target bake_font
mkdir -p "$here/build-wasm"
"$here/build/bake_font" "$here/build-wasm/baked_font.cpp.new"
if ! cmp -s "$here/build-wasm/baked_font.cpp.new" "$here/build-wasm/baked_font.cpp"; then
  mv "$here/build-wasm/baked_font.cpp.new" "$here/build-wasm/baked_font.cpp"
else
  rm "$here/build-wasm/baked_font.cpp.new"
fi

emcmake cmake -S "$here" -B "$here/build-wasm" -DCMAKE_BUILD_TYPE=Release \
  -DVANDREL_BAKED_FONT="$here/build-wasm/baked_font.cpp" >/dev/null
cmake --build "$here/build-wasm" -j"$jobs"

mkdir -p "$out/sound"
cp "$here/web/index.html" "$here/build-wasm/page/vandrel.js" "$here/build-wasm/page/vandrel.wasm" "$out/"
cp "$here"/sound/*.mp3 "$here"/sound/*.ogg "$out/sound/"
size=$(cat "$out/vandrel.js" "$out/vandrel.wasm" | gzip -9 | wc -c)
echo "web build in $out: vandrel.js + vandrel.wasm $((size / 1024)) KB gzipped"
