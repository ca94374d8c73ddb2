// The page's side of the browser backend: functions written in JavaScript (web/library_vandrel.js)
// and imported by the wasm program. The ones marked "waits" suspend the program (ASYNCIFY) and
// let the browser run until they resume it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The game keys a steering finger holds, bit i for TOUCH_KEYS[i] (web/library_vandrel.js uses the
// same bits).
constexpr int TOUCH_KEY_COUNT = 6;
constexpr uint8_t TOUCH_KEYS[TOUCH_KEY_COUNT] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_Z, KEY_X};
static_assert(sizeof TOUCH_KEYS == TOUCH_KEY_COUNT, "one key per bit");

extern "C" {
// Sets up the canvas, the key and gamepad listeners and the audio context; a second call does
// nothing. prevent has KEY_STATE_SIZE bytes: 1 for scan codes whose browser action is suppressed.
void web_open(const char* const* key_codes, const uint8_t* key_scans, int key_count, const uint8_t* prevent);
// The browser's monotonic clock in milliseconds (performance.now()).
double web_now();
// Waits about ms milliseconds, at least one (a timer, never a loop of turns). Waits.
void web_wait(int ms);
// Waits for the page's next animation frame: the display pace. Waits.
void web_wait_frame();
// 1 while the tab is hidden; web_wait_visible waits until it shows again.
int web_hidden();
void web_wait_visible();
// Writes KEY_STATE_SIZE bytes: 1 for a key held or pressed since the last read.
void web_read_keys(uint8_t* keys);
// Writes up to max_pads pads as three ints each (button bits, left x, left y); returns how many.
int web_read_pads(int32_t* pads, int max_pads);
// The page's size in device pixels.
void web_page_size(int32_t* width, int32_t* height);
// Shows 800 x 600 RGBA pixels in the given rectangle of the page (device pixels).
void web_present(const uint8_t* rgba, int x, int y, int width, int height);
// Sound handles as in the window; loading starts at once for effects, at the first play for music.
int web_load_sound(const char* path, int buffers);
void web_play_sound(int handle);
void web_stop_sound(int handle);
// Waits for a fresh key press, a click on the page or a gamepad button (each also lets sound
// start); the keys held then stay out of the snapshot until released. Waits.
void web_wait_start();
// Forgets every key press not read yet, and keeps the keys held now out of the snapshot until
// released: a new session must not take the key that ended the last one.
void web_forget_keys();
// Stops the music and every effect: nothing sounds on the restart screen.
void web_silence();
// Key presses (scan codes, auto-repeat left out) since the last call, oldest first, one per call;
// 0 when there is none left.
int web_take_key_press();
// The settings: volumes in percent, fullscreen (the page's game area), and the display's refresh
// rate as measured from animation frames (0 until measured).
void web_set_volumes(int music_percent, int effects_percent);
void web_set_fullscreen(int on);
int web_fullscreen();
int web_refresh_rate();
// 1 while a replay the player opened (file, drop, or the page's #replay= address) waits to be shown.
int web_replay_waiting();
// Writes the waiting replay's path (NUL-terminated, at most size bytes) and takes it; 0 when none.
int web_take_replay(char* path, int size);
// After a replay was shown, for the page's line under the game: refused (the runner's last line
// on stderr says why), every check held, and the score where the viewer was left.
void web_replay_shown(int refused, int checked, int score);
// A touch screen, shown as a TouchScreen (platform/device.h) says. While steering, a finger steers
// the ship and fires: web_read_touch gives this pass's game keys from it (TOUCH_KEYS bits);
// otherwise a touch is a tap, taken one at a time by web_take_tap as x, y in the picture and 1 for
// the page's back button (0 when none).
void web_touch_screen(int screen);
int web_read_touch();
int web_take_tap(int32_t* tap);
// Mounts the browser's storage at dir and reads what it holds; saves there are flushed after
// every file written or renamed. Waits.
void web_mount_storage(const char* dir);
}
