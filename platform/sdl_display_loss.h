// The end of the game when the connection to the X display dies: Xlib would print three lines of
// its own and exit at once, with no replay written.
#pragma once

// The function to call when the connection is lost; it ends the program and does not return.
void SetDisplayLostHandler(void (*on_lost)());
// Hooks Xlib's handler of fatal connection errors; call once the x11 driver is up.
void WatchDisplayConnection();
