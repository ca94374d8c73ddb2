// Key scripts, replays and command-line options: what is accepted and the message for what is not.
#include <gtest/gtest.h>

#include "run/records/key_script.h"
#include "run/setup/options.h"
#include "run/records/replay.h"

// Blank lines and lines starting with # after any spaces are skipped, keys may be split by spaces
// or tabs, and a trailing CR is dropped. Each numbered line sets the keys held from that pass
// until the next line, and a line with no keys releases them all. KeySetNames lists keys in the
// fixed order UP DOWN LEFT RIGHT Z X P T ESC, whatever order they were written in.
TEST(KeyScript, ReadsHeldSetsThatLastUntilTheNextLine) {
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("# comment\n\n  # indented comment\n3 Z\n5   UP  LEFT\tX\r\n9\n12 ESC T P DOWN RIGHT\n",
                               script, error))
        << error;
    struct Case {
        int64_t pass;
        const char* keys;
    } cases[] = {{0, ""}, {2, ""}, {3, "Z"}, {4, "Z"}, {5, "UP LEFT X"}, {8, "UP LEFT X"}, {9, ""},
                 {12, "DOWN RIGHT P T ESC"}, {1000, "DOWN RIGHT P T ESC"}};
    for (const auto& c : cases) EXPECT_EQ(KeySetNames(script.KeysAt(c.pass)), c.keys) << c.pass;
}

TEST(KeyScript, RejectsMalformedLinesNamingThem) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0\nfoo Z\n", "line 2: 'foo' is not a frame number"},
        {"-3 Z\n", "line 1: '-3' is not a frame number"},
        {"1 Z\n1 X\n", "line 2: frame 1 does not come after frame 1"},
        {"5\n# x\n4 Z\n", "line 3: frame 4 does not come after frame 5"},
        {"2 Q\n", "line 1: unknown key 'Q' (keys: UP DOWN LEFT RIGHT Z X P T ESC)"},
        {"2 z\n", "line 1: unknown key 'z' (keys: UP DOWN LEFT RIGHT Z X P T ESC)"},
        {"99999999999999999999 Z\n", "line 1: '99999999999999999999' is not a frame number"},
        {"1 Z\x01\n", "line 1: unknown key 'Z?' (keys: UP DOWN LEFT RIGHT Z X P T ESC)"},
    };
    for (const auto& c : cases) {
        KeyScript script;
        std::string error;
        EXPECT_FALSE(ParseKeyScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// Bit 0 is UP and bit 8 is ESC, matching the order of the key list. The snapshot comes back with
// exactly those two bytes set and all others 0. KeySetFromSnapshot reads only the keys a set can
// hold, so the extra byte at 0x39 is dropped.
TEST(KeyScript, SnapshotsCarryExactlyTheNamedKeys) {
    uint8_t snapshot[KEY_STATE_SIZE];
    KeySetToSnapshot(static_cast<KeySet>((1u << 0) | (1u << 8)), snapshot);
    int down = 0;
    for (uint8_t byte : snapshot) down += byte;
    EXPECT_EQ(down, 2);
    EXPECT_EQ(snapshot[KEY_UP], 1);
    EXPECT_EQ(snapshot[KEY_ESCAPE], 1);
    snapshot[0x39] = 1;  // a key the game never reads is not part of a set
    EXPECT_EQ(KeySetNames(KeySetFromSnapshot(snapshot)), "UP ESC");
}

TEST(Options, FullscreenOrWindowedForOneRun) {
    for (const auto& c : {std::make_pair("--fullscreen", 1), std::make_pair("--windowed", 0)}) {
        const char* argv[] = {"vandrel", c.first};
        Options options;
        std::string error;
        ASSERT_TRUE(ParseOptions(2, argv, options, error)) << error;
        EXPECT_EQ(options.fullscreen, c.second);
    }
    Options options;
    // -1 means neither --fullscreen nor --windowed was given.
    EXPECT_EQ(options.fullscreen, -1);
}

// --seed accepts up to 2^32 - 1, --frames accepts 0, and --trace keeps '-' as given; 14 is the
// length of argv.
TEST(Options, AcceptsTheRunnerOptions) {
    const char* argv[] = {"vandrel", "--headless", "--seed", "4294967295", "--input", "k.keys", "--frames", "0",
                          "--trace", "-", "--dump", "17", "--data-dir", "saves"};
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(14, argv, options, error)) << error;
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.has_seed);
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.input, "k.keys");
    EXPECT_TRUE(options.has_frames);
    EXPECT_EQ(options.frames, 0);
    EXPECT_EQ(options.trace, "-");
    EXPECT_EQ(options.dump, 17);
    EXPECT_EQ(options.data_dir, "saves");
}

