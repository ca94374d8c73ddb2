// Snapshot text: one walk over every field, used both to write it and to read it back.
#include "run/snapshot.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/fnv.h"
#include "enemy/enemy.h"
#include "world/stage_table.h"
#include "fire/bullet.h"
#include "fire/patterns.h"
#include "fire/sub.h"
#include "player/player.h"
#include "player/shots.h"
#include "run/snapshot_limits.h"
#include "run/trace.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "world/random.h"
#include "world/particles.h"
#include "view/scene.h"

namespace {
const char* const FIRST_LINE = "vandrel snapshot ";
// Format 1 had no check of its own: its digest covers the objects only.
constexpr int FIRST_CHECKED_FORMAT = 2;
// Every int of the game stays far below this; a larger one can only come from a damaged file and
// would overflow the game's counters.
constexpr int64_t MAX_INT_FIELD = 1000000000;

// Appends fields to the current line.
struct Writer {
    std::string text;

    void Word(const char* word) {
        text += word;
        text += ' ';
    }
    void D(const double& value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        U64(bits);
    }
    void I(const int& value) { text += std::to_string(value) + ' '; }
    void U64(const uint64_t& value) {
        char word[24];
        std::snprintf(word, sizeof word, "%016" PRIx64 " ", value);
        text += word;
    }
    void U32(const uint32_t& value) {
        char word[16];
        std::snprintf(word, sizeof word, "%08" PRIx32 " ", value);
        text += word;
    }
    void Bytes(const uint8_t* bytes, size_t n) {
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < n; ++i) {
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 15];
        }
        text += ' ';
    }
    void EndLine() {
        if (!text.empty() && text.back() == ' ') text.pop_back();
        text += '\n';
    }
};

// Reads the fields of one line at a time; the first fault is kept and later reads do nothing.
struct Reader {
    const std::string& text;
    size_t pos = 0;
    size_t line_start = 0;  // where the current line begins
    int line_no = 0;
    std::vector<std::string> words;
    size_t next = 0;
    std::string error;

    explicit Reader(const std::string& t) : text(t) {}

    bool ok() const { return error.empty(); }
    void Fail(const std::string& why) {
        if (ok()) error = "snapshot line " + std::to_string(line_no) + ": " + why;
    }
    // Takes the next line; false at the end of the text.
    bool NextLine() {
        if (!ok() || pos >= text.size()) return false;
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        line_start = pos;
        words.clear();
        next = 0;
        size_t i = pos;
        while (i < end) {
            while (i < end && (text[i] == ' ' || text[i] == '\r')) ++i;
            size_t start = i;
            while (i < end && text[i] != ' ' && text[i] != '\r') ++i;
            if (i > start) words.push_back(text.substr(start, i - start));
        }
        pos = end + 1;
        ++line_no;
        return true;
    }
    bool Expect(const char* tag) {
        if (!NextLine()) {
            Fail(std::string("missing '") + tag + "' line");
            return false;
        }
        if (words.empty() || words[0] != tag) {
            Fail(std::string("expected '") + tag + "'");
            return false;
        }
        next = 1;
        return true;
    }
    const std::string* Take() {
        if (!ok()) return nullptr;
        if (next >= words.size()) {
            Fail("too few fields");
            return nullptr;
        }
        return &words[next++];
    }
    bool Hex(uint64_t& value, size_t digits) {
        const std::string* w = Take();
        if (w == nullptr) return false;
        if (w->size() != digits) {
            Fail("a field must be " + std::to_string(digits) + " hex digits");
            return false;
        }
        value = 0;
        for (char c : *w) {
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) {
                Fail("not a hex digit");
                return false;
            }
            value = value * 16 + static_cast<uint64_t>(d);
        }
        return true;
    }
    void D(double& value) {
        uint64_t bits;
        if (Hex(bits, 16)) std::memcpy(&value, &bits, sizeof value);
    }
    void U64(uint64_t& value) { Hex(value, 16); }
    void U32(uint32_t& value) {
        uint64_t v;
        if (Hex(v, 8)) value = static_cast<uint32_t>(v);
    }
    void I(int& value) {
        const std::string* w = Take();
        if (w == nullptr) return;
        size_t i = (*w)[0] == '-' ? 1 : 0;
        if (i == w->size() || w->size() > 11) return Fail("not a whole number");
        int64_t v = 0;
        for (; i < w->size(); ++i) {
            if ((*w)[i] < '0' || (*w)[i] > '9') return Fail("not a whole number");
            v = v * 10 + ((*w)[i] - '0');
        }
        if (v > MAX_INT_FIELD) return Fail("number out of range");
        value = static_cast<int>((*w)[0] == '-' ? -v : v);
    }
    void Bytes(uint8_t* bytes, size_t n) {
        const std::string* w = Take();
        if (w == nullptr) return;
        if (w->size() != 2 * n) return Fail("wrong length of a byte field");
        for (size_t i = 0; i < n; ++i) {
            int v = 0;
            for (int k = 0; k < 2; ++k) {
                char c = (*w)[2 * i + k];
                int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (d < 0) return Fail("not a hex digit");
                v = v * 16 + d;
            }
            bytes[i] = static_cast<uint8_t>(v);
        }
    }
    void EndLine() {
        if (ok() && next != words.size()) Fail("too many fields");
    }
};

