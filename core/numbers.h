// The one reader of whole numbers from outside text: digits only, overflow checked before each step.
#pragma once

#include <cstdint>
#include <string>

// Reads the digits at p (decimal, or hexadecimal with lowercase letters when base is 16) into
// value and moves p past them, stopping at end or the first other character. False when there is
// no digit or the number would pass max; p is then left inside the digits.
bool ReadDigits(const char*& p, const char* end, uint64_t max, uint64_t& value, int base = 10);

// The whole of text as one decimal number from 0 to max: no sign, no blanks, nothing after.
bool ParseWholeNumber(const std::string& text, uint64_t max, uint64_t& value);
