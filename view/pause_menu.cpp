// The pause menu's entries, cursor and drawing.
#include "view/pause_menu.h"

#include "view/draw.h"

namespace {

struct PauseEntry {
    const char* text;
    PauseAction action;
};

constexpr PauseEntry kEntries[] = {
    {"RESUME", PauseAction::RESUME},
    {"RESTART STAGE", PauseAction::RESTART},
    {"SETTINGS (F1)", PauseAction::SETTINGS},
    {"BACK TO MENU", PauseAction::BACK_TO_MENU},
};
constexpr int PAUSE_ENTRY_COUNT = 4;
static_assert(sizeof kEntries / sizeof kEntries[0] == PAUSE_ENTRY_COUNT, "one row per entry");

// Below the "PAUSE" banner at (200, 200), on a dark plate so bullets do not hide the text.
constexpr int MENU_X = 200;
constexpr int MENU_Y = 236;
constexpr int LINE_GAP = 24;

}  // namespace

PauseAction PauseMenu::Step(bool up, bool down, bool choose) {
    if (choose) return kEntries[cursor_].action;
    if (up) {
        cursor_ = (cursor_ + PAUSE_ENTRY_COUNT - 1) % PAUSE_ENTRY_COUNT;
    } else if (down) {
        cursor_ = (cursor_ + 1) % PAUSE_ENTRY_COUNT;
    }
    return PauseAction::NONE;
}

PauseAction PauseMenu::ChooseAt(int x, int y) {
    // An entry's band: from half a gap above its text to half a gap below, across the plate.
    const int band = y - (MENU_Y - LINE_GAP / 4);
    if (x < MENU_X - 12 || x > MENU_X + 150 || band < 0) return PauseAction::NONE;
    const int entry = band / LINE_GAP;
    if (entry >= PAUSE_ENTRY_COUNT) return PauseAction::NONE;
    cursor_ = entry;
    return kEntries[entry].action;
}

void PauseMenu::Draw(Platform& platform) const {
    platform.DrawBox(MENU_X - 12, MENU_Y - 8, MENU_X + 150, MENU_Y + LINE_GAP * PAUSE_ENTRY_COUNT + 4, PLATE_COLOR,
                     true);
    platform.DrawBox(MENU_X - 12, MENU_Y - 8, MENU_X + 150, MENU_Y + LINE_GAP * PAUSE_ENTRY_COUNT + 4, PANEL_COLOR,
                     false);
    for (int i = 0; i < PAUSE_ENTRY_COUNT; ++i) {
        platform.DrawText(MENU_X, MENU_Y + LINE_GAP * i, i == cursor_ ? COLOR_YELLOW : COLOR_WHITE, kEntries[i].text);
    }
}