// A word from the file as an error may quote it: short, and nothing but printable ASCII.
std::string Shown(const std::string& word) {
    constexpr size_t MAX_SHOWN = 12;
    std::string shown = word.substr(0, MAX_SHOWN);
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return shown;
}

uint64_t TextCheck(const char* text, size_t size) {
    Fnv1a check;
    check.Bytes(text, size);
    return check.h;
}

void InRange(Reader& r, int value, int low, int high, const char* what) {
    if (value < low || value > high) r.Fail(std::string(what) + " out of range");
}
void InRange(Writer&, int, int, int, const char*) {}
// A double within [low, high]; NaN never is.
void Within(Reader& r, double value, double low, double high, const char* what) {
    if (!(value >= low && value <= high)) r.Fail(std::string(what) + " out of range");
}
void Within(Writer&, double, double, double, const char*) {}
template <typename Io>
void Finite(Io& io, double value, const char* what) {
    constexpr double LARGEST = std::numeric_limits<double>::max();
    Within(io, value, -LARGEST, LARGEST, what);
}
template <typename Io>
void Magnitude(Io& io, double value, double limit, const char* what) {
    Within(io, value, -limit, limit, what);
}
template <typename Io>
void Position(Io& io, double x, double y) {
    Within(io, x, -SNAPSHOT_POSITION_MARGIN, FIELD_WIDTH + SNAPSHOT_POSITION_MARGIN, "x");
    Within(io, y, -SNAPSHOT_POSITION_MARGIN, FIELD_HEIGHT + SNAPSHOT_POSITION_MARGIN, "y");
}
template <typename Io>
void Count(Io& io, int value, const char* what) {
    InRange(io, value, 0, MAX_INT_FIELD, what);
}

// Line tags: written by the writer, demanded by the reader.
struct Tag {
    static bool Begin(Writer& w, const char* tag) {
        w.Word(tag);
        return true;
    }
    static bool Begin(Reader& r, const char* tag) { return r.Expect(tag); }
};

// The longest stage: no stage frame goes past it.
int LongestStage() { return *std::max_element(stage_length, stage_length + MENU_ENTRIES); }

// The scalars. Reading writes straight into the globals (a failed restore puts them back), but
// for the best scores: they are the player's own and are written, never restored.
template <typename Io>
void Globals(Io& io, uint64_t& pass_bits, int (&scores)[HIGH_SCORE_COUNT]) {
    if (Tag::Begin(io, "pass")) io.U64(pass_bits);
    io.EndLine();
    if (Tag::Begin(io, "game")) {
        io.I(game_state);
        io.I(stage_index);
        io.I(menu_cursor);
        io.I(stage_frame);
        io.I(score);
    }
    io.EndLine();
    InRange(io, game_state, STATE_PLAY, STATE_MENU, "game state");
    InRange(io, stage_index, 0, STAGE_COUNT - 1, "stage");
    InRange(io, menu_cursor, 0, MENU_QUIT, "menu cursor");
    InRange(io, stage_frame, 0, LongestStage(), "stage frame");
    if (Tag::Begin(io, "player")) {
        io.D(player_x);
        io.D(player_y);
        io.I(shot_cooldown);
        io.I(lives);
        io.I(invincible_timer);
        io.I(grid_scroll);
    }
    io.EndLine();
    Within(io, player_x, 0, FIELD_WIDTH, "ship x");
    Within(io, player_y, 0, FIELD_HEIGHT, "ship y");
    InRange(io, shot_cooldown, 0, SHOT_INTERVAL, "shot cooldown");
    InRange(io, lives, 0, PLAYER_START_LIVES, "lives");
    InRange(io, invincible_timer, 0, INVINCIBLE_FRAMES, "invincibility");
    Count(io, grid_scroll, "grid scroll");
    if (Tag::Begin(io, "keys")) {
        io.Bytes(key_prev, KEY_STATE_SIZE);
        io.Bytes(key_now, KEY_STATE_SIZE);
    }
    io.EndLine();
    for (int code = 0; code < KEY_STATE_SIZE; ++code) {
        InRange(io, key_prev[code] | key_now[code], 0, 1, "key state");
    }
    if (Tag::Begin(io, "scores")) {
        for (int& value : scores) {
            io.I(value);
            Count(io, value, "best score");
        }
    }
    io.EndLine();
}

