// The player's account on the score server, the --submit command and the session's sender.
#include "run/online/submit_run.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include <thread>

#include "core/private_folder.h"
#include "core/text_file.h"
#include "run/online/online_token.h"
#include "run/online/outbox.h"

namespace {
// Exit codes of --submit: 0 when listed, 1 when the server will never list the run, 2 when trying
// later may help.
constexpr int EXIT_LISTED = 0;
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_UNREACHABLE = 2;
// Files over 4 MiB are refused before any connection is made.
constexpr size_t MAX_SUBMITTED_BYTES = 4 * 1024 * 1024;
const char* const FALLBACK_NAME = "player";

// The login name when the server would take it as a player's name.
std::string LoginName() {
    // Falls back to "player" when the user has no entry or the login name fails IsPlayerNameText.
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_name != nullptr && IsPlayerNameText(entry->pw_name)) return entry->pw_name;
    return FALLBACK_NAME;
}

int Say(const std::string& line, int code) {
    std::printf("%s\n", line.c_str());
    return code;
}
}  // namespace

// Command-line options come first, then the settings, then the login name; the config folder is
// made private before the token file is read or made in it.
bool OnlineAccount(const Options& options, const Settings& settings, const std::string& config_folder,
                   ScoreAccount& account, std::string& error) {
    account.server = !options.server.empty() ? options.server : settings.score_server;
    account.name = !options.name.empty() ? options.name : !settings.player_name.empty() ? settings.player_name
                                                                                        : LoginName();
    if (!MakePrivateFolder(config_folder, error)) return false;
    return LoadOrMakeToken(InFolder(config_folder, TOKEN_FILE), account.token, error);
}

int SubmitRun(const Options& options, const Places& places) {
    const Settings settings = LoadSettings(InFolder(places.config, SettingsPath()));
    ScoreAccount account;
    std::string error, text, why;
    if (!OnlineAccount(options, settings, places.config, account, error)) return Say("unreachable: " + error, EXIT_UNREACHABLE);
    bool too_large = false;
    if (!ReadFileText(options.submit, MAX_SUBMITTED_BYTES, text, too_large, why)) {
        return Say("cannot read " + options.submit + ": " + why, EXIT_UNREACHABLE);
    }
    // Too large is a refusal, not unreachable, since sending the same file again cannot help.
    if (too_large) return Say("refused: " + options.submit + " is larger than the server takes", EXIT_REFUSED);
    const ScoreClient client;
    const ServerAnswer sent = client.Submit(account, text);
    if (sent.reply == Reply::UNREACHABLE) return Say("unreachable: " + account.server + ": " + sent.reason, EXIT_UNREACHABLE);
    if (sent.reply == Reply::REFUSED) return Say("refused: " + sent.reason, EXIT_REFUSED);
    // A PENDING verdict sleeps VERDICT_POLL_MS and asks again until the deadline; any other reply
    // ends the loop at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SUBMIT_VERDICT_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        const ServerAnswer verdict = client.Verdict(account.server, sent.id);
        if (verdict.reply == Reply::REFUSED) return Say("refused: " + verdict.reason, EXIT_REFUSED);
        if (verdict.reply == Reply::UNREACHABLE) {
            return Say("unreachable: " + account.server + ": " + verdict.reason, EXIT_UNREACHABLE);
        }
        if (verdict.reply == Reply::LISTED) {
            // A rank of 0 means below the table, printed as "listed: ..." with no "#".
            const std::string rank = verdict.rank > 0 ? " #" + std::to_string(verdict.rank) : "";
            return Say("listed" + rank + ": stage " + std::to_string(verdict.stage) + ", score " +
                           std::to_string(verdict.score) + ", run " + sent.id,
                       EXIT_LISTED);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(VERDICT_POLL_MS));
    }
    // Integer division shows whole seconds, so 45500 ms reads as "45 s".
    return Say("unreachable: no verdict on run " + sent.id + " within " + std::to_string(SUBMIT_VERDICT_MS / 1000) + " s",
               EXIT_UNREACHABLE);
}

// --server overrides the settings' server; a failure is reported on stderr and the caller gets
// false.
bool FetchDailySeed(const Options& options, const Settings& settings, uint32_t& seed, std::string& day) {
    const std::string server = !options.server.empty() ? options.server : settings.score_server;
    std::string reason;
    if (ScoreClient().Daily(server, seed, day, reason)) return true;
    std::fprintf(stderr, "vandrel: today's seed from %s: %s\n", server.c_str(), reason.c_str());
    return false;
}

// Rebuilds the arguments without any --daily or --seed and its value, appends one --daily and
// replaces the process through execv; it returns only when execv fails.
int RestartAsDaily(int argc, const char* const* argv) {
    std::vector<char*> args;
    const std::string self = ExecutablePath();
    args.push_back(const_cast<char*>(self.c_str()));
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--daily") == 0) continue;
        if (std::strcmp(argv[i], "--seed") == 0) {  // the day's seed takes its place
            ++i;
            continue;
        }
        args.push_back(const_cast<char*>(argv[i]));
    }
    // execv takes char pointers; the static array still exists when execv reads it.
    static char daily[] = "--daily";
    args.push_back(daily);
    args.push_back(nullptr);
    // Buffered output would be lost when execv replaces the process, so it is flushed first.
    std::fflush(nullptr);
    execv(self.c_str(), args.data());
    std::fprintf(stderr, "vandrel: cannot start again for the daily run: %s\n", std::strerror(errno));
    return 1;
}

// Null when the account or the outbox folder cannot be made; the game then plays on without
// sending.
std::unique_ptr<OnlineSender> StartSending(const Options& options, const Settings& settings, const Places& places) {
    ScoreAccount account;
    std::string error;
    const std::string outbox = OutboxFolder(places.user_data);
    if (!OnlineAccount(options, settings, places.config, account, error) || !MakePrivateFolder(outbox, error)) {
        std::fprintf(stderr, "vandrel: %s; runs are not sent to the score server\n", error.c_str());
        return nullptr;
    }
    auto sender = std::make_unique<OnlineSender>(account, outbox);
    // Set before Start, so it holds from the sender's first pass.
    if (options.daily) sender->SendEveryRunOf(options.seed);
    sender->Start();
    return sender;
}
