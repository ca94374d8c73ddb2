// Practice assists read and written as words.
#include "run/records/practice_assists.h"

#include <cstdio>

#include "core/numbers.h"

namespace {
// The value must also be a multiple of PRACTICE_SPEED_STEP, so 75 fails and 70 passes.
bool ValidSpeed(uint64_t speed) {
    return speed >= MIN_PACE_PERCENT && speed <= FULL_PACE_PERCENT && speed % PRACTICE_SPEED_STEP == 0;
}

// value is set even for a word that is neither "yes" nor "no"; the false return is what marks such
// a word.
bool YesNo(const std::string& word, bool& value) {
    value = word == "yes";
    return word == "yes" || word == "no";
}
}  // namespace

bool ParseAssistList(const std::string& text, PracticeAssists& assists, std::string& error) {
    // Assists the list does not name keep their defaults.
    assists = PracticeAssists();
    bool seen_invincible = false, seen_speed = false, seen_hitbox = false;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        // The word runs from from to the next comma or to the end. An empty text, or a list such
        // as "a,,b", yields an empty word, and that word gets the unknown-word error.
        const std::string word = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const std::string speed_prefix = "speed=";
        bool twice = false;
        if (word == "invincible") {
            twice = seen_invincible;
            seen_invincible = assists.invincible = true;
        } else if (word == "hitbox") {
            twice = seen_hitbox;
            seen_hitbox = assists.hitbox = true;
        } else if (word.compare(0, speed_prefix.size(), speed_prefix) == 0) {
            uint64_t speed = 0;
            if (!ParseWholeNumber(word.substr(speed_prefix.size()), FULL_PACE_PERCENT, speed) || !ValidSpeed(speed)) {
                error = "--assist speed= takes 50, 60, 70, 80, 90 or 100 (per cent)";
                return false;
            }
            twice = seen_speed;
            seen_speed = true;
            assists.speed = static_cast<int>(speed);
        } else {
            error = "--assist takes invincible, speed=P and hitbox, separated by commas";
            return false;
        }
        // A repeat is refused even when it agrees with the first, as in "hitbox,hitbox".
        if (twice) {
            error = "--assist names one assist twice";
            return false;
        }
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

std::string AssistTitle(const PracticeAssists& assists) {
    std::string title;
    auto add = [&](const std::string& word) { title += (title.empty() ? "" : " ") + word; };
    if (assists.invincible) add("INVINCIBLE");
    // Speed is shown only when it is below full, so speed 50 with hitbox gives "SPEED 50% HITBOX".
    if (assists.speed != FULL_PACE_PERCENT) add("SPEED " + std::to_string(assists.speed) + "%");
    if (assists.hitbox) add("HITBOX");
    return title;
}

// Lives 3, speed 70 and invincible give "lives 3 speed 70 invincible yes hitbox no".
std::string AssistsLineValue(int lives, const PracticeAssists& assists) {
    return "lives " + std::to_string(lives) + " speed " + std::to_string(assists.speed) + " invincible " +
           (assists.invincible ? "yes" : "no") + " hitbox " + (assists.hitbox ? "yes" : "no");
}

bool ParseAssistsLineValue(const std::string& value, int& lives, PracticeAssists& assists) {
    // Four bytes hold a %3s word and its terminator.
    char invincible[4] = {}, hitbox[4] = {};
    unsigned read_lives = 0, speed = 0;
    int used = 0;
    // Read, then written back: only the exact form the game writes is taken.
    if (std::sscanf(value.c_str(), "lives %1u speed %3u invincible %3s hitbox %3s%n", &read_lives, &speed, invincible,
                    hitbox, &used) != 4 ||
        static_cast<size_t>(used) != value.size()) {
        return false;
    }
    if (read_lives < PRACTICE_MIN_LIVES || read_lives > PRACTICE_MAX_LIVES || !ValidSpeed(speed)) return false;
    if (!YesNo(invincible, assists.invincible) || !YesNo(hitbox, assists.hitbox)) return false;
    lives = static_cast<int>(read_lives);
    assists.speed = static_cast<int>(speed);
    // Writing the values back and comparing refuses the loose forms sscanf lets through, such as
    // doubled spaces or "speed 070".
    return AssistsLineValue(lives, assists) == value;
}