template <typename Io>
void RandomLines(Io& io, RandomState& random) {
    if (Tag::Begin(io, "random")) {
        io.I(random.index);
        io.U64(random.draws);
        io.U32(random.last_seed);
    }
    io.EndLine();
    InRange(io, random.index, 0, RANDOM_STATE_WORDS + 1, "random index");
    if (Tag::Begin(io, "mt")) {
        for (uint32_t& word : random.words) io.U32(word);
    }
    io.EndLine();
}

// Speed and angle, as most classes have them.
template <typename Io>
void Heading(Io& io, double& speed, double& angle) {
    io.D(speed);
    io.D(angle);
    Magnitude(io, speed, SNAPSHOT_MAX_SPEED, "speed");
    Finite(io, angle, "angle");
}

// A per-pass step worked out from speed and angle.
template <typename Io>
void Step(Io& io, double& x, double& y) {
    io.D(x);
    io.D(y);
    Magnitude(io, x, SNAPSHOT_MAX_SPEED, "step");
    Magnitude(io, y, SNAPSHOT_MAX_SPEED, "step");
}

// A cosine and a sine worked out once.
template <typename Io>
void Direction(Io& io, double& c, double& s) {
    io.D(c);
    io.D(s);
    Magnitude(io, c, 1, "cosine");
    Magnitude(io, s, 1, "sine");
}

template <typename Io>
void EnemyFields(Io& io, ENEMY_BODY& e) {
    io.D(e.x);
    io.D(e.y);
    io.I(e.count);
    io.I(e.hp);
    io.I(e.pattern);
    Position(io, e.x, e.y);
    Count(io, e.count, "count");
    InRange(io, e.hp, 1, ENEMY_START_HP, "hit points");
    InRange(io, e.pattern, 0, FIRE_PATTERN_TABLE_SIZE - 1, "fire pattern");
    switch (e.kind) {
        case ENEMY_CLASS_LINEAR: {
            auto& l = static_cast<ENEMY_ACTION_LINEAR&>(e);
            Heading(io, l.speed, l.angle);
            break;
        }
        case ENEMY_CLASS_LINEAR_TO_TURN: {
            auto& l = static_cast<ENEMY_ACTION_LINEAR_TO_TURN&>(e);
            Heading(io, l.speed, l.angle);
            io.I(l.turn_frame);
            io.I(l.clockwise);
            Count(io, l.turn_frame, "turn frame");
            InRange(io, l.clockwise, 0, 1, "clockwise");
            break;
        }
        case ENEMY_CLASS_LINEAR_ACCEL: {
            auto& l = static_cast<ENEMY_ACTION_LINEAR_ACCEL&>(e);
            io.D(l.speed);
            io.D(l.accel);
            io.D(l.angle);
            Magnitude(io, l.speed, SNAPSHOT_MAX_SPEED, "speed");
            Magnitude(io, l.accel, SNAPSHOT_MAX_RATE, "acceleration");
            Finite(io, l.angle, "angle");
            break;
        }
        case ENEMY_CLASS_CURVE: {
            auto& l = static_cast<ENEMY_ACTION_CURVE&>(e);
            Heading(io, l.speed, l.angle);
            io.I(l.clockwise);
            InRange(io, l.clockwise, 0, 1, "clockwise");
            break;
        }
        case ENEMY_CLASS_STOP_TO_BACK:
        case ENEMY_CLASS_FORWARD_TO_STOP: break;
    }
}

