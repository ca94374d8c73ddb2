#!/usr/bin/env bash
# Builds the game for 64-bit Windows on Debian and packs it: OUT/vandrel.exe (and vandrel.com, the
# same program for the console) with SDL2.dll and SDL2_mixer.dll beside it (GCC's runtimes are
# linked in; the C library is Windows' own), sound/, the README and licences, and
# OUT/vandrel-VERSION-windows-x86_64.zip holding all of it in a folder of that name.
# Cross-compiled with MinGW-w64 (g++-mingw-w64-x86-64).
# SDL2 and SDL2_mixer (with its built-in Ogg Vorbis and MP3 decoders, no other library) are built
# from Debian's own source packages (`apt-get source`, which needs deb-src lines for the same
# archive) and kept by version in $VANDREL_CACHE/mingw/<name>-<version>/ (default
# /var/cache/vandrel, else ~/.cache/vandrel), so a second run does not build them again.
# PNG screenshots are written through Windows' own imaging component: no libpng or zlib.
# Also leaves the CMake build in build-windows/, whose CTest tests run it under Wine.
# Usage: tools/build_windows.sh OUT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/build_windows.sh OUT" >&2; exit 2; }
out=$1
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VANDREL_JOBS:-$(nproc)}
toolchain=$here/tools/x86_64-w64-mingw32.cmake
start=$(date +%s)

cache=${VANDREL_CACHE:-}
if [ -z "$cache" ]; then
  cache=/var/cache/vandrel
  mkdir -p "$cache" 2>/dev/null && [ -w "$cache" ] || cache=${XDG_CACHE_HOME:-$HOME/.cache}/vandrel
fi
mkdir -p "$cache/mingw"

# The upstream version of Debian's source package: 2.26.5 for 2.26.5+dfsg-1.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: \(.*:\)\?\([0-9][0-9.]*\).*/\2/p' | sort -V | tail -1
}

# deb-src lines for the archive the machine already installs from, when it has none.
ensure_deb_src() {
  [ -n "$(source_version libsdl2)" ] && return 0
  local sudo=
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "build_windows.sh: apt has no deb-src lines; add them for your Debian archive" >&2; exit 1; }
    sudo=sudo
  fi
  echo "Adding deb-src lines for the archive in /etc/apt/sources.list*"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] && $sudo sed -i 's/^Types: deb$/Types: deb deb-src/' "$file"
  done
  if [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee -a /etc/apt/sources.list >/dev/null
  fi
  $sudo apt-get update >/dev/null
  [ -n "$(source_version libsdl2)" ] || { echo "build_windows.sh: still no source for libsdl2" >&2; exit 1; }
}

# build_library NAME SOURCE_PACKAGE CMAKE_ARGS...: builds Debian's source package with the MinGW
# toolchain and installs it in the cache, unless that version is there already. Sets $prefix.
build_library() {
  local name=$1 package=$2
  shift 2
  local version
  version=$(source_version "$package")
  [ -n "$version" ] || { echo "build_windows.sh: no source package $package" >&2; exit 1; }
  prefix=$cache/mingw/$name-$version
  [ -e "$prefix/.built" ] && return 0
  echo "-- building $name $version for Windows (once; kept in $prefix)"
  local work
  work=$(mktemp -d)
  (cd "$work" && apt-get source --download-only "$package=$(apt-cache showsrc "$package" |
    sed -n 's/^Version: //p' | sort -V | tail -1)" >/dev/null 2>&1 && dpkg-source -x ./*.dsc src >/dev/null 2>&1) ||
    { echo "build_windows.sh: apt-get source $package failed" >&2; rm -rf "$work"; exit 1; }
  rm -rf "$prefix"
  cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$cache/mingw/SDL2-$(source_version libsdl2)" "$@" >"$work/log" 2>&1 &&
    cmake --build "$work/build" -j"$jobs" >>"$work/log" 2>&1 &&
    cmake --install "$work/build" >>"$work/log" 2>&1 && cp "$work/src/LICENSE.txt" "$prefix/" ||
    { tail -30 "$work/log" >&2; echo "build_windows.sh: building $name failed" >&2; rm -rf "$work"; exit 1; }
  touch "$prefix/.built"
  rm -rf "$work"
}

