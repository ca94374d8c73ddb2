#!/usr/bin/env bash
# The installed game, as a player gets it: a DESTDIR install whose prefix is then moved, or the Debian
# package unpacked. Started in a window from an unrelated folder with a temporary HOME, it must find
# its sounds, take a record through a key script and keep it in the per-user folder, not in the
# working directory. Usage: install_test.sh BUILD CASE   (CASE: prefix data_dir deb)
# Exit 77 is a skip: no display.
set -euo pipefail
build=$(cd "$1" && pwd) case=$2
[[ -n ${DISPLAY:-} ]] || { echo "no X display: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=$work/cache
app=io.github.vandrel.Vandrel

fail() {
  echo "$case: $*"
  if [[ -f $work/run/run.err ]]; then echo "--- stderr:"; cat "$work/run/run.err"; fi
  exit 1
}

# Every file a desktop needs, and the validators' word on them.
check_installed_files() {
  local share=$1/share
  for size in 16 32 48 64 128 256; do
    [[ -s $share/icons/hicolor/${size}x$size/apps/$app.png ]] || fail "no ${size}px icon"
  done
  [[ -s $share/icons/hicolor/scalable/apps/$app.svg ]] || fail "no scalable icon"
  [[ -s $share/man/man6/vandrel.6 ]] || fail "no man page"
  grep -q '^Copyright: ' "$share/doc/vandrel/copyright" || fail "no copyright file"
  gzip -dc "$share/doc/vandrel/changelog.gz" | head -n 1 | grep -q '^vandrel (' || fail "no changelog"
  desktop-file-validate "$share/applications/$app.desktop" || fail "desktop entry invalid"
  grep -qx 'MimeType=application/x-vandrel-replay;' "$share/applications/$app.desktop" || fail "no MimeType in the desktop entry"
  # The desktop's MIME database built from the package alone knows replay files by name and content.
  mkdir -p "$work/mime" && cp -r "$share/mime/packages" "$work/mime/"
  XDG_DATA_HOME=$work update-mime-database "$work/mime" 2>"$work/mime.err" && [[ ! -s $work/mime.err ]] || { cat "$work/mime.err"; fail "MIME package invalid"; }
  grep -qx '50:application/x-vandrel-replay:\*.vreplay' "$work/mime/globs2" || fail "no *.vreplay glob"
  grep -q 'application/x-vandrel-replay' "$work/mime/magic" || fail "no magic for replay files"
  appstreamcli validate --no-net "$share/metainfo/$app.metainfo.xml" >"$work/appstream.out" ||
    { cat "$work/appstream.out"; fail "metainfo invalid"; }
}

case $case in
prefix | data_dir)
  DESTDIR=$work/stage cmake --install "$build" --prefix /opt/vandrel >/dev/null
  mv "$work/stage/opt/vandrel" "$work/moved"  # only a lookup beside the executable still finds the data
  root=$work/moved
  check_installed_files "$root"
  ;;
deb)
  cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.out" || { cat "$work/cpack.out"; fail "cpack failed"; }
  version=$("$build/vandrel" --version)
  deb=$work/pkg/vandrel_${version#vandrel }_$(dpkg --print-architecture).deb
  [[ -f $deb ]] || fail "no $deb, only: $(ls "$work/pkg")"
  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libsdl2-2.0-0 libsdl2-mixer-2.0-0; do
    [[ $depends == *"$package"* ]] || fail "Depends names no $package: $depends"
  done
  # The text's glyphs are built in: no font nor font library is needed at run time.
  for package in libsdl2-ttf-2.0-0 fonts-dejavu-core; do
    [[ $depends != *"$package"* ]] || fail "Depends names $package, which the game no longer needs: $depends"
  done
  dpkg-deb -x "$deb" "$work/unpacked"
  root=$work/unpacked/usr
  check_installed_files "$root"
  ;;
*)
  echo "unknown case $case"; exit 2
  ;;
esac

# Stage 3 from the menu, flying up into the fire: the fourth hit, at about pass 800, takes a record
# of 10. The moved prefix plays it in the window; the other cases play a shorter window run (sounds,
# files at exit) and take the record headless, which follows the same rule at machine speed.
mkdir "$work/home" "$work/run"
cd "$work/run"
printf '0\n2 DOWN\n3\n4 DOWN\n5\n6 Z\n7\n9 UP Z\n' >record.keys
env=()
case $case in
prefix)
  where=$work/home/.local/share/vandrel config=$work/home/.config/vandrel
  env+=(-u XDG_DATA_HOME -u XDG_CONFIG_HOME)
  ;;
deb)
  where=$work/xdg/data/vandrel config=$work/xdg/config/vandrel
  env+=(XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config")
  ;;
data_dir)
  where=$work/mine config=$work/mine
  env+=(XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config" VANDREL_DATA_DIR="$where")
  ;;
esac
game() { env "${env[@]}" HOME="$work/home" "$root/bin/vandrel" --seed 7 --input record.keys "$@" 2>run.err; }
if [[ $case == prefix ]]; then window_passes=830; else window_passes=200; fi
game --frames $window_passes || fail "exit status $? in the window"
if grep -q sound run.err; then fail "the sounds were not found"; fi
[[ -s $where/savedata.dat && -s $where/last_replay.txt ]] || fail "no savedata.dat and last_replay.txt in $where"
if [[ $case != prefix ]]; then game --headless --frames 830 || fail "exit status $? headless"; fi
[[ $(sed -n 3p "$where/savedata.dat") == 10 ]] || fail "no record of 10 for stage 3 in $where/savedata.dat"
for folder in "$where" "$config"; do
  [[ $(stat -c %a "$folder") == 700 ]] || fail "$folder has mode $(stat -c %a "$folder" 2>&1), not 700"
done
[[ $(ls) == $'record.keys\nrun.err' ]] || fail "files left in the working directory: $(ls | tr '\n' ' ')"
if [[ $case == data_dir && -e $work/xdg ]]; then fail "VANDREL_DATA_DIR is set, yet the XDG folder was made"; fi
echo "$case: ok"
