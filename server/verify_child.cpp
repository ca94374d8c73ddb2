// Starting, feeding, timing and reading the verification child; and the child's own main.
#include "server/verify_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "run/records/key_script.h"
#include "server/comment_lines.h"

namespace {
// The verdict is one short line; anything longer is not one.
constexpr size_t MAX_VERDICT_BYTES = 4096;
// Bytes per read of the child's standard input, and the most written to the child's pipe at once.
constexpr size_t CHUNK = 65536;

// How often a verification in hand looks at the stop.
constexpr int STOP_POLL_MS = 100;

// A verdict that refuses the run with only a reason; every other field keeps RunOutcome's
// defaults.
RunOutcome Refused(const std::string& why) {
    RunOutcome outcome;
    outcome.reason = why;
    return outcome;
}

// ChildResult's kind already defaults to FAILED, so only the reason is set.
ChildResult Failed(const std::string& why) {
    ChildResult result;
    result.why = why;
    return result;
}

// The hard limit one above the soft one: at the soft limit the child gets its own signal (SIGXCPU,
// SIGXFSZ) rather than the SIGKILL of the hard one, so the reason can name the limit.
void SetLimit(int resource, rlim_t value, rlim_t hard_margin = 0) {
    // rlimit is {soft, hard}: with cpu_seconds 20 and a margin of 1, SIGXCPU comes at 20 s of CPU
    // and SIGKILL at 21 s.
    rlimit limit{value, value + hard_margin};
    setrlimit(resource, &limit);
}
}  // namespace

// Nine keys; board_day is not among them, so a parsed outcome lacks it until the worker sets it.
std::string OutcomeJson(const RunOutcome& o) {
    nlohmann::json j = {{"ok", o.verified}, {"reason", o.reason}, {"stage", o.stage}, {"score", o.score},
                        {"result", o.result}, {"passes", o.passes}, {"game", o.game}, {"math", o.math},
                        {"seed", o.seed}};
    return j.dump();
}

