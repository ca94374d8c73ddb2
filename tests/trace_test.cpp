// The trace digest's byte layout and the trace line, on hand-made states.
#include <gtest/gtest.h>

#include <cstring>

#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/player.h"
#include "player/shots.h"
#include "shell/state.h"
#include "shell/game.h"
#include "world/random.h"
#include "run/state/trace.h"
#include "tests/game_fixture.h"
#include "world/particles.h"

namespace {
// FNV-1a written out independently of the game's, over explicit bytes.
uint64_t Fnv(const std::vector<uint8_t>& bytes) {
    // Starts from the offset basis; each byte is XORed in, then the 64-bit FNV prime multiplies,
    // so no bytes at all leave the basis.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

void Append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
}  // namespace

TEST(Trace, EmptyFieldHasTheOffsetBasis) {
    // With every list empty the digest hashes no bytes at all.
    ResetGameGlobals();
    EXPECT_EQ(StateDigest(), 0xcbf29ce484222325ull);
}

TEST(Trace, DigestCoversEveryListInOrderWithLittleEndianFields) {
    ResetGameGlobals();
    ENEMY_BODY* enemy = NewEnemyLinear(1.5, -2, 0, 0, 7);
    // Set after creation, so the digest must read fields as they stand when it runs, not as they
    // were made.
    enemy->count = 3;
    NewSubTatenaga(0, 0, 1, 0)->count = 258;
    NewBulletStall(0.5, 1, 2, -1);
    // -0.0 equals 0.0, yet its expected bytes carry the sign bit: the digest hashes a double's raw
    // bytes, not its value.
    shot_list.LinkAtHead(new PLAYER_SHOT{-0.0, 4, nullptr, nullptr});
    PARTICLE* p = new PARTICLE{};
    p->x = 1;
    p->y = 2;
    p->size = 36;
    p->count = 1;
    p->life = -1;
    particle_list.LinkAtHead(p);

    // Records in list order, each behind its one-letter tag, every double as eight little-endian
    // bytes.
    std::vector<uint8_t> bytes;
    Append(bytes, {'E', 0});
    Append(bytes, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F});  // 1.5
    Append(bytes, {0, 0, 0, 0, 0, 0, 0, 0xC0});     // -2
    Append(bytes, {3, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0});
    Append(bytes, {'S', 0, 2, 1, 0, 0});
    Append(bytes, {'B', 4});
    Append(bytes, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F});  // 0.5
    Append(bytes, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});  // 1
    Append(bytes, {0, 0, 0, 0, 0, 0, 0, 0x40});     // 2
    Append(bytes, {0, 0, 0, 0, 0, 0, 0xF0, 0xBF});  // -1
    Append(bytes, {'H'});
    Append(bytes, {0, 0, 0, 0, 0, 0, 0, 0x80});     // -0.0
    Append(bytes, {0, 0, 0, 0, 0, 0, 0x10, 0x40});  // 4
    Append(bytes, {'P'});
    Append(bytes, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    Append(bytes, {0, 0, 0, 0, 0, 0, 0, 0x40});
    Append(bytes, {36, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(StateDigest(), Fnv(bytes));
    // Takes the hand-linked objects out of the lists before later tests run.
    ResetGameGlobals();
}

TEST(Trace, LineHasEighteenFieldsWithFullPrecisionPositions) {
    ResetGameGlobals();
    game_state = STATE_PAUSE;
    stage_index = 7;
    menu_cursor = 10;
    stage_frame = 1234;
    score = 50;
    lives = 2;
    invincible_timer = 209;
    shot_cooldown = 4;
    player_x = 202.59999990463257;
    player_y = 500;
    NewEnemyStopToBack(1, 1, 99);
    NewBulletNormal(1, 1, 1, 1);
    NewBulletNormal(1, 1, 1, 1);
    // The counter is read, not assumed: the line carries whatever it reports.
    InitRandom(5);
    uint64_t draws = RandDrawCount();
    char expected[200];
    // Fields in argument order; the position keeps enough digits to give back the very double, and
    // the digest closes the line as sixteen hex digits.
    std::snprintf(expected, sizeof expected, "41 3 7 10 1234 50 2 209 4 202.59999990463257 500 1 0 2 0 0 %llu %016llx",
                  static_cast<unsigned long long>(draws), static_cast<unsigned long long>(StateDigest()));
    EXPECT_EQ(TraceLine(41), expected);
    ResetGameGlobals();
}
