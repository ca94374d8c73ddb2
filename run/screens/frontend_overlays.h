// What the window's front end draws over the game's own picture: the quit question, the lines
// under GAME OVER and GAME CLEAR, the practice mark, the hitbox marker, the screenshot note and
// the stage list's hints.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// "QUIT? Z yes / X no" on a plate over the field, where the pause menu stands.
void DrawQuitQuestion(Platform& platform);
// Under the banner of a finished run: how to go on and, when the run set one, the new best score.
void DrawRunEnd(Platform& platform, bool new_best);
// In the HUD panel under the game's own lines, while a practice run is played: PRACTICE and, for
// one begun from the stage list, its assists ("INVINCIBLE SPEED 50% HITBOX").
void DrawPracticeMark(Platform& platform, const std::string& assists);
// Under the practice mark through an invincible run and at its end: the hits counted, by wave.
void DrawPracticeHits(Platform& platform, const std::vector<std::string>& lines);
// Under the stage list's hint line: the practice screen's key and the rewind's.
void DrawPracticeHint(Platform& platform);
// In the HUD panel for a moment after F12.
void DrawScreenshotNote(Platform& platform);
// A small marker over the ship's hit box at (x, y), while the slow key is held.
void DrawHitboxMarker(Platform& platform, double x, double y);
// In the stage list's panel, below HIGH SCORE: "Z START  F1 SETTINGS  R REPLAYS", naming the key
// fire is bound to (nullptr: Z).
void DrawMenuHints(Platform& platform, const char* fire_key, bool daily);

// The hint line's words, which a tap chooses by on a touch screen.
enum class MenuHint { NONE, START, SETTINGS, REPLAYS, DAILY };
constexpr int MENU_HINT_COUNT = 5;
// The word of DrawMenuHints' line drawn at the picture's point (x, y), with the same arguments.
MenuHint MenuHintAt(int x, int y, const char* fire_key, bool daily);
