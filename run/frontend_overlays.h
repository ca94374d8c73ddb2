// What the window's front end draws over the game's own picture: the quit question, the lines
// under GAME OVER and GAME CLEAR, the practice mark, the hitbox marker, the screenshot note and
// the stage list's hints.
#pragma once

#include "platform/platform.h"

// "QUIT? Z yes / X no" on a plate over the field, where the pause menu stands.
void DrawQuitQuestion(Platform& platform);
// Under the banner of a finished run: how to go on and, when the run set one, the new best score.
void DrawRunEnd(Platform& platform, bool new_best);
// In the HUD panel under the game's own lines, while a run taken over from a replay is played.
void DrawPracticeMark(Platform& platform);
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
