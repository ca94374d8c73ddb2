// Sound handles on the dummy audio driver: loading, failures, buffer rotation and stopping.
#include "platform/sdl_sound.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Two seconds of Ogg Vorbis, the format of the music tracks.
const std::string kOggTrack = VANDREL_SOURCE_DIR "/tests/sdl/data/tone.ogg";

// A mono 16-bit PCM WAV of a tone, long enough to still sound while a test looks at it.
void WriteTone(const std::string& path, double seconds) {
    const int rate = 22050;
    // At 22050 Hz, 2.0 seconds gives 44100 samples, which is 88200 data bytes.
    const int samples = static_cast<int>(rate * seconds);
    std::vector<int16_t> pcm(samples);
    for (int i = 0; i < samples; ++i) {
        pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
    }
    auto put32 = [](FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [](FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); };
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    const uint32_t data_bytes = samples * 2;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts everything after these first 8 bytes: 4 for "WAVE", 24 for the fmt
    // chunk and 8 for the data header, which makes 36, plus the data. For 2 seconds that is 88236.
    put32(f, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // A plain PCM fmt chunk is 16 bytes long.
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, rate);
    // The byte rate is rate × channels × 2 bytes, or 44100. The block align of 2 and 16 bits per
    // sample follow.
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, data_bytes);
    std::fwrite(pcm.data(), 2, samples, f);
    std::fclose(f);
}

class SoundHandlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With overwrite set to 0, a driver already named in the environment is kept. Otherwise
        // the dummy driver is used, which needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        char pattern[] = "/tmp/vandrel_sound_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        WriteTone(dir + "/tone.wav", 2.0);
        WriteTone(dir + "/beep.wav", 2.0);
        // The junk file exists with an .mp3 name, so its load fails on decoding rather than on a
        // missing file.
        FILE* junk = std::fopen((dir + "/junk.mp3").c_str(), "wb");
        std::fputs("this is not sound\n", junk);
        std::fclose(junk);
    }

    void TearDown() override {
        // The sound is closed before SDL shuts down. std::remove on the directory works because
        // POSIX remove also deletes empty directories.
        sound.Close();
        SDL_Quit();
        for (const char* name : {"tone.wav", "beep.wav", "junk.mp3"}) {
            std::remove((dir + "/" + name).c_str());
        }
        std::remove(dir.c_str());
    }

    std::string dir;
    SdlSound sound;
};

TEST_F(SoundHandlesTest, LoadGivesDistinctHandlesAndMinusOneForBadFiles) {
    ASSERT_TRUE(sound.Open());
    // The second argument sets how many buffers the handle rotates through, as the rotation test
    // shows.
    const int tone = sound.Load((dir + "/tone.wav").c_str(), 3);
    const int track = sound.Load(kOggTrack.c_str(), 3);
    EXPECT_GE(tone, 0);
    EXPECT_GE(track, 0);
    EXPECT_NE(tone, track);

    // Each failed load must print a message that names its file.
    testing::internal::CaptureStderr();
    EXPECT_EQ(sound.Load((dir + "/missing.mp3").c_str(), 3), -1);
    EXPECT_EQ(sound.Load((dir + "/junk.mp3").c_str(), 3), -1);
    EXPECT_EQ(sound.Load((dir + "/missing.ogg").c_str(), 3), -1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("missing.mp3"), std::string::npos) << errors;
    EXPECT_NE(errors.find("junk.mp3"), std::string::npos) << errors;
    EXPECT_NE(errors.find("missing.ogg"), std::string::npos) << errors;

    // A failed load takes no handle: the next one continues the sequence.
    const int beep = sound.Load((dir + "/beep.wav").c_str(), 3);
    // Handles are consecutive, so a sequence with no gap proves the three failures took none.
    EXPECT_EQ(beep, track + 1);
}

TEST_F(SoundHandlesTest, BackslashesAreFolderSeparators) {
    ASSERT_TRUE(sound.Open());
    std::string windows_style = dir + "\\tone.wav";
    EXPECT_GE(sound.Load(windows_style.c_str(), 3), 0);
}