ENEMY_BODY* MakeEnemy(int kind) {
    switch (kind) {
        case ENEMY_CLASS_LINEAR: return new ENEMY_ACTION_LINEAR(0, 0, 0, 0, 0);
        case ENEMY_CLASS_STOP_TO_BACK: return new ENEMY_ACTION_STOP_TO_BACK(0, 0, 0);
        case ENEMY_CLASS_LINEAR_TO_TURN: return new ENEMY_ACTION_LINEAR_TO_TURN(0, 0, 0, 0, 0, 0, 0);
        case ENEMY_CLASS_LINEAR_ACCEL: return new ENEMY_ACTION_LINEAR_ACCEL(0, 0, 0, 0, 0, 0);
        case ENEMY_CLASS_FORWARD_TO_STOP: return new ENEMY_ACTION_FORWARD_TO_STOP(0, 0, 0);
        case ENEMY_CLASS_CURVE: return new ENEMY_ACTION_CURVE(0, 0, 0, 0, 0, 0);
        default: return nullptr;
    }
}

ENEMY_SUB* MakeSub(int kind) {
    switch (kind) {
        case SUB_CLASS_TATENAGA: return new ENEMY_SUB_TATENAGA(0, 0, 0, 0);
        case SUB_CLASS_SEC_CHASE: return new ENEMY_SUB_SEC_CHASE(0, 0, 0, 0);
        case SUB_CLASS_SEC_VER: return new ENEMY_SUB_SEC_VER(0, 0, 0, 0);
        default: return nullptr;
    }
}

// Position of each bullet from the head, for the sub-emitters' children.
std::unordered_map<const ENEMY_BULLET*, int> BulletOrder() {
    std::unordered_map<const ENEMY_BULLET*, int> order;
    int i = 0;
    for (const ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) order[b] = i++;
    return order;
}

template <typename T>
void Discard(std::vector<T*>& objects) {
    for (T* object : objects) delete object;
    objects.clear();
}

// Links the objects so the list walks them in the order given.
template <typename T>
void LinkInOrder(ObjectList<T>& list, const std::vector<T*>& objects) {
    for (size_t i = objects.size(); i-- > 0;) list.LinkAtHead(objects[i]);
}
}  // namespace

// The bullets' worked-out steps are private to them; only the snapshot reads and writes them.
struct BulletSnapshot {
    template <typename Io>
    static void Fields(Io& io, ENEMY_BULLET& b) {
        io.D(b.x);
        io.D(b.y);
        Position(io, b.x, b.y);
        Heading(io, b.speed, b.angle);
        switch (b.kind) {
            case BULLET_CLASS_NORMAL: {
                auto& n = static_cast<ENEMY_BULLET_NORMAL&>(b);
                Step(io, n.step_x, n.step_y);
                break;
            }
            case BULLET_CLASS_ROLL: {
                auto& r = static_cast<ENEMY_BULLET_ROLL&>(b);
                io.D(r.center_x);
                io.D(r.center_y);
                io.D(r.radius);
                io.D(r.phase);
                io.I(r.clockwise);
                Position(io, r.center_x, r.center_y);
                Magnitude(io, r.radius, SNAPSHOT_MAX_RADIUS, "radius");
                Finite(io, r.phase, "phase");
                InRange(io, r.clockwise, 0, 1, "clockwise");
                Step(io, r.step_x, r.step_y);
                break;
            }
            case BULLET_CLASS_CURVE: {
                auto& c = static_cast<ENEMY_BULLET_CURVE&>(b);
                io.D(c.turn);
                Magnitude(io, c.turn, SNAPSHOT_MAX_RATE, "turn");
                break;
            }
            case BULLET_CLASS_ACCEL: {
                auto& a = static_cast<ENEMY_BULLET_ACCEL&>(b);
                io.D(a.accel);
                Magnitude(io, a.accel, SNAPSHOT_MAX_RATE, "acceleration");
                Direction(io, a.cos_angle, a.sin_angle);
                break;
            }
            case BULLET_CLASS_STALL: {
                auto& s = static_cast<ENEMY_BULLET_STALL&>(b);
                Direction(io, s.cos_angle, s.sin_angle);
                break;
            }
            case BULLET_CLASS_SIN: {
                auto& s = static_cast<ENEMY_BULLET_SIN&>(b);
                io.D(s.center_x);
                io.D(s.center_y);
                io.D(s.amplitude);
                io.D(s.phase);
                Position(io, s.center_x, s.center_y);
                Magnitude(io, s.amplitude, SNAPSHOT_MAX_RADIUS, "amplitude");
                Finite(io, s.phase, "phase");
                Step(io, s.step_x, s.step_y);
                Direction(io, s.cos_side, s.sin_side);
                break;
            }
        }
    }

