// Snapshots: the state's walk over the globals and the five object lists, written and read back
// whole (the lines themselves: run/snapshot_lines.*).
#include "run/state/snapshot.h"

#include <vector>

#include "core/fnv.h"
#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/shots.h"
#include "run/state/snapshot_limits.h"
#include "run/state/snapshot_lines.h"
#include "run/state/trace.h"
#include "shell/state.h"
#include "world/particles.h"
#include "world/random.h"

namespace {
const char* const FIRST_LINE = "vandrel snapshot ";
// Format 1 had no check of its own: its digest covers the objects only.
constexpr int FIRST_CHECKED_FORMAT = 2;
constexpr Field CLASS{"class", 0, 255};

uint64_t TextCheck(const char* text, size_t size) {
    Fnv1a check;
    check.Bytes(text, size);
    return check.h;
}

// Each object list written from its head, one tagged line per object.
void WriteObjects(SnapshotWriter& w) {
    int place = 0;
    for (const ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) w.bullet_order[b] = place++;
    for (ENEMY_BODY* e = enemy_list.head; e != nullptr; e = e->next) {
        w.Line("E");
        w.Word(std::to_string(e->kind));
        EnemyFields(w, *e);
    }
    for (ENEMY_SUB* s = sub_list.head; s != nullptr; s = s->next) {
        w.Line("S");
        w.Word(std::to_string(s->kind));
        SubFields(w, *s);
    }
    for (ENEMY_BULLET* b = bullet_list.head; b != nullptr; b = b->next) {
        w.Line("B");
        w.Word(std::to_string(b->kind));
        BulletFields(w, *b);
    }
    for (PLAYER_SHOT* s = shot_list.head; s != nullptr; s = s->next) {
        w.Line("H");
        s->Fields(w);
    }
    for (PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
        w.Line("P");
        p->Fields(w);
    }
    w.EndLine();
}

template <typename T>
void Discard(std::vector<T*>& objects) {
    for (T* object : objects) delete object;
    objects.clear();
}

// The objects read from a snapshot, not yet in the game's lists.
struct ReadObjects {
    std::vector<ENEMY_BODY*> enemies;
    std::vector<ENEMY_SUB*> subs;
    std::vector<int64_t> children;  // each sub-emitter's bullet, by its place in the list
    std::vector<int> sub_lines;     // where each sub-emitter was read, for the errors about its child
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

// Adds a blank object to its list, unless the list is full or there is no such class.
template <typename T>
T* Add(SnapshotReader& r, std::vector<T*>& list, T* blank, size_t limit, const char* what, const char* plural) {
    if (list.size() >= limit) {
        delete blank;
        r.Fail("more than " + std::to_string(limit) + " " + plural);
        return nullptr;
    }
    if (blank == nullptr) {
        r.Fail(std::string("unknown ") + what + " class");
        return nullptr;
    }
    list.push_back(blank);
    return blank;
}

int ReadClass(SnapshotReader& r) {
    int kind = -1;
    r.Int(kind, CLASS);
    return kind;
}

// Reads object lines up to the digest line, which it leaves as the current line.
void ReadObjectLines(SnapshotReader& r, ReadObjects& out) {
    r.children = &out.children;
    while (r.NextLine()) {
        if (r.words.empty()) return r.Fail("empty line");
        const std::string& tag = r.words[0];
        if (tag == "digest") return;
        r.next = 1;
        if (tag == "H") {
            PLAYER_SHOT* s = Add(r, out.shots, new PLAYER_SHOT{}, SNAPSHOT_MAX_SHOTS, "shot", "shots");
            if (s != nullptr) s->Fields(r);
        } else if (tag == "P") {
            PARTICLE* p = Add(r, out.particles, new PARTICLE{}, SNAPSHOT_MAX_PARTICLES, "particle", "particles");
            if (p != nullptr) p->Fields(r);
        } else if (tag == "E") {
            const int kind = ReadClass(r);
            ENEMY_BODY* e = r.ok() ? Add(r, out.enemies, NewBlankEnemy(kind), SNAPSHOT_MAX_ENEMIES, "enemy", "enemies") : nullptr;
            if (e != nullptr) EnemyFields(r, *e);
        } else if (tag == "S") {
            const int kind = ReadClass(r);
            ENEMY_SUB* s = r.ok() ? Add(r, out.subs, NewBlankSub(kind), SNAPSHOT_MAX_SUBS, "sub-emitter", "sub-emitters") : nullptr;
            if (s != nullptr) {
                out.sub_lines.push_back(r.line_no);
                SubFields(r, *s);
            }
        } else if (tag == "B") {
            const int kind = ReadClass(r);
            ENEMY_BULLET* b = r.ok() ? Add(r, out.bullets, NewBlankBullet(kind), SNAPSHOT_MAX_BULLETS, "bullet", "bullets") : nullptr;
            if (b != nullptr) BulletFields(r, *b);
        } else {
            return r.Fail("unknown object '" + ShownWord(tag) + "'");
        }
        r.EndLine();
        if (!r.ok()) return;
    }
    r.Fail("missing 'digest' line");
}

// A sub-emitter makes its child in its first pass, reads it from its second on, and ending
// removes it: from then on every child must be a bullet of the list that no other sub-emitter
// rides, and one the bullet walk cannot delete under it (fire/sub.h).
void AttachChildren(SnapshotReader& r, ReadObjects& objects) {
    std::vector<bool> taken(objects.bullets.size(), false);
    for (size_t i = 0; i < objects.subs.size(); ++i) {
        ENEMY_SUB& sub = *objects.subs[i];
        const int64_t child = objects.children[i];
        r.line_no = objects.sub_lines[i];
        if (sub.count == 0) {
            if (child != -1) return r.Fail("a new sub-emitter has no bullet yet");
            continue;
        }
        if (child < 0 || static_cast<size_t>(child) >= objects.bullets.size() || taken[child]) {
            return r.Fail("sub-emitter " + std::to_string(i) + " has no bullet of its own");
        }
        const char* refused = ChildRefused(sub, *objects.bullets[child]);
        if (refused != nullptr) {
            return r.Fail("sub-emitter " + std::to_string(i) + (refused[0] == '\'' ? "" : " ") + refused);
        }
        taken[child] = true;
        sub.child = objects.bullets[child];
    }
}

// Links the objects so the list walks them in the order given.
template <typename T>
void ReplaceList(ObjectList<T>& list, std::vector<T*>& objects) {
    list.Clear();
    for (size_t i = objects.size(); i-- > 0;) list.LinkAtHead(objects[i]);
    objects.clear();
}

bool Restore(const std::string& text, int64_t& pass, std::string& error) {
    SnapshotReader r(text);
    if (!r.NextLine() || r.words.size() != 3 || r.words[0] + " " + r.words[1] + " " != FIRST_LINE) {
        error = "not a vandrel snapshot";
        return false;
    }
    int format = 0;
    for (int f = 1; f <= SNAPSHOT_FORMAT; ++f) {
        if (r.words[2] == std::to_string(f)) format = f;
    }
    if (format == 0) {
        error = "snapshot format " + ShownWord(r.words[2]) + " is not supported (this game reads versions 1 to " +
                std::to_string(SNAPSHOT_FORMAT) + ")";
        return false;
    }
    uint64_t pass_bits = 0;
    if (r.Expect("pass")) r.Hex(pass_bits, 16);
    r.EndLine();
    GlobalFields(r);
    ReadObjects objects;
    if (r.ok()) ReadObjectLines(r, objects);
    const int digest_line = r.line_no;
    if (r.ok()) AttachChildren(r, objects);
    r.line_no = digest_line;
    uint64_t digest = 0;
    if (r.ok()) {
        r.next = 1;
        r.Hex(digest, 16);
        r.EndLine();
    }
    // From format 2 on, a check over every byte before it: the scalars, the stream and every
    // field of every object, where the digest covers only what the trace compares.
    if (r.ok() && format >= FIRST_CHECKED_FORMAT && r.Expect("check")) {
        const size_t checked = r.line_start;
        uint64_t check = 0;
        r.Hex(check, 16);
        r.EndLine();
        if (r.ok() && check != TextCheck(text.data(), checked)) r.Fail("the snapshot does not match its check");
    }
    if (r.ok() && !r.Expect("end")) r.error = "snapshot: missing 'end' line";
    if (r.ok() && pass_bits > (UINT64_C(1) << 62)) r.Fail("pass out of range");
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    RestoreRandomState(r.random);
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
    SnapshotWriter w;
    w.text = std::string(FIRST_LINE) + std::to_string(SNAPSHOT_FORMAT) + "\n";
    w.Line("pass");
    w.Hex(static_cast<uint64_t>(pass), 16);
    GlobalFields(w);
    WriteObjects(w);
    w.Line("digest");
    w.Hex(StateDigest(), 16);
    w.EndLine();
    const uint64_t check = TextCheck(w.text.data(), w.text.size());
    w.Line("check");
    w.Hex(check, 16);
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
