// Trace lines, the state digest and the object dump.
#include "run/trace.h"

#include <cinttypes>
#include <cstring>

#include "core/fnv.h"
#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/player.h"
#include "player/shots.h"
#include "shell/game.h"
#include "world/random.h"
#include "world/particles.h"

namespace {
// Feeds values in little-endian byte order whatever the machine's order is.
struct Digest : Fnv1a {
    // Four bytes, low byte first, whatever the machine's order.
    void Int(int32_t value) {
        uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void Double(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(bits >> (8 * i)));
    }
};
}  // namespace

// Each object feeds its tag, then its kind for enemies, sub-emitters and bullets, then a fixed set
// of fields. A field not fed here can change without changing the digest.
uint64_t StateDigest() {
    Digest d;
    for (const ENEMY_BODY* e = enemy_list.head; e != nullptr; e = e->next) {
        d.Byte('E');
        d.Byte(e->kind);
        d.Double(e->x);
        d.Double(e->y);
        d.Int(e->count);
        d.Int(e->hp);
        d.Int(e->pattern);
    }
    for (const ENEMY_SUB* s = sub_list.head; s != nullptr; s = s->next) {
        d.Byte('S');
        d.Byte(s->kind);
        d.Int(s->count);
    }
    for (const ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) {
        d.Byte('B');
        d.Byte(b->kind);
        d.Double(b->x);
        d.Double(b->y);
        d.Double(b->speed);
        d.Double(b->angle);
    }
    for (const PLAYER_SHOT* s = shot_list.head; s != nullptr; s = s->next) {
        d.Byte('H');
        d.Double(s->x);
        d.Double(s->y);
    }
    for (const PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
        d.Byte('P');
        d.Double(p->x);
        d.Double(p->y);
        d.Int(p->size);
        d.Int(p->count);
        d.Int(p->life);
    }
    return d.h;
}

std::string TraceLine(int64_t pass) {
    char line[512];
    // Eighteen fields: the pass, eight ints, the player position at full precision, five list
    // sizes, the draw count and the digest.
    std::snprintf(line, sizeof line,
                  "%" PRId64 " %d %d %d %d %d %d %d %d %.17g %.17g %zu %zu %zu %zu %zu %" PRIu64 " %016" PRIx64,
                  pass, game_state, stage_index, menu_cursor, stage_frame, score, lives, invincible_timer,
                  shot_cooldown, player_x, player_y, enemy_list.Size(), sub_list.Size(), bullet_list.Size(),
                  shot_list.Size(), particle_list.Size(), RandDrawCount(), StateDigest());
    return line;
}

// The same lists, in the same order and with the same fields as StateDigest, so a digest
// difference can be traced to an object line.
void DumpObjects(FILE* out) {
    for (const ENEMY_BODY* e = enemy_list.head; e != nullptr; e = e->next) {
        std::fprintf(out, "E %d %.17g %.17g %d %d %d\n", e->kind, e->x, e->y, e->count, e->hp, e->pattern);
    }
    for (const ENEMY_SUB* s = sub_list.head; s != nullptr; s = s->next) {
        std::fprintf(out, "S %d %d\n", s->kind, s->count);
    }
    for (const ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) {
        std::fprintf(out, "B %d %.17g %.17g %.17g %.17g\n", b->kind, b->x, b->y, b->speed, b->angle);
    }
    for (const PLAYER_SHOT* s = shot_list.head; s != nullptr; s = s->next) {
        std::fprintf(out, "H %.17g %.17g\n", s->x, s->y);
    }
    for (const PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
        std::fprintf(out, "P %.17g %.17g %d %d %d\n", p->x, p->y, p->size, p->count, p->life);
    }
}