    // The farthest a bullet can move in one pass, on either axis.
    static double Reach(const ENEMY_BULLET& b) {
        switch (b.kind) {
            case BULLET_CLASS_NORMAL: {
                auto& n = static_cast<const ENEMY_BULLET_NORMAL&>(b);
                return std::max(std::fabs(n.step_x), std::fabs(n.step_y));
            }
            // Braking never makes it faster: after its first move it goes at most 2 or its speed.
            case BULLET_CLASS_STALL: return std::max(std::fabs(b.speed), 2.0);
            default: return std::numeric_limits<double>::infinity();
        }
    }

    static ENEMY_BULLET* Make(int kind) {
        switch (kind) {
            case BULLET_CLASS_NORMAL: return new ENEMY_BULLET_NORMAL(0, 0, 0, 0);
            case BULLET_CLASS_ROLL: return new ENEMY_BULLET_ROLL(0, 0, 0, 0, 0, 0, 0);
            case BULLET_CLASS_CURVE: return new ENEMY_BULLET_CURVE(0, 0, 0, 0, 0);
            case BULLET_CLASS_ACCEL: return new ENEMY_BULLET_ACCEL(0, 0, 0, 0, 0);
            case BULLET_CLASS_STALL: return new ENEMY_BULLET_STALL(0, 0, 0, 0);
            case BULLET_CLASS_SIN: return new ENEMY_BULLET_SIN(0, 0, 0, 0, 0, 0);
            default: return nullptr;
        }
    }
};

namespace {
template <typename Io>
void SubFields(Io& io, ENEMY_SUB& s, int& child) {
    io.D(s.x);
    io.D(s.y);
    Position(io, s.x, s.y);
    Heading(io, s.speed, s.angle);
    io.I(s.count);
    io.I(child);
    Count(io, s.count, "count");
    if (s.kind == SUB_CLASS_SEC_CHASE) {
        auto& chase = static_cast<ENEMY_SUB_SEC_CHASE&>(s);
        io.I(chase.fire_time);
        Count(io, chase.fire_time, "fire time");
    }
}

template <typename Io>
void ShotFields(Io& io, PLAYER_SHOT& s) {
    io.D(s.x);
    io.D(s.y);
    Position(io, s.x, s.y);
}

template <typename Io>
void ParticleFields(Io& io, PARTICLE& p) {
    io.D(p.x);
    io.D(p.y);
    Position(io, p.x, p.y);
    Heading(io, p.speed, p.angle);
    io.I(p.size);
    io.I(p.colorful);
    io.I(p.count);
    io.I(p.life);
    InRange(io, p.size, 0, SNAPSHOT_MAX_PARTICLE_SIZE, "size");
    InRange(io, p.colorful, 0, 1, "colourful");
    InRange(io, p.count, 0, SNAPSHOT_MAX_PARTICLE_LIFE, "count");
    InRange(io, p.life, 0, SNAPSHOT_MAX_PARTICLE_LIFE, "life");
    Step(io, p.step_x, p.step_y);
}

// The objects read from a snapshot, not yet in the game's lists.
struct ReadObjects {
    std::vector<ENEMY_BODY*> enemies;
    std::vector<ENEMY_SUB*> subs;
    std::vector<int> children;
    std::vector<int> sub_lines;  // where each sub-emitter was read, for the errors about its child
    std::vector<ENEMY_BULLET*> bullets;
    std::vector<PLAYER_SHOT*> shots;
    std::vector<PARTICLE*> particles;