"$here/tools/install_deps.sh" g++-mingw-w64-x86-64 cmake make dpkg-dev python3
ensure_deb_src
build_library SDL2 libsdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
sdl=$prefix
build_library SDL2_mixer libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF
mixer=$prefix
built_libraries=$(date +%s)

# The glyph masks come from the window's own font code, run natively, as for the web build.
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$jobs" --target bake_font >/dev/null
mkdir -p "$here/build-windows"
"$here/build/bake_font" "$here/build-windows/baked_font.cpp.new"
if ! cmp -s "$here/build-windows/baked_font.cpp.new" "$here/build-windows/baked_font.cpp"; then
  mv "$here/build-windows/baked_font.cpp.new" "$here/build-windows/baked_font.cpp"
else
  rm "$here/build-windows/baked_font.cpp.new"
fi

# The Linux game, when built, checks that replays cross between the two systems.
linux_game=
[ -x "$here/build/vandrel" ] && linux_game=$here/build/vandrel
cmake -S "$here" -B "$here/build-windows" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$sdl;$mixer" -DVANDREL_BAKED_FONT="$here/build-windows/baked_font.cpp" \
  -DVANDREL_LINUX_GAME="$linux_game" >/dev/null
cmake --build "$here/build-windows" -j"$jobs" --target vandrel vandrel_console

version=$(sed -n 's/^project(Vandrel VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
name=vandrel-$version-windows-x86_64
mkdir -p "$out/sound"
cp "$here/build-windows/vandrel.exe" "$here/build-windows/vandrel.com" "$sdl/bin/SDL2.dll" "$mixer/bin/SDL2_mixer.dll" "$out/"
# Symbol tables are no use to a player: a third of the size.
x86_64-w64-mingw32-strip "$out/vandrel.exe" "$out/vandrel.com" "$out/SDL2.dll" "$out/SDL2_mixer.dll"
cp "$here"/sound/*.mp3 "$here"/sound/*.ogg "$out/sound/"
cp "$here/dist/windows/README.txt" "$out/README.txt"
# The licences of what the zip holds: the game's, and SDL2's and SDL_mixer's (the zlib licence;
# the decoders built into SDL_mixer, stb_vorbis and dr_mp3, are in the public domain or MIT-0).
mkdir -p "$out/licenses"
cp "$here/dist/copyright" "$out/licenses/vandrel.txt"
cp "$sdl/LICENSE.txt" "$out/licenses/SDL2.txt"
cp "$mixer/LICENSE.txt" "$out/licenses/SDL2_mixer.txt"
# The zip holds these files alone, whatever else OUT holds.
python3 - "$out" "$name" vandrel.exe vandrel.com SDL2.dll SDL2_mixer.dll README.txt \
  $(cd "$out" && ls licenses/*.txt sound/*.mp3 sound/*.ogg) <<'PY'
import os, sys, zipfile
out, name = sys.argv[1], sys.argv[2]
target = os.path.join(out, name + ".zip")
files = [os.path.join(out, f) for f in sys.argv[3:]]
tmp = target + ".new"
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for path in sorted(files):
        # Fixed times: the same build gives the same zip.
        info = zipfile.ZipInfo(name + "/" + os.path.relpath(path, out).replace(os.sep, "/"), (2020, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(path, "rb") as f:
            z.writestr(info, f.read())
os.replace(tmp, target)
PY
size=$(stat -c %s "$out/$name.zip")
echo "windows build in $out: vandrel.exe, vandrel.com, SDL2.dll, SDL2_mixer.dll, sound/; $name.zip $((size / 1024)) KB" \
  "(libraries $((built_libraries - start)) s, game $(($(date +%s) - built_libraries)) s)"
