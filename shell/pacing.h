// Frame pacing: the frame's start on the millisecond clock, presentation and the frame wait.
#pragma once

constexpr int FRAME_MS = 17;

extern int frame_start_ms;

// With the display pace the presentation itself waits for the display's refresh (vsync), and the
// frame wait only keeps a floor in case the driver does not wait. What a pass computes is the same.
constexpr int DISPLAY_PACE_FLOOR_MS = 16;
void SetDisplayPace(bool on);

// Practice's game speed: each frame waits 100/percent times as long (50 to 100). Only when passes
// run changes, never what they compute.
constexpr int MIN_PACE_PERCENT = 50;
constexpr int FULL_PACE_PERCENT = 100;
void SetPacePercent(int percent);

// How many frames behind its schedule the game may fall and still make the time up in the next
// frames' waits: 0 (the window, each frame from its own start) or CATCH_UP_FRAMES, the page's, where
// a throttled browser's timers end late: 102 ms, short enough that making up a stall passes in a blink.
constexpr int CATCH_UP_FRAMES = 6;
void SetPaceCatchUp(int frames);

// Notes when the frame began: now, or when it was due if it begins only a little late.
void BeginFrame();
// Presents, then waits until FRAME_MS have passed since the frame began: sleeping while more
// than a couple of milliseconds remain, then polling, so the wait costs no CPU to speak of.
void PresentAndWait();
