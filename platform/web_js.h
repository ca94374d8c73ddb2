// The page's side of the browser backend: functions written in JavaScript (web/library_vandrel.js)
// and imported by the wasm program. The ones marked "waits" suspend the program (ASYNCIFY) and
// let the browser run until they resume it.
#pragma once

#include <cstdint>

extern "C" {
// Sets up the canvas, the key and gamepad listeners and the audio context; a second call does
// nothing. prevent has KEY_STATE_SIZE bytes: 1 for scan codes whose browser action is suppressed.
void web_open(const char* const* key_codes, const uint8_t* key_scans, int key_count, const uint8_t* prevent);
// The browser's monotonic clock in milliseconds (performance.now()).
double web_now();
// Waits about ms milliseconds; 0 is one turn of the browser's event loop. Waits.
void web_wait(int ms);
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
// Waits for a fresh key press; the keys held then stay out of the snapshot until released.
void web_wait_key();
// Mounts the browser's storage at dir and reads what it holds; saves there are flushed after
// every file written or renamed. Waits.
void web_mount_storage(const char* dir);
}
