// The fire pattern table: what an enemy fires, chosen by its pattern number.
#pragma once

class ENEMY_BODY;

constexpr int FIRE_PATTERN_COUNT = 81;       // patterns 0 ... 80
constexpr int FIRE_PATTERN_TABLE_SIZE = 100;  // 81 ... 99 fire nothing

using FirePattern = void (*)(ENEMY_BODY& enemy);

extern const FirePattern fire_pattern_table[FIRE_PATTERN_TABLE_SIZE];
