// The wave catalogue: each wave's rows of clock values and enemies, and the wave table.
#include "enemy/waves.h"

#include "enemy/wave_makers.h"
#include "enemy/wave_rows.h"

// Rows read like the catalogue: when, then the enemies in creation order. Angles are the game's
// exact doubles (its PI is 3.141592); degrees in comments are only for reading.

namespace {
// Standing enemies in three groups.
constexpr Row wave_0[] = {
    {At(60), {Stand(200, 150)}},
    {At(180), {Stand(100, 100), Stand(300, 100)}},
    {At(420), {Stand(100, 100), Stand(200, 100), Stand(300, 100)}},
};

// Slow crossings, first from the left, then from the right; 0.8 as a widened float.
constexpr Row wave_1[] = {
    {EveryThrough(60, 180, 60), {Fly(20, 200, 0.800000011920929, 0)}},
    {EveryThrough(300, 420, 60), {Fly(380, 200, 0.800000011920929, 3.141592)}},
};

// Two files coming down and turning back.
constexpr Row wave_2[] = {
    {EveryThrough(60, 210, 30), {Turn(150, 0, 1.5, 1.570796, 120, 1)}},
    {EveryThrough(300, 450, 30), {Turn(250, 0, 1.5, 1.570796, 120, 0)}},
};

constexpr Row wave_3[] = {
    {EveryThrough(60, 160, 20).And(300, 400, 20), {Made(FallAnywhere)}},
};

constexpr Row wave_4[] = {
    {At(60), {Stand(100, 100), Stand(300, 100), Stand(200, 120)}},
    {At(300), {Stand(100, 50), Stand(200, 100), Stand(300, 50), Stand(100, 150), Stand(300, 150)}},
};

constexpr Row wave_5[] = {
    {At(60), {Stand(200, 150)}},
    {At(180), {Stand(100, 100), Stand(200, 100), Stand(300, 100)}},
    {At(420),
     {Stand(100, 100), Stand(200, 100), Stand(300, 100), Stand(100, 150), Stand(200, 150), Stand(300, 150)}},
};

// Pairs crossing from both sides, the left one first.
constexpr Row wave_6[] = {
    {At(60), {Fly(20, 100, 2, 0), Fly(380, 100, 2, 3.141592)}},
    {EveryThrough(180, 220, 20), {Fly(20, 200, 2, 0), Fly(380, 200, 2, 3.141592)}},
    {EveryThrough(420, 470, 10), {Fly(20, 150, 2, 0), Fly(380, 150, 2, 3.141592)}},
};

constexpr Row wave_7[] = {
    {EveryThrough(60, 100, 20), {Fly(20, 200, 1.5, 0), Fly(380, 200, 1.5, 3.141592)}},
    // 15 and 165 degrees
    {EveryThrough(180, 220, 20), {Fly(20, 100, 1.5, 0.26179933333333333), Fly(380, 100, 1.5, 2.879792666666667)}},
    // -15 and 195 degrees
    {EveryThrough(420, 520, 20), {Fly(20, 300, 1.5, -0.26179933333333333), Fly(380, 300, 1.5, 3.4033913333333334)}},
};

constexpr Row wave_8[] = {
    {EveryThrough(60, 280, 20), {Made(FallLeft)}},
};

constexpr Row wave_9[] = {
    {EveryThrough(60, 280, 20), {Made(FallRight)}},
};

constexpr Row wave_10[] = {
    {At(60), {Stand(300, 100), Stand(300, 150)}},
};

constexpr Row wave_11[] = {
    {At(60), {Stand(100, 100), Stand(100, 150)}},
};

constexpr Row wave_12[] = {
    {At(60), {Stand(100, 300)}, Across(5, 50)},
    {At(240), {Stand(50, 320)}, Across(7, 50)},
};

constexpr Row wave_13[] = {
    {At(60), {Sink(150, 50)}, Across(3, 50)},
    {At(240), {Sink(100, 0)}, Across(5, 50)},
};

// The sweep's maker works out each enemy's base x from t.
constexpr Row wave_14[] = {
    {EveryThrough(60, 520, 20), {Made(ChargeAcross)}},
};

constexpr Row wave_15[] = {
    // 30 and 150 degrees
    {EveryThrough(60, 150, 30), {Turn(0, 100, 2, 0.5235986666666667, 180, 1), Turn(400, 100, 2, 2.6179933333333336, 180, 0)}},
    // 15 and 195 degrees
    {EveryThrough(300, 390, 30),
     {Turn(0, 100, 2, 0.26179933333333333, 180, 1), Turn(400, 100, 2, 3.4033913333333334, 180, 0),
      Turn(0, 200, 2, 0.26179933333333333, 180, 1), Turn(400, 200, 2, 3.4033913333333334, 180, 0)}},
};

constexpr Row wave_16[] = {
    {At(60), {Stand(200, 50)}},
    {At(240), {Stand(140, 50)}, Across(4, 40)},
};

// Alternate sides, the right one first.
constexpr Row wave_17[] = {
    {EveryThrough(60, 420, 120), {Made(FanFromRight)}},
    {EveryThrough(120, 480, 120), {Made(FanFromLeft)}},
};

constexpr Row wave_18[] = {
    {At(60), {Stand(100, 100), Stand(300, 100)}},
    {At(240), {Stand(100, 150), Stand(300, 150)}},
};

constexpr Row wave_19[] = {
    {EveryThrough(60, 480, 60), {Turn(100, 50, 1.5, 1.570796, 120, 1), Turn(300, 50, 1.5, 1.570796, 120, 0)}},
};

constexpr Row wave_20[] = {
    {EveryThrough(60, 480, 60),
     {Turn(0, 200, 1.5, 0, 120, 1), Turn(0, 240, 1.5, 0, 120, 1), Turn(400, 200, 1.5, 3.141592, 120, 0),
      Turn(400, 240, 1.5, 3.141592, 120, 0)}},
};

// Alternate corners, the left one first; each aims where the ship is on its frame.
constexpr Row wave_21[] = {
    {EveryThrough(60, 420, 120), {Made(ChargeFromLeftCorner)}},
    {EveryThrough(120, 480, 120), {Made(ChargeFromRightCorner)}},
};

constexpr Row wave_22[] = {
    {EveryThrough(60, 90, 10).And(180, 210, 10).And(300, 330, 10).And(420, 490, 10), {Made(FallMiddle)}},
};

constexpr Row wave_23[] = {
    {At(60), {Stand(100, 50), Stand(300, 50)}},
};

constexpr Row wave_24[] = {
    // 0, 180, 15 and 165 degrees
    {EveryThrough(60, 120, 20),
     {Fly(0, 150, 2, 0), Fly(400, 150, 2, 3.141592), Fly(0, 50, 2, 0.26179933333333333),
      Fly(400, 50, 2, 2.879792666666667)}},
    // 0, 180, -15 and 195 degrees
    {EveryThrough(300, 375, 15),
     {Fly(0, 50, 3, 0), Fly(400, 50, 3, 3.141592), Fly(0, 150, 3, -0.26179933333333333),
      Fly(400, 150, 3, 3.4033913333333334)}},
};

constexpr Row wave_25[] = {
    {At(60), {Stand(50, 50), Stand(350, 50)}},
};

// Straight up (270 degrees).
constexpr Row wave_26[] = {
    {At(60), {Fly(50, 100, 0.5, 4.712388000000001)}, Across(4, 100)},
};

constexpr Row wave_27[] = {
    {At(60), {Made(SprayNarrow)}, Times(10)},
    {At(180), {Made(SprayNarrow)}, Times(20)},
    {At(360), {Made(SprayWide)}, Times(40)},
};

constexpr Row wave_28[] = {
    {At(60), {Stand(50, 150), Stand(350, 150)}},
};

// From t = 300 a pair every 10 frames, each side turning the other way from pair to pair.
constexpr Row wave_29[] = {
    {EveryThrough(60, 160, 20), {Turn(150, 0, 2.5, 1.570796, 90, 1), Turn(250, 0, 2.5, 1.570796, 90, 0)}},
    {EveryThrough(300, 400, 20), {Turn(100, 0, 2.5, 1.570796, 90, 0), Turn(300, 0, 2.5, 1.570796, 90, 1)}},
    {EveryThrough(310, 410, 20), {Turn(100, 0, 2.5, 1.570796, 90, 1), Turn(300, 0, 2.5, 1.570796, 90, 0)}},
};

constexpr Row wave_30[] = {
    // 60 and 120 degrees, converging
    {EveryThrough(60, 105, 5), {Turn(150, 0, 3, 1.0471973333333333, 90, 1), Turn(250, 0, 3, 2.0943946666666666, 90, 0)}},
    // -30 and 210 degrees
    {EveryThrough(240, 285, 5),
     {Turn(0, 250, 3, -0.5235986666666667, 60, 0), Turn(400, 250, 3, 3.665190666666667, 60, 1)}},
    // 60 and 120 degrees from exchanged places, diverging
    {EveryThrough(420, 462, 3), {Turn(250, 0, 3, 1.0471973333333333, 90, 1), Turn(150, 0, 3, 2.0943946666666666, 90, 0)}},
};

// Walls; the last is built column by column.
constexpr Row wave_31[] = {
    {At(60), {Stand(25, 200)}, Across(10, 40)},
    {At(240), {Stand(10, 180)}, Across(20, 20)},
    {At(420), {Stand(10, 180), Stand(10, 200)}, Across(20, 20)},
};

constexpr Row wave_32[] = {
    {EveryThrough(60, 495, 15), {Made(DriftUp)}},
};

constexpr Row wave_33[] = {
    {At(60), {Stand(100, 320), Stand(300, 320)}},
};

constexpr Row wave_34[] = {
    {EveryThrough(60, 495, 15), {Made(CurveOutwards)}},
};

constexpr Row wave_35[] = {
    {EveryThrough(60, 495, 15), {Made(StandAnywhere)}},
};

constexpr Row wave_36[] = {
    {EveryThrough(60, 495, 15), {Made(CurveInwards)}},
};

constexpr Row wave_37[] = {
    {EveryThrough(60, 495, 15), {Made(StandAside)}},
};

void NoWave(int, int) {}
}  // namespace

