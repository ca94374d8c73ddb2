// A snapshot's lines written and read back, each field checked against what it may hold.
#include "run/state/snapshot_lines.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/numbers.h"

namespace {
// A number in the file: an int field, a class or a child's place, never longer than this.
constexpr size_t MAX_NUMBER_LENGTH = 11;
// A sub-emitter's child as SnapshotWriter::Child writes it: -1 when the pointer was not in
// bullet_order (no bullet yet), otherwise the bullet's place from the list head. Whether that
// place names a real bullet is left to AttachChildren.
constexpr Field CHILD{"child", -1, limits::COUNT};
}  // namespace

// Cuts the word to 12 characters and turns every byte outside printable ASCII into '?', so an
// error quoting the file stays one short, readable line. Bytes of 0x80 and up are caught whether
// char is signed (below 0x20) or unsigned (above 0x7E). For example, "ab\x01" is shown as "ab?".
std::string ShownWord(const std::string& word) {
    constexpr size_t MAX_SHOWN = 12;
    std::string shown = word.substr(0, MAX_SHOWN);
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return shown;
}

// Each word is followed by a space; EndLine takes the last one off.
void SnapshotWriter::Word(const std::string& word) {
    text += word;
    text += ' ';
}

// The value is written in zero-padded lowercase hex of exactly this width, plus a space; for
// example, Hex(255, 8) writes "000000ff ".
void SnapshotWriter::Hex(uint64_t value, int digits) {
    char word[24];
    std::snprintf(word, sizeof word, "%0*" PRIx64 " ", digits, value);
    text += word;
}

// Does nothing when no line is open. This lets Line call it every time without adding a blank line
// after the header, which TakeSnapshot writes with its own "\n".
void SnapshotWriter::EndLine() {
    if (!open) return;
    if (text.back() == ' ') text.pop_back();
    text += '\n';
    open = false;
}

// Closes the previous line first, so each tag starts a fresh line.
void SnapshotWriter::Line(const char* tag) {
    EndLine();
    Word(tag);
    open = true;
}

// Only IN_SNAPSHOT fields are written. The reader skips the same fields, so both sides walk the
// same words.
void SnapshotWriter::Int(int& value, const Field& field) {
    if (field.uses & IN_SNAPSHOT) Word(std::to_string(value));
}

// The exact bits, not a printed decimal, so the value reads back identically; for example, 1.0 is
// written as 3ff0000000000000.
void SnapshotWriter::Double(double& value, const Field& field) {
    if ((field.uses & IN_SNAPSHOT) == 0) return;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Hex(bits, 16);
}

// Two hex digits per byte with no separator, so the whole field is one word; the reader requires
// its length to be 2*n.
void SnapshotWriter::Bytes(uint8_t* bytes, size_t n, const Field& field) {
    if ((field.uses & IN_SNAPSHOT) == 0) return;
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    text += ' ';
}

// Writes two lines: "random" with the index, the draw count and the last seed, then "mt" with
// every state word as 8 hex digits.
void SnapshotWriter::Stream() {
    const RandomState random = SaveRandomState();
    Line("random");
    Word(std::to_string(random.index));
    Hex(random.draws, 16);
    Hex(random.last_seed, 8);
    Line("mt");
    for (uint32_t word : random.words) Hex(word, 8);
    EndLine();
}

// bullet_order is filled by WriteObjects before any line is written. A pointer missing from it,
// null included, is written as -1.
void SnapshotWriter::Child(ENEMY_BULLET*& child) {
    auto found = bullet_order.find(child);
    Word(std::to_string(found == bullet_order.end() ? -1 : found->second));
}

void SnapshotReader::Fail(const std::string& why) {
    if (ok()) error = "snapshot line " + std::to_string(line_no) + ": " + why;
}

// Splits on spaces and '\r', so CRLF text reads the same and runs of spaces count as one. It
// resets next to 0, so callers step past the tag themselves. line_start is kept for the check over
// the text before the check line.
bool SnapshotReader::NextLine() {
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

// On success, next is set past the tag, so the first Take returns the first field.
bool SnapshotReader::Expect(const char* tag) {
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

// Every word must have been taken; any word left over fails the line.
void SnapshotReader::EndLine() {
    if (ok() && next != words.size()) Fail("too many fields");
    open = false;
}

// Closes the line still open, then requires the next line to carry the tag; open records whether
// it did.
void SnapshotReader::Line(const char* tag) {
    if (open) EndLine();
    open = Expect(tag);
}

// The pointer is into words and is only valid until the next NextLine.
const std::string* SnapshotReader::Take() {
    if (!ok()) return nullptr;
    if (next >= words.size()) {
        Fail("too few fields");
        return nullptr;
    }
    return &words[next++];
}

// The width must match exactly, and the whole word must be hex digits; for example, "ff" where 16
// digits are wanted fails.
bool SnapshotReader::Hex(uint64_t& value, size_t digits) {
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
bool SnapshotReader::Whole(int64_t& value) {
    // Eleven characters cap the magnitude at 99999999999, below 2^40, so the negation below cannot
    // overflow; for example, "-1" gives -1.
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

bool SnapshotReader::InRange(double value, const Field& field) {
    // NaN is in no range.
    if (value >= field.low && value <= field.high) return true;
    // The message names the field, e.g. "child out of range".
    Fail(std::string(field.name) + " out of range");
    return false;
}

void SnapshotReader::Int(int& value, const Field& field) {
    int64_t read = 0;
    // The range check comes before the NOT_RESTORED test, so a field that is never put back must
    // still hold a valid value.
    if ((field.uses & IN_SNAPSHOT) == 0 || !Whole(read) || !InRange(static_cast<double>(read), field)) return;
    if ((field.uses & NOT_RESTORED) == 0) value = static_cast<int>(read);
}

void SnapshotReader::Double(double& value, const Field& field) {
    uint64_t bits = 0;
    // NaN and any value outside the field's bounds are refused by InRange before anything is
    // stored.
    if ((field.uses & IN_SNAPSHOT) == 0 || !Hex(bits, 16)) return;
    double read;
    std::memcpy(&read, &bits, sizeof read);
    if (InRange(read, field) && (field.uses & NOT_RESTORED) == 0) value = read;
}

void SnapshotReader::Bytes(uint8_t* bytes, size_t n, const Field& field) {
    const std::string* w = Take();
    if (w == nullptr) return;
    if (w->size() != 2 * n) return Fail("wrong length of a byte field");
    // Bytes are stored as they are read. A fault part-way leaves the earlier ones changed, which
    // the fallback in RestoreSnapshot puts back.
    for (size_t i = 0; i < n; ++i) {
        const char* p = w->data() + 2 * i;
        uint64_t byte = 0;
        if (!ReadDigits(p, p + 2, 0xFF, byte, 16) || p != w->data() + 2 * i + 2) return Fail("not a hex digit");
        if (!InRange(static_cast<double>(byte), field)) return;
        bytes[i] = static_cast<uint8_t>(byte);
    }
}

void SnapshotReader::Stream() {
    // Starts from the live state, so a field that fails to read keeps its current value. The
    // result waits in random and is applied only after the whole snapshot has read.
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

void SnapshotReader::Child(ENEMY_BULLET*&) {
    int64_t place = 0;
    // Places are pushed in read order, one per sub-emitter, so AttachChildren can pair children[i]
    // with subs[i]. The pointer itself is set only once all bullets exist.
    if (Whole(place) && InRange(static_cast<double>(place), CHILD)) children->push_back(place);
}
