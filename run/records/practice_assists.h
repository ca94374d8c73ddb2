// Practice assists as words: the command line's list, a replay's "# assists" line and the panel.
#pragma once

#include <string>

#include "shell/pacing.h"
#include "shell/practice_start.h"

// Game speed goes from 50 % to 100 % in steps of this.
constexpr int PRACTICE_SPEED_STEP = 10;

struct PracticeAssists {
    bool invincible = false;  // hits take no life; they are counted per wave instead
    int speed = FULL_PACE_PERCENT;
    bool hitbox = false;  // the ship's hit box drawn over it all the time (the window only)
};

// "invincible,speed=P,hitbox": any of the three, each once, comma-separated; P from 50 to 100 in
// steps of 10. False with a one-line reason.
bool ParseAssistList(const std::string& text, PracticeAssists& assists, std::string& error);

// What the panel and the replay browser show: "INVINCIBLE SPEED 50% HITBOX", "" with none.
std::string AssistTitle(const PracticeAssists& assists);

// A replay's header line after "# assists ": "lives N speed P invincible yes|no hitbox yes|no".
std::string AssistsLineValue(int lives, const PracticeAssists& assists);
// Reads exactly that form; false when it is anything else.
bool ParseAssistsLineValue(const std::string& value, int& lives, PracticeAssists& assists);