// Five slots a line: waves 0 ... 37, then the twelve empty slots.
const Wave wave_table[WAVE_SLOTS] = {
    PlayWave<wave_0>,  PlayWave<wave_1>,  PlayWave<wave_2>,  PlayWave<wave_3>,  PlayWave<wave_4>,
    PlayWave<wave_5>,  PlayWave<wave_6>,  PlayWave<wave_7>,  PlayWave<wave_8>,  PlayWave<wave_9>,
    PlayWave<wave_10>, PlayWave<wave_11>, PlayWave<wave_12>, PlayWave<wave_13>, PlayWave<wave_14>,
    PlayWave<wave_15>, PlayWave<wave_16>, PlayWave<wave_17>, PlayWave<wave_18>, PlayWave<wave_19>,
    PlayWave<wave_20>, PlayWave<wave_21>, PlayWave<wave_22>, PlayWave<wave_23>, PlayWave<wave_24>,
    PlayWave<wave_25>, PlayWave<wave_26>, PlayWave<wave_27>, PlayWave<wave_28>, PlayWave<wave_29>,
    PlayWave<wave_30>, PlayWave<wave_31>, PlayWave<wave_32>, PlayWave<wave_33>, PlayWave<wave_34>,
    PlayWave<wave_35>, PlayWave<wave_36>, PlayWave<wave_37>, NoWave,            NoWave,
    NoWave,            NoWave,            NoWave,            NoWave,            NoWave,
    NoWave,            NoWave,            NoWave,            NoWave,            NoWave,
};
