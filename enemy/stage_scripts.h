// The ten stage scripts: each calls its timeline's waves every frame.
#pragma once

#include "world/stage_table.h"

using StageScript = void (*)();

// One per menu entry; "QUIT" has an empty one that nothing calls.
extern const StageScript stage_scripts[MENU_ENTRIES];
