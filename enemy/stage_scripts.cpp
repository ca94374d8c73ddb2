// Stage timelines (filled in with the wave catalogue).
#include "enemy/stage_scripts.h"

namespace {
void NoScript() {}
}  // namespace

const StageScript stage_scripts[MENU_ENTRIES] = {
    NoScript, NoScript, NoScript, NoScript, NoScript, NoScript, NoScript, NoScript, NoScript, NoScript, NoScript,
};