bool OutcomeFromJson(const std::string& text, RunOutcome& o) {
    // Parsing without exceptions turns malformed text into a discarded value; a missing key or
    // wrong type throws from at/get and becomes false, with o possibly half filled.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        o.verified = j.at("ok").get<bool>();
        o.reason = j.at("reason").get<std::string>();
        o.stage = j.at("stage").get<int>();
        o.score = j.at("score").get<int>();
        o.result = j.at("result").get<std::string>();
        o.passes = j.at("passes").get<int64_t>();
        o.game = j.at("game").get<std::string>();
        o.math = j.at("math").get<int>();
        o.seed = j.at("seed").get<int64_t>();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

std::string OwnPath() {
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is kept for it; failure gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    return path;
}

int VerifyMain(const VerifyLimits& limits) {
    std::string text;
    char buffer[CHUNK];
    for (;;) {
        // An interrupted read is retried; end of input or any other error ends reading with what
        // has arrived.
        ssize_t got = read(0, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Checked before appending, so text never exceeds MAX_SCRIPT_BYTES; the refusal is printed
        // as a verdict with exit 0, so the parent takes it as the file's verdict.
        if (text.size() + static_cast<size_t>(got) > MAX_SCRIPT_BYTES) {
            std::puts(OutcomeJson(Refused("the file is too large")).c_str());
            return 0;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    // An empty string means the comment lines pass; anything else is the reason for refusing.
    const std::string padded = CommentLinesProblem(text);
    if (!padded.empty()) {
        std::puts(OutcomeJson(Refused(padded)).c_str());
        return 0;
    }
    const RunVerdict v = VerifyRun(text, limits);
    RunOutcome o;
    o.verified = v.ok;
    o.reason = v.reason;
    o.stage = v.stage;
    o.score = v.score;
    // The result enum indexes the names table directly.
    o.result = run_result_names[v.result];
    o.passes = v.passes;
    o.game = v.game_version;
    o.math = v.math_version;
    o.seed = v.seed;
    // puts adds the newline; the parent strips trailing newlines before parsing.
    std::puts(OutcomeJson(o).c_str());
    return 0;
}

ChildResult VerifyInChild(const std::string& program, const std::string& body, const ChildLimits& limits,
                          const std::atomic<bool>* stop) {
    // A child that dies before reading its input must be an error on the pipe, not the end of the
    // server: the signal is ignored in the whole process (a server wants that of its sockets too).
    static const bool pipe_signal_ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipe_signal_ignored;
    // Close-on-exec keeps these pipes out of anything else this process starts; dup2 onto 0 and 1
    // clears that flag for the child's own copies.
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return Failed("the server could not start a verification");
    if (pipe2(from_child, O_CLOEXEC) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return Failed("the server could not start a verification");
    }
    // Built before fork, since the child may only make async-signal-safe calls.
    const std::string session = std::to_string(limits.passes.max_session_passes);
    const std::string run = std::to_string(limits.passes.max_run_passes);
    const char* argv[] = {program.c_str(), "verify", "--max-session-passes", session.c_str(), "--max-run-passes",
                          run.c_str(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec: the server has other threads.
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        // Closes every descriptor above standard error, including the child's copies of the
        // original pipe ends.
        close_range(3, ~0u, 0);
        SetLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds), 1);
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer reserves terabytes of address space for its shadow: a sanitizer build's
        // child runs without this one limit.
        SetLimit(RLIMIT_AS, static_cast<rlim_t>(limits.memory_bytes));
#endif
        SetLimit(RLIMIT_FSIZE, 0);  // writes no file
        SetLimit(RLIMIT_CORE, 0);
        SetLimit(RLIMIT_NPROC, 0);  // starts nothing
        // A failed chdir or exec exits 127 without output, which the parent reports as "failed
        // (out of memory?)".
        if (chdir("/") != 0) _exit(127);
        execv(program.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    // The parent drops the child's ends, so reading sees end of file once the child exits and
    // writing fails once it is gone.
    close(to_child[0]);
    close(from_child[1]);
    if (pid < 0) {
        close(to_child[1]);
        close(from_child[0]);
        return Failed("the server could not start a verification");
    }
    // Non-blocking, so a full pipe never stalls the loop; poll says when there is room again.
    fcntl(to_child[1], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.wall_ms);
    size_t written = 0;
    std::string verdict;
    bool out_of_time = false, too_long = false, stopped = false;
    int writer = to_child[1];
    // An empty body closes the pipe at once: the child reads end of input immediately.
    if (body.empty()) {
        close(writer);
        writer = -1;
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            out_of_time = true;
            break;
        }
        if (stop != nullptr && *stop) {
            stopped = true;
            break;
        }
        pollfd fds[2] = {{from_child[0], POLLIN, 0}, {writer, POLLOUT, 0}};
        // The wait is the time left or 100 ms, whichever is less, so the stop is seen within a
        // tenth of a second; with no writer only the read end is polled.
        const int ready = poll(fds, writer >= 0 ? 2 : 1, static_cast<int>(std::min<int64_t>(left.count(), STOP_POLL_MS)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        // Errors and hangups also try a write, whose failure then ends the feeding.
        if (writer >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            ssize_t n = write(writer, body.data() + written, std::min(body.size() - written, CHUNK));
            if (n > 0) written += static_cast<size_t>(n);
            // With SIGPIPE ignored, a vanished reader gives EPIPE here; marking the body written
            // closes the writer and leaves only reading.
            if (n < 0 && errno != EAGAIN && errno != EINTR) written = body.size();  // the child stopped reading
            if (written == body.size()) {
                close(writer);
                writer = -1;
            }
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[1024];
            ssize_t n = read(from_child[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // End of file (the child closed its output, usually by exiting) or a read error ends
            // the loop.
            if (n <= 0) break;
            verdict.append(buffer, static_cast<size_t>(n));
            // More than 4096 bytes cannot be one verdict line.
            if (verdict.size() > MAX_VERDICT_BYTES) {
                too_long = true;
                break;
            }
        }
    }
    if (writer >= 0) close(writer);
    close(from_child[0]);
    // The child is always killed and then reaped, so none is left as a zombie.
    kill(pid, SIGKILL);  // gone already, unless it ran out of time or talked too much
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A stop outranks the other outcomes, so the run is released rather than failed.
    if (stopped) {
        ChildResult result;
        result.kind = ChildResult::STOPPED;
        result.why = "the server stopped";
        return result;
    }
    if (out_of_time) return Failed("the verification took longer than " + std::to_string(limits.wall_ms / 1000) + " s");
    if (too_long) return Failed("the verification gave no verdict");
    // SIGKILL with output already read is this loop's own kill of a child that had written and not
    // yet exited, so its verdict still counts; any other signal, or SIGKILL with no output, is a
    // failure.
    if (WIFSIGNALED(status) && (WTERMSIG(status) != SIGKILL || verdict.empty())) {
        const int sig = WTERMSIG(status);
        if (sig == SIGKILL) return Failed("the verification was killed (out of CPU time or memory)");
        return Failed(sig == SIGXCPU ? "the verification used more than " + std::to_string(limits.cpu_seconds) +
                                           " s of CPU time"
                                     : "the verification stopped on signal " + std::to_string(sig));
    }
    ChildResult result;
    while (!verdict.empty() && verdict.back() == '\n') verdict.pop_back();
    // Unparsable output after a nonzero exit is blamed on memory; after a clean exit it is simply
    // no verdict.
    if (!OutcomeFromJson(verdict, result.outcome)) {
        return Failed(WIFEXITED(status) && WEXITSTATUS(status) != 0 ? "the verification failed (out of memory?)"
                                                                    : "the verification gave no verdict");
    }
    // The one path that yields VERDICT: output parsed as a complete outcome.
    result.kind = ChildResult::VERDICT;
    return result;
}