TEST_F(SoundHandlesTest, PlaysCycleThroughTheHandlesOwnBuffers) {
    ASSERT_TRUE(sound.Open());
    const int tone = sound.Load((dir + "/tone.wav").c_str(), 3);
    const int beep = sound.Load((dir + "/beep.wav").c_str(), 2);
    ASSERT_GE(tone, 0);
    ASSERT_GE(beep, 0);

    // Play returns the mixer channel. Three plays of a three-buffer handle must give three
    // distinct channels, all playing.
    const int first = sound.Play(tone);
    EXPECT_TRUE(Mix_Playing(first));
    const int second = sound.Play(tone);
    const int third = sound.Play(tone);
    const std::set<int> tone_channels = {first, second, third};
    EXPECT_EQ(tone_channels.size(), 3u);
    for (int channel : tone_channels) {
        EXPECT_GE(channel, 0);
        EXPECT_TRUE(Mix_Playing(channel)) << channel;
    }
    // The fourth play restarts the first buffer; the fifth the second.
    EXPECT_EQ(sound.Play(tone), first);
    EXPECT_EQ(sound.Play(tone), second);
    // Restarts reuse channels, so the count of playing channels stays at 3.
    EXPECT_EQ(Mix_Playing(-1), 3);

    // The beep has two buffers on channels of its own, so its third play returns to b1. The total
    // playing is 3 + 2 = 5.
    const int b1 = sound.Play(beep);
    const int b2 = sound.Play(beep);
    EXPECT_NE(b1, b2);
    EXPECT_EQ(tone_channels.count(b1), 0u);
    EXPECT_EQ(tone_channels.count(b2), 0u);
    EXPECT_EQ(sound.Play(beep), b1);
    EXPECT_EQ(Mix_Playing(-1), 5);
}

TEST_F(SoundHandlesTest, StopSilencesEveryBufferOfThatHandleOnly) {
    ASSERT_TRUE(sound.Open());
    const int tone = sound.Load((dir + "/tone.wav").c_str(), 3);
    const int beep = sound.Load((dir + "/beep.wav").c_str(), 3);
    const int a = sound.Play(tone);
    const int b = sound.Play(tone);
    const int c = sound.Play(beep);
    // Stopping the tone silences both of its channels and leaves the beep's channel playing.
    sound.Stop(tone);
    EXPECT_FALSE(Mix_Playing(a));
    EXPECT_FALSE(Mix_Playing(b));
    EXPECT_TRUE(Mix_Playing(c));
}

TEST_F(SoundHandlesTest, MinusOneAndUnknownHandlesDoNothing) {
    ASSERT_TRUE(sound.Open());
    const int tone = sound.Load((dir + "/tone.wav").c_str(), 3);
    const int playing = sound.Play(tone);
    // Both -1 and a handle never issued return -1 from Play. Stop must leave the one playing
    // channel alone for both.
    EXPECT_EQ(sound.Play(-1), -1);
    EXPECT_EQ(sound.Play(tone + 5), -1);
    sound.Stop(-1);
    sound.Stop(tone + 5);
    EXPECT_TRUE(Mix_Playing(playing));
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SoundHandlesTest, MusicStreamRestartsAndStopsOnlyWhenItIsTheOnePlaying) {
    ASSERT_TRUE(sound.Open());
    const int track = sound.Load(kOggTrack.c_str(), 3);
    // Both handles refer to the same file, but only the handle that is playing may stop the
    // stream.
    const int other = sound.Load(kOggTrack.c_str(), 3);
    ASSERT_GE(track, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(sound.Play(track), -1);  // a stream uses no mixer channel
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(Mix_Playing(-1), 0);
    // After 400 ms the stream should be past 0.2 seconds. Playing the same handle again must bring
    // it back below that.
    SDL_Delay(400);
    EXPECT_GT(Mix_GetMusicPosition(nullptr), 0.2);
    sound.Play(track);
    EXPECT_LT(Mix_GetMusicPosition(nullptr), 0.2);  // started again from the beginning
    sound.Stop(other);
    EXPECT_TRUE(Mix_PlayingMusic());
    sound.Stop(track);
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(SoundHandlesTest, WithoutAnAudioDeviceEveryLoadFailsAfterOneMessage) {
    // Override priority wins over the SDL_AUDIODRIVER variable set in SetUp. The hint is reset
    // afterwards so later tests get the dummy driver again.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no_such_driver", SDL_HINT_OVERRIDE);
    testing::internal::CaptureStderr();
    const bool opened = sound.Open();
    const int tone = sound.Load((dir + "/tone.wav").c_str(), 3);
    const int track = sound.Load(kOggTrack.c_str(), 3);
    sound.Play(tone);
    sound.Stop(tone);
    const std::string errors = testing::internal::GetCapturedStderr();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    EXPECT_FALSE(opened);
    EXPECT_EQ(tone, -1);
    EXPECT_EQ(track, -1);
    ASSERT_FALSE(errors.empty());
    // Across Open, two loads, Play and Stop, exactly one line may be printed.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    EXPECT_NE(errors.find("no sound"), std::string::npos) << errors;
}

TEST_F(SoundHandlesTest, CloseTwiceAndReopenWork) {
    ASSERT_TRUE(sound.Open());
    EXPECT_GE(sound.Load((dir + "/tone.wav").c_str(), 3), 0);
    sound.Close();
    // A second Close must do nothing, and Open must then work again.
    sound.Close();
    ASSERT_TRUE(sound.Open());
    // Handles start again from zero on a fresh device.
    EXPECT_EQ(sound.Load((dir + "/beep.wav").c_str(), 3), 0);
    // Handle 0 here is the beep just loaded, and playing it must get a channel.
    EXPECT_GE(sound.Play(0), 0);
}

}  // namespace
