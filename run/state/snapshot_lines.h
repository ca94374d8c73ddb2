// A snapshot's lines: the writer and the checked reader that the state's walk (world/fields.h) drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "world/fields.h"
#include "world/random.h"

struct ENEMY_BULLET;

// A word from the file as an error may quote it: short, and nothing but printable ASCII.
std::string ShownWord(const std::string& word);

// Writes the walk's snapshot fields, one tagged line after another: ints in decimal, doubles as
// the 16 hex digits of their bits, byte fields as hex pairs.
struct SnapshotWriter {
    std::string text;
    bool open = false;
    // Each bullet's place from the head, for the sub-emitters' children.
    std::unordered_map<const ENEMY_BULLET*, int> bullet_order;

    void Word(const std::string& word);
    void Hex(uint64_t value, int digits);
    void EndLine();
    void Line(const char* tag);

    void Int(int& value, const Field& field);
    void Double(double& value, const Field& field);
    void Bytes(uint8_t* bytes, size_t n, const Field& field);
    // The random stream with its draw count, then its 624 words.
    void Stream();
    void Child(ENEMY_BULLET*& child);
};

// Reads the walk's fields back, one line at a time, checking each against what it may hold; the
// first fault is kept and later reads do nothing. Globals are written as they are read (a failed
// restore puts the state from before back), never the fields the walk marks NOT_RESTORED.
struct SnapshotReader {
    const std::string& text;
    size_t pos = 0;
    size_t line_start = 0;  // where the current line begins
    int line_no = 0;
    std::vector<std::string> words;
    size_t next = 0;
    bool open = false;
    std::string error;
    RandomState random{};                      // put back once the whole snapshot has read
    std::vector<int64_t>* children = nullptr;  // where Child puts the places it reads

    explicit SnapshotReader(const std::string& t) : text(t) {}

    bool ok() const { return error.empty(); }
    void Fail(const std::string& why);
    // Takes the next line; false at the end of the text.
    bool NextLine();
    // Takes the next line, which must start with tag.
    bool Expect(const char* tag);
    void EndLine();
    void Line(const char* tag);
    const std::string* Take();
    bool Hex(uint64_t& value, size_t digits);
    bool Whole(int64_t& value);
    bool InRange(double value, const Field& field);

    void Int(int& value, const Field& field);
    void Double(double& value, const Field& field);
    void Bytes(uint8_t* bytes, size_t n, const Field& field);
    void Stream();
    void Child(ENEMY_BULLET*& child);
};
