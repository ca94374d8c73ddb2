// The browser's list, its two orders, watching with the viewer and deleting with one question.
#include "run/screens/replay_browser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "world/stage_table.h"
#include "platform/key_names.h"
#include "run/records/key_script.h"
#include "run/online/outbox.h"
#include "run/records/replay.h"
#include "run/screens/replay_screen.h"
#include "run/records/replay_store.h"
#include "run/records/replay_viewer.h"
#include "run/screens/screen_keys.h"
#include "run/state/snapshot.h"
#include "shell/pacing.h"
#include "view/palette.h"

namespace {
constexpr int HEADER_TOP = 50;
constexpr int LIST_TOP = 74;
constexpr int LINE = 20;
constexpr int ROWS = 24;
// A row's tap band begins this much above its text, so the bands meet.
constexpr int TAP_SLACK = 2;
constexpr int PASSES_PER_SECOND = 60;
// Characters of a run's state on the score server shown in its row.
constexpr size_t ONLINE_SHOWN = 28;

// The replays of the folder, each with its state on the score server from the outbox beside it.
std::vector<ReplayEntry> ListWithStates(const std::string& folder) {
    std::vector<ReplayEntry> entries = ListReplays(folder);
    std::map<std::string, std::string> states;
    for (const OutboxEntry& sent : ListOutbox(OutboxBesideReplays(folder))) states[sent.name] = sent.state;
    for (ReplayEntry& entry : entries) {
        auto state = states.find(entry.name);
        if (state != states.end()) entry.online = state->second.substr(0, ONLINE_SHOWN);
    }
    return entries;
}

void Sort(std::vector<ReplayEntry>& entries, bool by_score) {
    std::stable_sort(entries.begin(), entries.end(), [by_score](const ReplayEntry& a, const ReplayEntry& b) {
        if (by_score && a.damaged != b.damaged) return b.damaged;
        if (by_score && a.info.score != b.info.score) return a.info.score > b.info.score;
        return a.name > b.name;
    });
}

// The columns, header and rows alike: STAGE, SCORE, RESULT, DATE, LENGTH and a mark.
constexpr const char* ROW_FORMAT = "%-10s %8s  %-10s %-16s  %6s  %s";

// "2026-12-14T00:06:31Z" as "2026-12-14 00:06".
std::string ShownDate(const std::string& date) {
    std::string shown = date.substr(0, 16);
    if (shown.size() > 10 && shown[10] == 'T') shown[10] = ' ';
    return shown;
}

std::string Length(int64_t passes) {
    const int64_t seconds = passes / PASSES_PER_SECOND;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

std::string Row(const ReplayEntry& e) {
    if (e.damaged) return e.name.substr(0, 40) + "  DAMAGED: " + e.error.substr(0, 40);
    char row[160];
    const std::string score = std::to_string(e.info.score);
    // A practice run begun from the stage list names its assists after the mark.
    std::string mark = e.info.record ? "RECORD" : e.info.practice ? "PRACTICE" : "";
    if (e.info.has_assists && !AssistTitle(e.info.assists).empty()) mark += " " + AssistTitle(e.info.assists);
    std::snprintf(row, sizeof row, ROW_FORMAT, stage_names[e.info.stage], score.c_str(),
                  run_result_titles[e.info.result], ShownDate(e.info.date).c_str(), Length(e.info.passes).c_str(),
                  mark.c_str());
    // A run sent shows where it stands; a copy queued but not yet described shows as QUEUED.
    if (e.online.rfind("SENT ", 0) == 0) return std::string(row) + "  SENT";
    return e.online.empty() ? row : std::string(row) + "  " + e.online;
}

// The delete question names the run as the list shows it; a damaged file by its name.
std::string DeleteQuestion(const ReplayEntry& e) {
    std::string run = e.name.substr(0, 50);
    if (!e.damaged) {
        run = std::string(stage_names[e.info.stage]) + ", " + std::to_string(e.info.score) + ", " +
              ShownDate(e.info.date);
    }
    return "DELETE " + run + "?  Z YES, ANY OTHER KEY NO";
}

// The first row shown: the list scrolls to keep the cursor's row on screen.
size_t FirstRow(size_t cursor) { return cursor >= ROWS ? cursor - ROWS + 1 : 0; }

void Draw(Platform& window, const std::vector<ReplayEntry>& entries, size_t cursor, bool by_score,
          const std::string& question) {
    window.ClearScreen();
    window.DrawText(20, 20, COLOR_WHITE, by_score ? "REPLAYS  BEST SCORE FIRST" : "REPLAYS  NEWEST FIRST");
    char header[160];
    std::snprintf(header, sizeof header, ROW_FORMAT, "STAGE", "SCORE", "RESULT", "DATE", "LENGTH", "");
    window.DrawText(20, HEADER_TOP, HEADING_COLOR, header);
    const size_t first = FirstRow(cursor);
    for (size_t i = first; i < entries.size() && i < first + ROWS; ++i) {
        uint32_t color = i == cursor ? COLOR_YELLOW : entries[i].damaged ? DIMMED_COLOR : COLOR_WHITE;
        window.DrawText(20, LIST_TOP + LINE * static_cast<int>(i - first), color, Row(entries[i]).c_str());
    }
    if (entries.empty()) window.DrawText(20, LIST_TOP, DIMMED_COLOR, "NO REPLAYS YET: EVERY RUN YOU PLAY IS KEPT HERE");
    window.DrawText(20, SCREEN_HEIGHT - 30, question.empty() ? COLOR_WHITE : COLOR_YELLOW,
                    question.empty() ? "Z WATCH  TAB ORDER  DEL DELETE  ESC BACK" : question.c_str());
    window.Present();
}

// Waits until no key is down, so a key that closed a screen does nothing in the next one.
void AwaitRelease(Platform& window) {
    uint8_t keys[KEY_STATE_SIZE];
    for (;;) {
        if (window.ProcessMessage() != 0) return;
        window.ReadKeyState(keys);
        if (std::none_of(keys, keys + KEY_STATE_SIZE, [](uint8_t k) { return k != 0; })) return;
        window.Sleep(FRAME_MS);
    }
}
enum class Watched { SEEN, TAKEN, UNREADABLE };

// The replay at path in the viewer from `start` (-1: its start). TAKEN fills result; UNREADABLE
// says why in error; SEEN also when the opening was stopped.
Watched WatchFile(Platform& window, const std::string& path, int64_t start, TakeOver& result, std::string& error) {
    Replay replay;
    ReplayViewer viewer;
    if (!ReadReplayFile(path, replay, error) || !viewer.Open(replay, error, WindowOpenProgress(window))) {
        return viewer.cancelled() ? Watched::SEEN : Watched::UNREADABLE;
    }
    AwaitRelease(window);
    const bool taken = WatchReplay(viewer, window, start);
    const int64_t pass = viewer.next_pass() - 1;
    viewer.Close();
    if (!taken) return Watched::SEEN;
    result = {true, path, pass};
    return Watched::TAKEN;
}
}  // namespace

TakeOver ReturnToReplay(Platform& window, const std::string& path, int64_t pass) {
    const std::string session = TakeSnapshot(0);
    TakeOver result;
    std::string error;
    AwaitRelease(window);
    if (WatchFile(window, path, pass + 1, result, error) == Watched::UNREADABLE) {
        std::fprintf(stderr, "vandrel: %s: %s\n", path.c_str(), error.c_str());
    }
    if (!result.taken) {
        int64_t ignored = 0;
        RestoreSnapshot(session, ignored, error);
    }
    AwaitRelease(window);
    return result;
}

TakeOver BrowseReplays(Platform& window, const std::string& folder) {
    const std::string session = TakeSnapshot(0);
    TakeOver result;
    bool by_score = false;
    size_t cursor = 0;
    std::string question;
    std::vector<ReplayEntry> entries = ListWithStates(folder);
    AwaitRelease(window);
    ScreenKeys keys(window);
    for (;;) {
        if (window.ProcessMessage() != 0) break;
        keys.Poll();
        auto pressed = [&](uint8_t code) { return keys.Pressed(code); };
        // Taps: the corner button goes back, the header changes the order, a first tap on a row
        // puts the cursor there and a second watches it.
        bool back = false;
        bool order = false;
        bool watch = false;
        for (const Tap& tap : keys.taps()) {
            back = back || tap.back;
            if (tap.back || !question.empty()) continue;
            if (tap.y >= HEADER_TOP - TAP_SLACK && tap.y < LIST_TOP - TAP_SLACK) order = true;
            if (tap.y < LIST_TOP - TAP_SLACK) continue;
            const size_t row = FirstRow(cursor) + static_cast<size_t>((tap.y - (LIST_TOP - TAP_SLACK)) / LINE);
            if (row >= entries.size() || row >= FirstRow(cursor) + ROWS) continue;
            watch = row == cursor;
            cursor = row;
        }
        if (!question.empty()) {
            if (pressed(KEY_Z)) {
                std::error_code ignored;
                std::filesystem::remove(std::filesystem::u8path(entries[cursor].path), ignored);
                entries = ListWithStates(folder);
                Sort(entries, by_score);
                cursor = std::min(cursor, entries.empty() ? 0 : entries.size() - 1);
                question.clear();
            } else if (keys.AnyPressed() || !keys.taps().empty()) {
                question.clear();
            }
        } else if (pressed(KEY_ESCAPE) || back) {
            break;
        } else if (pressed(KEY_UP) && cursor > 0) {
            --cursor;
        } else if (pressed(KEY_DOWN) && cursor + 1 < entries.size()) {
            ++cursor;
        } else if (pressed(KEY_TAB) || order) {
            by_score = !by_score;
            Sort(entries, by_score);
            cursor = 0;
        } else if (pressed(KEY_DELETE) && !entries.empty()) {
            question = DeleteQuestion(entries[cursor]);
        } else if ((pressed(KEY_Z) || watch) && !entries.empty() && !entries[cursor].damaged) {
            std::string error;
            const Watched watched = WatchFile(window, entries[cursor].path, -1, result, error);
            keys.Poll();  // what was pressed in the viewer stays there
            if (watched == Watched::TAKEN) break;
            if (watched == Watched::UNREADABLE) {
                entries[cursor].damaged = true;
                entries[cursor].error = error;
            } else {
                AwaitRelease(window);
            }
        }
        Draw(window, entries, cursor, by_score, question);
        window.Sleep(FRAME_MS);
    }
    if (!result.taken) {
        int64_t ignored = 0;
        std::string error;
        RestoreSnapshot(session, ignored, error);
    }
    AwaitRelease(window);
    return result;
}
