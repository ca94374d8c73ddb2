// Every colour the game draws with, as 0xRRGGBB: the field's objects first, then the screens'.
#pragma once

#include <cstdint>

// The field. The particles' own colours are a table the random stream indexes (view/particles.cpp).
constexpr uint32_t GRID_COLOR = 0x303030;
constexpr uint32_t ENEMY_FILL = 0x00FF00;
constexpr uint32_t ENEMY_OUTLINE = 0x008000;
constexpr uint32_t SHOT_FILL = 0x0000FF;
constexpr uint32_t SHOT_OUTLINE = 0x000080;
constexpr uint32_t SHIP_COLOR = 0xFF0000;
constexpr uint32_t SHIP_INVINCIBLE_COLOR = 0x00FFFF;
constexpr uint32_t BULLET_FILL = 0xFFFFFF;
constexpr uint32_t BULLET_OUTLINE = 0x808080;
constexpr uint32_t PLAIN_PARTICLE_FILL = 0x008000;
constexpr uint32_t PLAIN_PARTICLE_OUTLINE = 0x000000;
constexpr uint32_t COLORFUL_PARTICLE_OUTLINE = 0x800000;

// Text and the screens around the field, by what they say rather than how they look.
constexpr uint32_t COLOR_WHITE = 0xFFFFFF;     // ordinary text
constexpr uint32_t COLOR_YELLOW = 0xFFFF00;    // the chosen line, a question, a new best
constexpr uint32_t DIMMED_COLOR = 0x808080;    // a line that cannot be chosen (a damaged replay)
constexpr uint32_t HINT_COLOR = 0xA0A0A0;      // which keys do what
constexpr uint32_t HEADING_COLOR = 0x80C0FF;   // column and section headings, passing notes
constexpr uint32_t NOTICE_COLOR = 0xFF8060;    // PRACTICE, a setting's warning
constexpr uint32_t ALERT_COLOR = 0xFF4040;     // a failed check
constexpr uint32_t DAILY_COLOR = 0xFFC040;     // the daily seed's mark
constexpr uint32_t PROGRESS_COLOR = 0x00A0FF;  // the viewer's position bar
constexpr uint32_t PANEL_COLOR = 0x202020;     // the right-hand panel and boxes on it
constexpr uint32_t PLATE_COLOR = 0x101010;     // behind a menu or question over the field
constexpr uint32_t SCREEN_BACKGROUND = 0x101018;  // a screen that replaces the field (settings)
