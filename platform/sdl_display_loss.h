// The end of the game when the connection to the X display dies: Xlib would print three lines of
// its own and exit at once, with no replay written. On Windows, the end of the player's session
// (log-off, shut-down), after which the process is ended as abruptly (sdl_display_loss_win.cpp).
#pragma once

// The function to call when the display or the session is lost, with why in a few words; it ends
// the program and does not return.
void SetDisplayLostHandler(void (*on_lost)(const char* why));
// Hooks Xlib's handler of fatal connection errors when the x11 driver is up (Windows: the
// window's session messages); call once SDL's video is up.
void WatchDisplayConnection();
