// Sending runs while playing: each pass's time on the game's thread with the sender's threads
// copying, sending and waiting for verdicts from a live score server, against the same passes
// with nothing sent.
#pragma once

#include <string>

struct SendFigures {
    bool ok = false;
    std::string error;
    int offered = 0;        // runs handed to the sender during the play
    int listed = 0;         // of those, listed by the server before the sender finished
    double quiet_p50_ms = 0, quiet_p99_ms = 0, quiet_max_ms = 0;  // passes with nothing sent
    double send_p50_ms = 0, send_p99_ms = 0, send_max_ms = 0;     // the same passes while sending
    int quiet_late = 0, send_late = 0;  // passes longer than a frame (17 ms)
    double offer_max_ms = 0;  // the longest hand-over (Offer) on the game's thread
};

// Records `runs` short runs with the game binary, starts the score server binary on loopback, then
// plays the heaviest demonstration in-process twice: once quietly, once handing one run to the
// sender every few passes.
SendFigures MeasureSending(const std::string& game, const std::string& server, int runs);
