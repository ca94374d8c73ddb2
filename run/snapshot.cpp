// Snapshot text: one walk over every field, used both to write it and to read it back.
#include "run/snapshot.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "enemy/enemy.h"
#include "enemy/stage_table.h"
#include "fire/bullet.h"
#include "fire/patterns.h"
#include "fire/sub.h"
#include "player/player.h"
#include "player/shots.h"
#include "run/trace.h"
#include "shell/game.h"
#include "shell/high_scores.h"
#include "shell/keys.h"
#include "shell/random.h"
#include "view/particles.h"
#include "view/scene.h"

namespace {
const char* const FIRST_LINE = "vandrel snapshot ";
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

void InRange(Reader& r, int value, int low, int high, const char* what) {
    if (value < low || value > high) r.Fail(std::string(what) + " out of range");
}
void InRange(Writer&, int, int, int, const char*) {}

// Line tags: written by the writer, demanded by the reader.
struct Tag {
    static bool Begin(Writer& w, const char* tag) {
        w.Word(tag);
        return true;
    }
    static bool Begin(Reader& r, const char* tag) { return r.Expect(tag); }
};

// The scalars. Reading writes straight into the globals: a failed restore puts them back.
template <typename Io>
void Globals(Io& io, uint64_t& pass_bits) {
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
    InRange(io, stage_frame, 0, MAX_INT_FIELD, "stage frame");
    if (Tag::Begin(io, "player")) {
        io.D(player_x);
        io.D(player_y);
        io.I(shot_cooldown);
        io.I(lives);
        io.I(invincible_timer);
        io.I(grid_scroll);
    }
    io.EndLine();
    if (Tag::Begin(io, "keys")) {
        io.Bytes(key_prev, KEY_STATE_SIZE);
        io.Bytes(key_now, KEY_STATE_SIZE);
    }
    io.EndLine();
    if (Tag::Begin(io, "scores")) {
        for (int& value : high_scores) io.I(value);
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

template <typename Io>
void EnemyFields(Io& io, ENEMY_BODY& e) {
    io.D(e.x);
    io.D(e.y);
    io.I(e.count);
    io.I(e.hp);
    io.I(e.pattern);
    InRange(io, e.pattern, 0, FIRE_PATTERN_TABLE_SIZE - 1, "fire pattern");
    switch (e.kind) {
        case ENEMY_CLASS_LINEAR: {
            auto& l = static_cast<ENEMY_ACTION_LINEAR&>(e);
            io.D(l.speed);
            io.D(l.angle);
            break;
        }
        case ENEMY_CLASS_LINEAR_TO_TURN: {
            auto& l = static_cast<ENEMY_ACTION_LINEAR_TO_TURN&>(e);
            io.D(l.speed);
            io.D(l.angle);
            io.I(l.turn_frame);
            io.I(l.clockwise);
            break;
        }
        case ENEMY_CLASS_LINEAR_ACCEL: {
            auto& l = static_cast<ENEMY_ACTION_LINEAR_ACCEL&>(e);
            io.D(l.speed);
            io.D(l.accel);
            io.D(l.angle);
            break;
        }
        case ENEMY_CLASS_CURVE: {
            auto& l = static_cast<ENEMY_ACTION_CURVE&>(e);
            io.D(l.speed);
            io.D(l.angle);
            io.I(l.clockwise);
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
        io.D(b.speed);
        io.D(b.angle);
        switch (b.kind) {
            case BULLET_CLASS_NORMAL: {
                auto& n = static_cast<ENEMY_BULLET_NORMAL&>(b);
                io.D(n.step_x);
                io.D(n.step_y);
                break;
            }
            case BULLET_CLASS_ROLL: {
                auto& r = static_cast<ENEMY_BULLET_ROLL&>(b);
                io.D(r.center_x);
                io.D(r.center_y);
                io.D(r.radius);
                io.D(r.phase);
                io.I(r.clockwise);
                io.D(r.step_x);
                io.D(r.step_y);
                break;
            }
            case BULLET_CLASS_CURVE: io.D(static_cast<ENEMY_BULLET_CURVE&>(b).turn); break;
            case BULLET_CLASS_ACCEL: {
                auto& a = static_cast<ENEMY_BULLET_ACCEL&>(b);
                io.D(a.accel);
                io.D(a.cos_angle);
                io.D(a.sin_angle);
                break;
            }
            case BULLET_CLASS_STALL: {
                auto& s = static_cast<ENEMY_BULLET_STALL&>(b);
                io.D(s.cos_angle);
                io.D(s.sin_angle);
                break;
            }
            case BULLET_CLASS_SIN: {
                auto& s = static_cast<ENEMY_BULLET_SIN&>(b);
                io.D(s.center_x);
                io.D(s.center_y);
                io.D(s.amplitude);
                io.D(s.phase);
                io.D(s.step_x);
                io.D(s.step_y);
                io.D(s.cos_side);
                io.D(s.sin_side);
                break;
            }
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
    io.D(s.speed);
    io.D(s.angle);
    io.I(s.count);
    io.I(child);
    if (s.kind == SUB_CLASS_SEC_CHASE) io.I(static_cast<ENEMY_SUB_SEC_CHASE&>(s).fire_time);
}

template <typename Io>
void ShotFields(Io& io, PLAYER_SHOT& s) {
    io.D(s.x);
    io.D(s.y);
}

template <typename Io>
void ParticleFields(Io& io, PARTICLE& p) {
    io.D(p.x);
    io.D(p.y);
    io.D(p.speed);
    io.D(p.angle);
    io.I(p.size);
    io.I(p.colorful);
    io.I(p.count);
    io.I(p.life);
    io.D(p.step_x);
    io.D(p.step_y);
}

// The objects read from a snapshot, not yet in the game's lists.
struct ReadObjects {
    std::vector<ENEMY_BODY*> enemies;
    std::vector<ENEMY_SUB*> subs;
    std::vector<int> children;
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

// Reads object lines up to the digest line, which it leaves as the current line.
void ReadObjectLines(Reader& r, ReadObjects& out) {
    while (r.NextLine()) {
        if (r.words.empty()) return r.Fail("empty line");
        const std::string& tag = r.words[0];
        if (tag == "digest") return;
        r.next = 1;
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
                SubFields(r, *s, out.children.back());
            } else if (tag == "B") {
                ENEMY_BULLET* b = BulletSnapshot::Make(kind);
                if (b == nullptr) return r.Fail("unknown bullet class");
                out.bullets.push_back(b);
                BulletSnapshot::Fields(r, *b);
            } else {
                return r.Fail("unknown object '" + tag.substr(0, 8) + "'");
            }
        }
        r.EndLine();
        if (!r.ok()) return;
    }
    r.Fail("missing 'digest' line");
}

// A sub-emitter reads its child from its second pass on, and ending removes it: every child must
// be a bullet of the list, and no two share one.
void AttachChildren(Reader& r, ReadObjects& objects) {
    std::vector<bool> taken(objects.bullets.size(), false);
    for (size_t i = 0; i < objects.subs.size(); ++i) {
        int child = objects.children[i];
        if (child == -1 && objects.subs[i]->count == 0) continue;
        if (child < 0 || static_cast<size_t>(child) >= objects.bullets.size() || taken[child]) {
            return r.Fail("sub-emitter " + std::to_string(i) + " has no bullet of its own");
        }
        taken[child] = true;
        objects.subs[i]->child = objects.bullets[child];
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
    if (r.words[2] != std::to_string(SNAPSHOT_FORMAT)) {
        error = "snapshot format " + r.words[2].substr(0, 12) + " is not supported (this game reads version " +
                std::to_string(SNAPSHOT_FORMAT) + ")";
        return false;
    }
    uint64_t pass_bits = 0;
    Globals(r, pass_bits);
    RandomState random = SaveRandomState();
    RandomLines(r, random);
    ReadObjects objects;
    if (r.ok()) ReadObjectLines(r, objects);
    if (r.ok()) AttachChildren(r, objects);
    uint64_t digest = 0;
    if (r.ok()) {
        r.next = 1;
        r.U64(digest);
        r.EndLine();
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
    Globals(w, pass_bits);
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