    ~ReadObjects() {
        Discard(enemies);
        Discard(subs);
        Discard(bullets);
        Discard(shots);
        Discard(particles);
    }
};

// False, with the line failed, when a list would grow past its limit.
template <typename T>
bool Room(Reader& r, const std::vector<T*>& list, size_t limit, const char* what) {
    if (list.size() < limit) return true;
    r.Fail("more than " + std::to_string(limit) + " " + what);
    return false;
}

// Reads object lines up to the digest line, which it leaves as the current line.
void ReadObjectLines(Reader& r, ReadObjects& out) {
    while (r.NextLine()) {
        if (r.words.empty()) return r.Fail("empty line");
        const std::string& tag = r.words[0];
        if (tag == "digest") return;
        r.next = 1;
        const bool room = tag == "H"   ? Room(r, out.shots, SNAPSHOT_MAX_SHOTS, "shots")
                          : tag == "P" ? Room(r, out.particles, SNAPSHOT_MAX_PARTICLES, "particles")
                          : tag == "E" ? Room(r, out.enemies, SNAPSHOT_MAX_ENEMIES, "enemies")
                          : tag == "S" ? Room(r, out.subs, SNAPSHOT_MAX_SUBS, "sub-emitters")
                          : tag == "B" ? Room(r, out.bullets, SNAPSHOT_MAX_BULLETS, "bullets")
                                       : true;
        if (!room) return;
        if (tag == "H") {
            out.shots.push_back(new PLAYER_SHOT{0, 0, nullptr, nullptr});
            ShotFields(r, *out.shots.back());
        } else if (tag == "P") {
            out.particles.push_back(new PARTICLE{});
            ParticleFields(r, *out.particles.back());
        } else {
            int kind = -1;
            r.I(kind);
            if (!r.ok()) return;
            if (tag == "E") {
                ENEMY_BODY* e = MakeEnemy(kind);
                if (e == nullptr) return r.Fail("unknown enemy class");
                out.enemies.push_back(e);
                EnemyFields(r, *e);
            } else if (tag == "S") {
                ENEMY_SUB* s = MakeSub(kind);
                if (s == nullptr) return r.Fail("unknown sub-emitter class");
                out.subs.push_back(s);
                out.children.push_back(-1);
                out.sub_lines.push_back(r.line_no);
                SubFields(r, *s, out.children.back());
            } else if (tag == "B") {
                ENEMY_BULLET* b = BulletSnapshot::Make(kind);
                if (b == nullptr) return r.Fail("unknown bullet class");
                out.bullets.push_back(b);
                BulletSnapshot::Fields(r, *b);
            } else {
                return r.Fail("unknown object '" + Shown(tag) + "'");
            }
        }
        r.EndLine();
        if (!r.ok()) return;
    }
    r.Fail("missing 'digest' line");
}

// The bullet class each sub-emitter class rides, and how far inside the field it keeps it.
BulletClass ChildClass(const ENEMY_SUB& s) {
    return s.kind == SUB_CLASS_SEC_CHASE ? BULLET_CLASS_STALL : BULLET_CLASS_NORMAL;
}
double ChildMargin(const ENEMY_SUB& s) {
    return s.kind == SUB_CLASS_TATENAGA ? SUB_TATENAGA_MARGIN : SUB_CHILD_MARGIN;
}

// A sub-emitter makes its child in its first pass, reads it from its second on, and ending
// removes it: from then on every child must be a bullet of the list, of the class the sub-emitter
// makes, and no two share one. The child must also be one that the bullet walk cannot delete
// while the sub-emitter still looks at it: one pass's move from inside the sub-emitter's box must
// stay inside the bullet limits, as it does for every child the game makes.
void AttachChildren(Reader& r, ReadObjects& objects) {
    std::vector<bool> taken(objects.bullets.size(), false);
    for (size_t i = 0; i < objects.subs.size(); ++i) {
        ENEMY_SUB& sub = *objects.subs[i];
        const int child = objects.children[i];
        r.line_no = objects.sub_lines[i];
        if (sub.count == 0) {
            if (child != -1) return r.Fail("a new sub-emitter has no bullet yet");
            continue;
        }
        if (child < 0 || static_cast<size_t>(child) >= objects.bullets.size() || taken[child]) {
            return r.Fail("sub-emitter " + std::to_string(i) + " has no bullet of its own");
        }
        const ENEMY_BULLET& bullet = *objects.bullets[child];
        if (bullet.kind != ChildClass(sub)) return r.Fail("sub-emitter " + std::to_string(i) + " rides the wrong bullet");
        if (!(BulletSnapshot::Reach(bullet) <= ChildMargin(sub) + BULLET_HALF)) {
            return r.Fail("sub-emitter " + std::to_string(i) + "'s bullet would leave the field under it");
        }
        taken[child] = true;
        sub.child = objects.bullets[child];
    }
}

template <typename T>
void ReplaceList(ObjectList<T>& list, std::vector<T*>& objects) {
    list.Clear();
    LinkInOrder(list, objects);
    objects.clear();
}

bool Restore(const std::string& text, int64_t& pass, std::string& error) {
    Reader r(text);
    if (!r.NextLine() || r.words.size() != 3 || r.words[0] + " " + r.words[1] + " " != FIRST_LINE) {
        error = "not a vandrel snapshot";
        return false;
    }
    int format = 0;
    for (int f = 1; f <= SNAPSHOT_FORMAT; ++f) {
        if (r.words[2] == std::to_string(f)) format = f;
    }
    if (format == 0) {
        error = "snapshot format " + Shown(r.words[2]) + " is not supported (this game reads versions 1 to " +
                std::to_string(SNAPSHOT_FORMAT) + ")";
        return false;
    }
    uint64_t pass_bits = 0;
    int scores[HIGH_SCORE_COUNT];
    Globals(r, pass_bits, scores);
    RandomState random = SaveRandomState();
    RandomLines(r, random);
    ReadObjects objects;
    if (r.ok()) ReadObjectLines(r, objects);
    const int digest_line = r.line_no;
    if (r.ok()) AttachChildren(r, objects);
    r.line_no = digest_line;
    uint64_t digest = 0;
    if (r.ok()) {
        r.next = 1;
        r.U64(digest);
        r.EndLine();
    }
    // From format 2 on, a check over every byte before it: the scalars, the stream and every
    // field of every object, where the digest covers only what the trace compares.
    if (r.ok() && format >= FIRST_CHECKED_FORMAT && r.Expect("check")) {
        const size_t checked = r.line_start;
        uint64_t check = 0;
        r.U64(check);
        r.EndLine();
        if (r.ok() && check != TextCheck(text.data(), checked)) r.Fail("the snapshot does not match its check");
    }
    if (r.ok() && !r.Expect("end")) r.error = "snapshot: missing 'end' line";
    if (r.ok() && pass_bits > (UINT64_C(1) << 62)) r.Fail("pass out of range");
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    RestoreRandomState(random);
    // Sub-emitters go before the bullets they point at, as the game clears them.
    ReplaceList(sub_list, objects.subs);
    ReplaceList(bullet_list, objects.bullets);
    ReplaceList(enemy_list, objects.enemies);
    ReplaceList(shot_list, objects.shots);
    ReplaceList(particle_list, objects.particles);
    if (StateDigest() != digest) {
        error = "snapshot: the restored objects do not give the digest they were saved with";
        return false;
    }
    pass = static_cast<int64_t>(pass_bits);
    return true;
}
}  // namespace

