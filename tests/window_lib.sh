# Sourced by the window tests: the game started in a real window, found and given the focus.
# Needs $game; sets $pid and $window; the game's standard error goes to game.err. Its arguments
# go to the game.
start_game() {
  SDL_AUDIODRIVER=dummy "$game" "$@" 2>>game.err &
  pid=$!
  window=
  for _ in $(seq 50); do
    window=$(xdotool search --name '^Vandrel Ver\.200$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window appeared"; cat game.err; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 0.5
}