// The desktop entry opens a replay file as "vandrel FILE".
TEST(Options, ALoneFileNameIsAReplayToWatch) {
    // A bare argument that is not an option is taken as the replay path, and it still combines
    // with --fullscreen.
    const char* argv[] = {"vandrel", "--fullscreen", "/home/me/run.vreplay"};
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(3, argv, options, error)) << error;
    EXPECT_EQ(options.replay, "/home/me/run.vreplay");
    EXPECT_EQ(options.fullscreen, 1);
}

// Each option may appear only once, and options that take a value need a non-empty one.
// --fullscreen and --windowed exclude each other. A replay, whether bare or after --replay, rules
// out --seed and a second replay. --submit and --daily each allow only the options their messages
// name.
TEST(Options, RejectsEverythingElseWithAReason) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--seed", "4294967296"}, "--seed takes a whole number from 0 to 4294967295"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295"},
        {{"--seed"}, "--seed needs a value"},
        {{"--frames", "1e3"}, "--frames takes a whole number of passes"},
        {{"--full-screen"}, "unknown option '--full-screen'"},
        {{"--fullscreen", "--windowed"}, "--fullscreen and --windowed are given together"},
        {{"a.vreplay", "b.vreplay"}, "a second replay file 'b.vreplay'"},
        {{"--replay", "a.vreplay", "b.vreplay"}, "a second replay file 'b.vreplay'"},
        {{"a.vreplay", "--replay", "b.vreplay"}, "--replay is given twice"},
        {{"a.vreplay", "--seed", "1"}, "--replay brings its own seed and keys; it does not go with --seed, nor --input without --take-over"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--input", ""}, "--input needs a file name"},
        {{"--data-dir", ""}, "--data-dir needs a file name"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir", "a", "--data-dir", "b"}, "--data-dir is given twice"},
        {{"--replay", "r.txt", "--seed", "1"}, "--replay brings its own seed and keys; it does not go with --seed, nor --input without --take-over"},
        {{"--server", "ftp://x"}, "--server takes an address such as http://127.0.0.1:8080 (http:// or https://, no spaces)"},
        {{"--name", "a b"}, "--name takes 1 to 24 letters, digits, '_', '-' or '.'"},
        {{"--submit", "a.vreplay", "--headless"}, "--submit sends a file and plays nothing; it goes only with --server, --name and --data-dir"},
        {{"--submit", "a.vreplay", "b.vreplay"}, "--submit sends a file and plays nothing; it goes only with --server, --name and --data-dir"},
        {{"--daily", "--seed", "3"}, "--daily brings today's seed; it does not go with --seed, --replay or --submit"},
    };
    for (const auto& c : cases) {
        // argv always starts with the program name, so the listed arguments are parsed from
        // argv[1] on.
        std::vector<const char*> argv = {"vandrel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Options options;
        std::string error;
        EXPECT_FALSE(ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// A run too long for the recorder is kept up to its last whole pass, and what the game writes it
// reads back: never a file over the reader's limit.
TEST(Replay, AFullRecorderKeepsTheRunUpToItsLastWholePassAndReadsBack) {
    // A recorder capped at 200 takes 1000 passes of keys cycling through sets 0, 1 and 2, plus a
    // check every 60 passes. Its text may pass the cap by at most one frame's REPLAY_FRAME_BYTES,
    // and parsing it back reports fewer than 1000 passes.
    ReplayRecorder recorder(200);
    int64_t pass = 0;
    for (; pass < 1000; ++pass) {
        recorder.RecordKeys(pass, static_cast<KeySet>(pass % 3));
        if ((pass + 1) % 60 == 0) recorder.RecordCheck(pass, 0xabcdef);
    }
    const std::string text = recorder.Text(7, pass);
    EXPECT_LE(text.size(), 200 + REPLAY_FRAME_BYTES);
    Replay replay;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, replay, error)) << error;
    ASSERT_FALSE(replay.keys.lines.empty());
    EXPECT_LT(replay.passes, 1000);
    // Every pass it claims is covered by its key lines: the next line would have been that pass's.
    EXPECT_EQ(replay.keys.lines.back().pass, replay.passes - 1);
}
