// The front end's overlays: where each stands and its colours.
#include "run/screens/frontend_overlays.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/geometry.h"
#include "view/draw.h"

namespace {
// The banner ("GAME OVER", "PAUSE") stands at (200, 200); the pause menu's plate below it.
constexpr int PLATE_LEFT = 188;
constexpr int PLATE_RIGHT = 392;
constexpr int QUESTION_X = 200;
constexpr int QUESTION_Y = 236;
constexpr uint32_t QUESTION_COLOR = COLOR_YELLOW;

constexpr int END_X = 200;
constexpr int END_Y = 236;
constexpr int LINE_GAP = 24;
constexpr uint32_t BEST_COLOR = COLOR_YELLOW;

// The game's HUD lines end at y 200 (LEFT); the panel below is the front end's.
constexpr int PANEL_X = 420;
constexpr int PRACTICE_Y = 260;
constexpr int PANEL_LINE = 20;
// Hits are listed under the mark and its assists, as many as the panel holds above the hints.
constexpr int MAX_HIT_LINES = 10;
constexpr int SCREENSHOT_Y = 556;  // between the hints and the FPS line

// White over the hit box itself, ringed in yellow so that it shows on the red ship.
constexpr int MARKER_RING = 2;
constexpr uint32_t MARKER_COLOR = COLOR_WHITE;
constexpr uint32_t RING_COLOR = COLOR_YELLOW;

// The stage list's panel has free space below HIGH SCORE (y 480).
constexpr int HINT_X = 420;
constexpr int HINT_Y = 530;
constexpr const char* HINT_GAP = "  ";
// The glyph cell of the page's and the window's font, for finding a tapped word; a tap band
// reaches a little above the text and below it.
constexpr int HINT_CELL = 8;
constexpr int HINT_TAP_SLACK = 6;
constexpr int HINT_TAP_HEIGHT = 22;
constexpr int PRACTICE_HINT_Y = 544;
}  // namespace

void DrawQuitQuestion(Platform& platform) {
    platform.DrawBox(PLATE_LEFT, QUESTION_Y - 8, PLATE_RIGHT, QUESTION_Y + LINE_GAP, PLATE_COLOR, true);
    platform.DrawBox(PLATE_LEFT, QUESTION_Y - 8, PLATE_RIGHT, QUESTION_Y + LINE_GAP, PANEL_COLOR, false);
    platform.DrawText(QUESTION_X, QUESTION_Y, QUESTION_COLOR, "QUIT? Z yes / X no");
}

void DrawRunEnd(Platform& platform, bool new_best) {
    platform.DrawText(END_X, END_Y, COLOR_WHITE, "Z: BACK TO THE LIST");
    if (new_best) platform.DrawText(END_X, END_Y + LINE_GAP, BEST_COLOR, "NEW BEST SCORE");
}

void DrawPracticeMark(Platform& platform, const std::string& assists) {
    platform.DrawText(PANEL_X, PRACTICE_Y, NOTICE_COLOR, "PRACTICE");
    if (!assists.empty()) platform.DrawText(PANEL_X, PRACTICE_Y + PANEL_LINE, NOTICE_COLOR, assists.c_str());
}

void DrawPracticeHits(Platform& platform, const std::vector<std::string>& lines) {
    int y = PRACTICE_Y + 2 * PANEL_LINE;
    platform.DrawText(PANEL_X, y, COLOR_WHITE, lines.empty() ? "NO HITS" : "HITS BY WAVE");
    for (size_t i = 0; i < lines.size() && i < MAX_HIT_LINES; ++i) {
        y += PANEL_LINE;
        platform.DrawText(PANEL_X, y, COLOR_WHITE, lines[i].c_str());
    }
}

void DrawPracticeHint(Platform& platform) {
    platform.DrawText(HINT_X, PRACTICE_HINT_Y, HINT_COLOR, "W PRACTICE  BACKSPACE (HELD) REWIND");
}

void DrawScreenshotNote(Platform& platform) {
    platform.DrawText(PANEL_X, SCREENSHOT_Y, HEADING_COLOR, "SCREENSHOT SAVED");
}

void DrawHitboxMarker(Platform& platform, double x, double y) {
    const int half = static_cast<int>(SHIP_HALF);
    const int left = static_cast<int>(x) - half, top = static_cast<int>(y) - half;
    const int right = static_cast<int>(x) + half, bottom = static_cast<int>(y) + half;
    platform.DrawBox(left - MARKER_RING, top - MARKER_RING, right + MARKER_RING, bottom + MARKER_RING, RING_COLOR, false);
    platform.DrawBox(left, top, right, bottom, MARKER_COLOR, true);
}

namespace {

std::string MenuHintLine(const char* fire_key, bool daily) {
    std::string line = fire_key != nullptr ? fire_key : "Z";
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    line += std::string(" START") + HINT_GAP + "F1 SETTINGS" + HINT_GAP + "R REPLAYS";
    if (daily) line += std::string(HINT_GAP) + "D DAILY";
    return line;
}

}  // namespace

void DrawMenuHints(Platform& platform, const char* fire_key, bool daily) {
    platform.DrawText(HINT_X, HINT_Y, HINT_COLOR, MenuHintLine(fire_key, daily).c_str());
}

MenuHint MenuHintAt(int x, int y, const char* fire_key, bool daily) {
    constexpr MenuHint kWords[] = {MenuHint::START, MenuHint::SETTINGS, MenuHint::REPLAYS, MenuHint::DAILY};
    static_assert(sizeof kWords / sizeof kWords[0] == MENU_HINT_COUNT - 1, "one word per hint");
    if (y < HINT_Y - HINT_TAP_SLACK || y >= HINT_Y + HINT_TAP_HEIGHT) return MenuHint::NONE;
    const std::string line = MenuHintLine(fire_key, daily);
    const size_t gap = std::strlen(HINT_GAP);
    size_t start = 0;
    for (const MenuHint word : kWords) {
        if (start >= line.size()) break;
        size_t end = line.find(HINT_GAP, start);
        if (end == std::string::npos) end = line.size();
        // The word's cells and half the gap on either side.
        const int left = HINT_X + static_cast<int>(start) * HINT_CELL - HINT_CELL;
        const int right = HINT_X + static_cast<int>(end) * HINT_CELL + HINT_CELL;
        if (x >= left && x < right) return word;
        start = end + gap;
    }
    return MenuHint::NONE;
}