std::string TakeSnapshot(int64_t pass) {
    Writer w;
    w.text = std::string(FIRST_LINE) + std::to_string(SNAPSHOT_FORMAT) + "\n";
    uint64_t pass_bits = static_cast<uint64_t>(pass);
    Globals(w, pass_bits, high_scores);
    RandomState random = SaveRandomState();
    RandomLines(w, random);
    for (ENEMY_BODY* e = enemy_list.head; e != nullptr; e = e->next) {
        w.Word("E");
        w.I(e->kind);
        EnemyFields(w, *e);
        w.EndLine();
    }
    const std::unordered_map<const ENEMY_BULLET*, int> order = BulletOrder();
    for (ENEMY_SUB* s = sub_list.head; s != nullptr; s = s->next) {
        auto found = order.find(s->child);
        int child = found == order.end() ? -1 : found->second;
        w.Word("S");
        w.I(s->kind);
        SubFields(w, *s, child);
        w.EndLine();
    }
    for (ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) {
        w.Word("B");
        w.I(b->kind);
        BulletSnapshot::Fields(w, *b);
        w.EndLine();
    }
    for (PLAYER_SHOT* s = shot_list.head; s != nullptr; s = s->next) {
        w.Word("H");
        ShotFields(w, *s);
        w.EndLine();
    }
    for (PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
        w.Word("P");
        ParticleFields(w, *p);
        w.EndLine();
    }
    w.Word("digest");
    w.U64(StateDigest());
    w.EndLine();
    const uint64_t check = TextCheck(w.text.data(), w.text.size());
    w.Word("check");
    w.U64(check);
    w.EndLine();
    w.text += "end\n";
    return w.text;
}

bool RestoreSnapshot(const std::string& text, int64_t& pass, std::string& error) {
    // Reading writes the globals as it goes; a failure puts back the state from before.
    const std::string before = TakeSnapshot(0);
    if (Restore(text, pass, error)) return true;
    int64_t ignored = 0;
    std::string unused;
    Restore(before, ignored, unused);
    return false;
}
