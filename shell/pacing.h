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

void BeginFrame();
// Presents, then waits until FRAME_MS have passed since the frame began: sleeping while more
// than a couple of milliseconds remain, then polling, so the wait costs no CPU to speak of.
void PresentAndWait();
void UpdateFpsMeter();
