// The game's own music and effects in sound/: each decodes with SDL2_mixer and has the length the game needs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

std::string SoundPath(const char* file) { return std::string(VANDREL_SOURCE_DIR) + "/sound/" + file; }

struct TrackCase {
    const char* file;
    double min_seconds;  // a track plays once per stage, so it must outlast the stages that use it
};

struct EffectCase {
    const char* file;
    double min_seconds;
    double max_seconds;  // the MP3 decoder's padding is included
    double min_peak;     // of full scale: loud enough to hear over the music
    double max_peak;     // and quiet enough that the mix keeps its headroom
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.file; }
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.file; }

// Names each case after its file, e.g. "deformation_ogg".
template <typename Case>
std::string FileName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

const TrackCase kTracks[] = {
    {"deformation.ogg", 72},
    {"hidari_sinri.ogg", 103},
    {"omoide_loft.ogg", 123},
    {"out_of_tune.ogg", 161},  // MARATHON's 9000 passes of 17 ms, run 5 % slow
    {"saibou.ogg", 86},        // ZIGZAG's 4800 passes, likewise
};

const EffectCase kEffects[] = {
    // An enemy destroyed, up to eleven times a second: well under the music, which peaks at 0.45.
    {"battle18.mp3", 0.03, 0.5, 0.08, 0.2},
    {"boom.mp3", 1.0, 2.0, 0.25, 0.6},    // a stage cleared, after the music has stopped
    {"attack.mp3", 0.2, 1.0, 0.25, 0.45},  // the ship hit
};

// Opens the mixer on the dummy driver with 16-bit samples, which the effect checks read directly.
class MixerFixture {
protected:
    void OpenMixer() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        sdl_up_ = true;
        const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
        ASSERT_EQ(Mix_Init(wanted) & wanted, wanted) << Mix_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        mixer_open_ = true;
        Uint16 format = 0;
        ASSERT_EQ(Mix_QuerySpec(&rate_, &format, &channels_), 1) << Mix_GetError();
        ASSERT_EQ(format, AUDIO_S16SYS);
    }

    void CloseMixer() {
        if (mixer_open_) Mix_CloseAudio();
        Mix_Quit();
        if (sdl_up_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int rate_ = 0;
    int channels_ = 0;

private:
    bool sdl_up_ = false;
    bool mixer_open_ = false;
};

class TrackFileTest : public ::testing::TestWithParam<TrackCase>, protected MixerFixture {
protected:
    void SetUp() override { OpenMixer(); }
    void TearDown() override { CloseMixer(); }
};

TEST_P(TrackFileTest, DecodesAsOggVorbisAndLastsLongEnough) {
    const TrackCase& track = GetParam();
    Mix_Music* music = Mix_LoadMUS(SoundPath(track.file).c_str());
    ASSERT_NE(music, nullptr) << track.file << ": " << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_OGG);
    EXPECT_GE(Mix_MusicDuration(music), track.min_seconds);
    Mix_FreeMusic(music);
}

INSTANTIATE_TEST_SUITE_P(Music, TrackFileTest, ::testing::ValuesIn(kTracks), FileName<TrackCase>);

class EffectFileTest : public ::testing::TestWithParam<EffectCase>, protected MixerFixture {
protected:
    void SetUp() override { OpenMixer(); }
    void TearDown() override { CloseMixer(); }
};

TEST_P(EffectFileTest, DecodesToAShortAudibleUnclippedSound) {
    const EffectCase& effect = GetParam();
    Mix_Chunk* chunk = Mix_LoadWAV(SoundPath(effect.file).c_str());
    ASSERT_NE(chunk, nullptr) << effect.file << ": " << Mix_GetError();
    const int frame_bytes = 2 * channels_;
    const double seconds = static_cast<double>(chunk->alen) / (rate_ * frame_bytes);
    EXPECT_GE(seconds, effect.min_seconds);
    EXPECT_LE(seconds, effect.max_seconds);

    const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
    int peak = 0;
    for (Uint32 i = 0; i < chunk->alen / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    EXPECT_GT(peak, effect.min_peak * 32768) << "too quiet to hear over the music";
    EXPECT_LT(peak, effect.max_peak * 32768) << "too loud for the mix's headroom";
    Mix_FreeChunk(chunk);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectFileTest, ::testing::ValuesIn(kEffects), FileName<EffectCase>);

}  // namespace
