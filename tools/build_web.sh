#!/usr/bin/env bash
# Builds the game for a web page into the folder OUT (index.html, vandrel.HASH.js,
# vandrel.HASH.wasm, sound/, icons/, manifest.webmanifest, sw.js, and a .gz twin of each text and
# program file), ready for any static web server,
# e.g. `python3 -m http.server -d OUT`. The two program files are named by their content, so a
# browser never pairs a cached script with another build's module; the service worker's cache is
# named by the whole build's content, so a new build replaces it.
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

mkdir -p "$out/sound" "$out/icons"
rm -f "$out"/vandrel.*js "$out"/vandrel.*wasm
name_by_content() {
  local file=$1 ext=$2 hash
  hash=$(sha256sum "$file" | cut -c1-16)
  cp "$file" "$out/vandrel.$hash.$ext"
  echo "vandrel.$hash.$ext"
}
js=$(name_by_content "$here/build-wasm/page/vandrel.js" js)
wasm=$(name_by_content "$here/build-wasm/page/vandrel.wasm" wasm)
sed -e "s/@VANDREL_JS@/$js/g" -e "s/@VANDREL_WASM@/$wasm/g" -e "s/@VANDREL_WASM_BYTES@/$(stat -c %s "$out/$wasm")/g" \
  "$here/web/index.html" >"$out/index.html.new"
mv "$out/index.html.new" "$out/index.html"
rm -f "$out"/sound/* "$out"/icons/*
cp "$here"/sound/*.mp3 "$here"/sound/*.ogg "$out/sound/"
for size in 32 48 64 128 256; do cp "$here/dist/icons/vandrel-$size.png" "$out/icons/"; done
cp "$here/dist/icons/vandrel.svg" "$out/icons/"
cp "$here/web/manifest.webmanifest" "$out/"

# The service worker keeps these on the first visit (music as it is played); its cache's name is
# the hash of all the build's files, music included.
kept=(index.html "$js" "$wasm" manifest.webmanifest)
for file in "$out"/icons/* "$out"/sound/*.mp3; do kept+=("${file#"$out"/}"); done
build=$( (cd "$out" && sha256sum "${kept[@]}" sound/*.ogg) | sha256sum | cut -c1-16)
files=$(printf '"%s", ' "${kept[@]}")
sed -e "s/@VANDREL_BUILD@/$build/" -e "s|@VANDREL_FILES@|${files%, }|" "$here/web/sw.js" >"$out/sw.js.new"
mv "$out/sw.js.new" "$out/sw.js"
# A gzip twin beside each file that compresses, for servers that send it as it is (vandrel-scores
# --page, nginx's gzip_static): made once here at the best level, never per request. -n leaves the
# name and time out, so the same build gives the same bytes.
rm -f "$out"/*.gz "$out"/icons/*.gz
for file in index.html "$js" "$wasm" manifest.webmanifest sw.js icons/vandrel.svg; do
  gzip -9 -n -k -f "$out/$file"
done
size=$(cat "$out/$js" "$out/$wasm" | gzip -9 | wc -c)
echo "web build in $out: $js + $wasm $((size / 1024)) KB gzipped"
