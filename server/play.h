// A run's play: what the server re-plays (versions, seed, the keys held at each pass from the
// session's first to the run's end), whatever else the file says. Two files with one play are one run.
#pragma once

#include <string>

#include "run/records/replay.h"

// Play ids are this many bytes of the play text's SHA-256, as hex digits.
constexpr size_t PLAY_ID_BYTES = 16;

// The play as text: one line of versions, seed and end, then "PASS KEYS" for each pass where the
// keys held change. Comment lines, the date, the record flag, the header's claims, the snapshot,
// the digests and key lines that change nothing leave it as it is.
std::string PlayText(const Replay& replay);
// The first PLAY_ID_BYTES of SHA-256 of PlayText, as lowercase hex.
std::string PlayId(const Replay& replay);
