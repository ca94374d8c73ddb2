// Frame pacing and the frame-rate meter.
#pragma once

constexpr int FRAME_MS = 17;

extern int frame_start_ms;
extern int fps_count;
extern int fps_start_ms;
extern int fps_end_ms;
extern double fps_value;

// Milliseconds from earlier to later on the 31-bit clock, correct across its wrap to 0.
int ClockDiff(int later, int earlier);

// With the display pace the presentation itself waits for the display's refresh (vsync), and the
// frame wait only keeps a floor in case the driver does not wait. What a pass computes is the same.
constexpr int DISPLAY_PACE_FLOOR_MS = 16;
void SetDisplayPace(bool on);

// Notes when the frame began: now, or when it was due if it begins only a little late.
void BeginFrame();
// Presents, then waits until FRAME_MS have passed since the frame began: sleeping while more
// than a couple of milliseconds remain, then polling, so the wait costs no CPU to speak of.
void PresentAndWait();
void UpdateFpsMeter();
