// The frames-per-second figure the screen shows, measured over every 50 frames.
#pragma once

extern int fps_count;
extern int fps_start_ms;
extern int fps_end_ms;
extern double fps_value;

void UpdateFpsMeter();
