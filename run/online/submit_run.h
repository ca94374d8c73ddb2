// Online scores from the command line and the session: who the player is on the server, the
// `--submit FILE` command, and the sender a session feeds with its runs.
#pragma once

#include <memory>
#include <string>

#include "run/online/online_sender.h"
#include "run/setup/options.h"
#include "platform/places.h"
#include "run/setup/settings.h"

// How long a session that has ended keeps sending before the game exits (sooner when every run
// has its verdict or the server is down); what is left waits in the outbox for the next start.
constexpr int SEND_GRACE_MS = 15000;
// How long --submit waits for the server's verdict.
constexpr int SUBMIT_VERDICT_MS = 120000;

// The server and name from the command line, else the settings, else the built-in address and
// the login name; the token from the settings folder, made there on first use. False with a
// one-line reason.
bool OnlineAccount(const Options& options, const Settings& settings, const std::string& config_folder,
                   ScoreAccount& account, std::string& error);

// vandrel --submit FILE: one line on standard output; 0 listed, 1 refused, 2 unreachable or usage.
int SubmitRun(const Options& options, const Places& places);

// A started sender for this session's runs, or null after one line on standard error. A daily
// session's every run is sent.
std::unique_ptr<OnlineSender> StartSending(const Options& options, const Settings& settings, const Places& places);

// Today's seed and day from the score server for --daily; false after one line on standard error.
bool FetchDailySeed(const Options& options, const Settings& settings, uint32_t& seed, std::string& day);

// Starts this program again with --daily in place of its session: the session has ended, its
// files are written. Returns only when it cannot (after one line on standard error).
int RestartAsDaily(int argc, const char* const* argv);
