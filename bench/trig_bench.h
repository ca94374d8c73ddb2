// The game's vsin, vcos and vatan2 against the C library's sin, cos and atan2, on the game's arguments.
#pragma once

struct TrigRow {
    const char* name;
    double game_ns;     // ns a call, median of the runs
    double library_ns;
};

constexpr int TRIG_ROWS = 3;
struct TrigFigures {
    TrigRow rows[TRIG_ROWS];
};

TrigFigures MeasureTrig(int runs);
