// Snapshot text: the state's walk (world/fields.h) written as lines, and read back with every
// field checked against what it may hold.
#include "run/snapshot.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/fnv.h"
#include "core/numbers.h"
#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "player/shots.h"
#include "run/snapshot_limits.h"
#include "run/trace.h"
#include "shell/state.h"
#include "world/particles.h"
#include "world/random.h"

namespace {
const char* const FIRST_LINE = "vandrel snapshot ";
// Format 1 had no check of its own: its digest covers the objects only.
constexpr int FIRST_CHECKED_FORMAT = 2;
// A number in the file: an int field, a class or a child's place, never longer than this.
constexpr size_t MAX_NUMBER_LENGTH = 11;
constexpr Field CLASS{"class", 0, 255};
constexpr Field CHILD{"child", -1, limits::COUNT};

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

// Writes the walk's snapshot fields, one tagged line after another.
struct Writer {
    std::string text;
    bool open = false;
    // Each bullet's place from the head, for the sub-emitters' children.
    std::unordered_map<const ENEMY_BULLET*, int> bullet_order;

    void Word(const std::string& word) {
        text += word;
        text += ' ';
    }
    void Hex(uint64_t value, int digits) {
        char word[24];
        std::snprintf(word, sizeof word, "%0*" PRIx64 " ", digits, value);
        text += word;
    }
    void EndLine() {
        if (!open) return;
        if (text.back() == ' ') text.pop_back();
        text += '\n';
        open = false;
    }
    void Line(const char* tag) {
        EndLine();
        Word(tag);
        open = true;
    }

    void Int(int& value, const Field& field) {
        if (field.uses & IN_SNAPSHOT) Word(std::to_string(value));
    }
    void Double(double& value, const Field& field) {
        if ((field.uses & IN_SNAPSHOT) == 0) return;
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Hex(bits, 16);
    }
    void Bytes(uint8_t* bytes, size_t n, const Field& field) {
        if ((field.uses & IN_SNAPSHOT) == 0) return;
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < n; ++i) {
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 15];
        }
        text += ' ';
    }
    // The random stream with its draw count, then its 624 words.
    void Stream() {
        const RandomState random = SaveRandomState();
        Line("random");
        Word(std::to_string(random.index));
        Hex(random.draws, 16);
        Hex(random.last_seed, 8);
        Line("mt");
        for (uint32_t word : random.words) Hex(word, 8);
        EndLine();
    }
    void Child(ENEMY_BULLET*& child) {
        auto found = bullet_order.find(child);
        Word(std::to_string(found == bullet_order.end() ? -1 : found->second));
    }
};

// Reads the walk's fields back, one line at a time, checking each against what it may hold; the
// first fault is kept and later reads do nothing. Globals are written as they are read (a failed
// restore puts the state from before back), never the fields the walk marks NOT_RESTORED.
struct Reader {
    const std::string& text;
    size_t pos = 0;
    size_t line_start = 0;  // where the current line begins
    int line_no = 0;
    std::vector<std::string> words;
    size_t next = 0;
    bool open = false;
    std::string error;
    RandomState random{};              // put back once the whole snapshot has read
    std::vector<int64_t>* children = nullptr;  // where Child puts the places it reads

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
    void EndLine() {
        if (ok() && next != words.size()) Fail("too many fields");
        open = false;
    }
    void Line(const char* tag) {
        if (open) EndLine();
        open = Expect(tag);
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
        const char* p = w->data();
        if (w->size() != digits || !ReadDigits(p, w->data() + w->size(), UINT64_MAX, value, 16) ||
            p != w->data() + w->size()) {
            Fail("a field must be " + std::to_string(digits) + " hex digits");
            return false;
        }
        return true;
    }
    // A whole number of at most MAX_NUMBER_LENGTH characters, minus sign included.
    bool Whole(int64_t& value) {
        const std::string* w = Take();
        if (w == nullptr) return false;
        const bool negative = !w->empty() && (*w)[0] == '-';
        const char* p = w->data() + (negative ? 1 : 0);
        const char* const end = w->data() + w->size();
        uint64_t magnitude = 0;
        if (w->size() > MAX_NUMBER_LENGTH || !ReadDigits(p, end, UINT64_C(1) << 40, magnitude) || p != end) {
            Fail("not a whole number");
            return false;
        }
        value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        return true;
    }
    bool InRange(double value, const Field& field) {
        // NaN is in no range.
        if (value >= field.low && value <= field.high) return true;
        Fail(std::string(field.name) + " out of range");
        return false;
    }

    void Int(int& value, const Field& field) {
        int64_t read = 0;
        if ((field.uses & IN_SNAPSHOT) == 0 || !Whole(read) || !InRange(static_cast<double>(read), field)) return;
        if ((field.uses & NOT_RESTORED) == 0) value = static_cast<int>(read);
    }
    void Double(double& value, const Field& field) {
        uint64_t bits = 0;
        if ((field.uses & IN_SNAPSHOT) == 0 || !Hex(bits, 16)) return;
        double read;
        std::memcpy(&read, &bits, sizeof read);
        if (InRange(read, field) && (field.uses & NOT_RESTORED) == 0) value = read;
    }
    void Bytes(uint8_t* bytes, size_t n, const Field& field) {
        const std::string* w = Take();
        if (w == nullptr) return;
        if (w->size() != 2 * n) return Fail("wrong length of a byte field");
        for (size_t i = 0; i < n; ++i) {
            const char* p = w->data() + 2 * i;
            uint64_t byte = 0;
            if (!ReadDigits(p, p + 2, 0xFF, byte, 16) || p != w->data() + 2 * i + 2) return Fail("not a hex digit");
            if (!InRange(static_cast<double>(byte), field)) return;
            bytes[i] = static_cast<uint8_t>(byte);
        }
    }
    void Stream() {
        random = SaveRandomState();
        int64_t index = 0;
        uint64_t seed = 0;
        Line("random");
        if (Whole(index) && InRange(static_cast<double>(index), Field{"random index", 0, RANDOM_STATE_WORDS + 1})) {
            random.index = static_cast<int>(index);
        }
        Hex(random.draws, 16);
        if (Hex(seed, 8)) random.last_seed = static_cast<uint32_t>(seed);
        Line("mt");
        for (uint32_t& word : random.words) {
            uint64_t value = 0;
            if (Hex(value, 8)) word = static_cast<uint32_t>(value);
        }
        EndLine();
    }
    void Child(ENEMY_BULLET*&) {
        int64_t place = 0;
        if (Whole(place) && InRange(static_cast<double>(place), CHILD)) children->push_back(place);
    }
};

// Each object list written from its head, one tagged line per object.
void WriteObjects(Writer& w) {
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
T* Add(Reader& r, std::vector<T*>& list, T* blank, size_t limit, const char* what, const char* plural) {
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

int ReadClass(Reader& r) {
    int kind = -1;
    r.Int(kind, CLASS);
    return kind;
}

// Reads object lines up to the digest line, which it leaves as the current line.
void ReadObjectLines(Reader& r, ReadObjects& out) {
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
            return r.Fail("unknown object '" + Shown(tag) + "'");
        }
        r.EndLine();
        if (!r.ok()) return;
    }
    r.Fail("missing 'digest' line");
}

// A sub-emitter makes its child in its first pass, reads it from its second on, and ending
// removes it: from then on every child must be a bullet of the list that no other sub-emitter
// rides, and one the bullet walk cannot delete under it (fire/sub.h).
void AttachChildren(Reader& r, ReadObjects& objects) {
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
    Writer w;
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
