#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests: no debug output and no dialogs (Mono and Gecko
# are never offered), in a prefix kept between runs: $WINEPREFIX, else one in the cache
# ($VANDREL_CACHE, /var/cache/vandrel or ~/.cache/vandrel), made on first use.
# Usage: wine.sh PROGRAM [ARGS...]
#        wine.sh --server ARGS...   runs wineserver ARGS instead
#        wine.sh --prefix           prints the prefix
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  cache=${VANDREL_CACHE:-/var/cache/vandrel}
  mkdir -p "$cache" 2>/dev/null && [ -w "$cache" ] || cache=${XDG_CACHE_HOME:-$HOME/.cache}/vandrel
  export WINEPREFIX=$cache/wine-$(id -u)
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
if [ "${1:-}" = --prefix ]; then
  echo "$WINEPREFIX"
  exit 0
fi
if [ "${1:-}" = --server ]; then
  shift
  exec wineserver "$@"
fi
exec wine "$@"
