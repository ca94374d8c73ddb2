// The vocabulary the wave catalogue is written in: clock values, enemies to place, rows joining them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

class ENEMY_BODY;

// A run of clock values: from, from + step, ... up to to. A step of 0 marks an unused run.
struct ClockRun {
    int from;
    int to;
    int step;
};

constexpr int CLOCK_RUNS = 4;

// The clock values a row acts on.
struct Clock {
    ClockRun runs[CLOCK_RUNS];

    // The same values plus one more run.
    constexpr Clock And(int from, int to, int step) const {
        Clock more = *this;
        for (ClockRun& run : more.runs) {
            if (run.step == 0) {
                run = {from, to, step};
                break;
            }
        }
        return more;
    }

    bool Has(int t) const;
};

// from, from + step, ... through to itself when a step lands on it (EveryBefore, for patterns, stops short).
constexpr Clock EveryThrough(int from, int to, int step) { return Clock{}.And(from, to, step); }
constexpr Clock At(int t) { return EveryThrough(t, t, 1); }

// Enemies whose values depend on random draws or on the ship are made by code: one enemy per call,
// all its draws before it is created. t is the wave's clock of the call.
using FoeMaker = void (*)(int pattern, int t);

enum FoeBody : uint8_t {
    FOE_NONE = 0,  // an unused place in a row
    FOE_STAND,     // ENEMY_ACTION_STOP_TO_BACK
    FOE_SINK,      // ENEMY_ACTION_FORWARD_TO_STOP
    FOE_FLY,       // ENEMY_ACTION_LINEAR
    FOE_TURN,      // ENEMY_ACTION_LINEAR_TO_TURN
    FOE_MADE,      // made by a FoeMaker
};

// One enemy of a row; the wave's pattern is added when it is placed.
struct Foe {
    FoeBody body;
    double x;
    double y;
    double speed;
    double angle;
    int turn_frame;
    int clockwise;
    FoeMaker make;
};

constexpr Foe Stand(double x, double y) { return {FOE_STAND, x, y, 0, 0, 0, 0, nullptr}; }
constexpr Foe Sink(double x, double y) { return {FOE_SINK, x, y, 0, 0, 0, 0, nullptr}; }
constexpr Foe Fly(double x, double y, double speed, double angle) {
    return {FOE_FLY, x, y, speed, angle, 0, 0, nullptr};
}
constexpr Foe Turn(double x, double y, double speed, double angle, int turn_frame, int clockwise) {
    return {FOE_TURN, x, y, speed, angle, turn_frame, clockwise, nullptr};
}
constexpr Foe Made(FoeMaker make) { return {FOE_MADE, 0, 0, 0, 0, 0, 0, make}; }

// A row's enemies placed several times over, each time dx further right (dx 0: the same place).
struct Repeat {
    int times;
    double dx;
};

constexpr Repeat Across(int times, double dx) { return {times, dx}; }
constexpr Repeat Times(int times) { return {times, 0}; }

constexpr int ROW_FOES = 6;

// On each of its clock values a row places its enemies in order, repeat.times times over.
struct Row {
    Clock when;
    Foe foes[ROW_FOES];
    Repeat repeat = {1, 0};
};

void PlayRows(const Row* rows, size_t count, int pattern, int t);

// A wave made of the rows of one table.
template <const auto& rows>
void PlayWave(int pattern, int t) {
    PlayRows(rows, std::size(rows), pattern, t);
}

// Every enemy a wave creates appears with a flash at its starting point, before the next one.
void Flash(const ENEMY_BODY* enemy);
