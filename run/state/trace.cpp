// Trace lines, the state digest and the object dump: visitors of the state's walk.
#include "run/state/trace.h"

#include <cinttypes>
#include <cstring>

#include "core/fnv.h"
#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/shots.h"
#include "shell/state.h"
#include "world/particles.h"
#include "world/random.h"

namespace {
// The digest's fields in little-endian byte order whatever the machine's order is.
struct Digest : Fnv1a {
    // Only IN_DIGEST fields are fed, low byte first; for example, 258 feeds 02 01 00 00 on any
    // machine.
    void Int(int& value, const Field& field) {
        if ((field.uses & IN_DIGEST) == 0) return;
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(bits >> (8 * i)));
    }
    // The double's bits, low byte first, so the same value gives the same digest on any machine.
    void Double(double& value, const Field& field) {
        if ((field.uses & IN_DIGEST) == 0) return;
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(bits >> (8 * i)));
    }
    // Child pointers are not hashed, so the digest does not depend on where bullets sit in memory.
    template <typename T>
    void Child(T&) {}
};

// The same fields as text, one object a line.
struct Dump {
    FILE* out;
    // Prints the same IN_DIGEST fields the digest hashes. %.17g gives enough digits to tell any
    // two doubles apart.
    void Int(int& value, const Field& field) {
        if ((field.uses & IN_DIGEST) != 0) std::fprintf(out, " %d", value);
    }
    void Double(double& value, const Field& field) {
        if ((field.uses & IN_DIGEST) != 0) std::fprintf(out, " %.17g", value);
    }
    template <typename T>
    void Child(T&) {}
};

// Each object list from its head: a tag, the class where there are several, then the fields.
template <typename V>
void WalkObjects(V& v, void (*begin)(V&, char tag, int kind), void (*end)(V&)) {
    // Always enemies, sub-emitters, bullets, shots, then particles, each from its head. Changing
    // this order changes every digest.
    for (ENEMY_BODY* e = enemy_list.head; e != nullptr; e = e->next) {
        begin(v, 'E', e->kind);
        EnemyFields(v, *e);
        end(v);
    }
    for (ENEMY_SUB* s = sub_list.head; s != nullptr; s = s->next) {
        begin(v, 'S', s->kind);
        SubFields(v, *s);
        end(v);
    }
    for (ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) {
        begin(v, 'B', b->kind);
        BulletFields(v, *b);
        end(v);
    }
    for (PLAYER_SHOT* s = shot_list.head; s != nullptr; s = s->next) {
        begin(v, 'H', -1);
        s->Fields(v);
        end(v);
    }
    for (PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
        begin(v, 'P', -1);
        p->Fields(v);
        end(v);
    }
}

// The trace line's columns after the pass, as the globals' walk numbers them.
constexpr int TRACE_COLUMNS = 10;
// Slot 0 is unused: the globals' walk numbers columns from 1, and a field with column 0 or less is
// left out. Line, Stream and Bytes do nothing, so GlobalFields can drive this visitor too.
struct Columns {
    std::string text[TRACE_COLUMNS + 1];
    void Line(const char*) {}
    void Stream() {}
    void Bytes(uint8_t*, size_t, const Field&) {}
    void Int(int& value, const Field& field) {
        if (field.column > 0) text[field.column] = std::to_string(value);
    }
    void Double(double& value, const Field& field) {
        if (field.column <= 0) return;
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", value);
        text[field.column] = number;
    }
};
}  // namespace

// Each object feeds its tag byte, then its kind as one byte where it has one (shots and particles
// pass -1), then its fields. The snapshot's CLASS field keeps kinds within 0 to 255.
uint64_t StateDigest() {
    Digest d;
    WalkObjects<Digest>(
        d,
        [](Digest& v, char tag, int kind) {
            v.Byte(static_cast<uint8_t>(tag));
            if (kind >= 0) v.Byte(static_cast<uint8_t>(kind));
        },
        [](Digest&) {});
    return d.h;
}

// The pass, 10 columns, the five list sizes, the draw count and the digest make the 18 fields.
std::string TraceLine(int64_t pass) {
    Columns columns;
    GlobalFields(columns);
    std::string line = std::to_string(pass);
    for (int c = 1; c <= TRACE_COLUMNS; ++c) line += ' ' + columns.text[c];
    char tail[160];
    std::snprintf(tail, sizeof tail, " %zu %zu %zu %zu %zu %" PRIu64 " %016" PRIx64, enemy_list.Size(), sub_list.Size(),
                  bullet_list.Size(), shot_list.Size(), particle_list.Size(), RandDrawCount(), StateDigest());
    return line + tail;
}

// The tag, the kind where there is one, then each field after a space; the end callback closes the
// line.
void DumpObjects(FILE* out) {
    Dump dump{out};
    WalkObjects<Dump>(
        dump,
        [](Dump& v, char tag, int kind) {
            std::fputc(tag, v.out);
            if (kind >= 0) std::fprintf(v.out, " %d", kind);
        },
        [](Dump& v) { std::fputc('\n', v.out); });
}
