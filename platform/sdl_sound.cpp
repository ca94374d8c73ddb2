// Loading, rotation and stopping of sounds through SDL_mixer, loaded when the device opens.
#include "platform/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "core/regular_file.h"
#include "platform/sdl_mixer_library.h"

namespace {

// Far above any sound the game ships; an effect is decoded whole into memory.
constexpr size_t kMaxSoundBytes = size_t(32) << 20;

// The music tracks are Ogg Vorbis and minutes long: decoding one whole would cost tens of
// megabytes and a visible pause at start-up, so ".ogg" files are streamed as Mix_Music, which
// only opens the file. Everything else (the short MP3 effects) is decoded into a Mix_Chunk.
bool IsStreamed(const std::string& path) {
    const std::string::size_type dot = path.rfind('.');
    return dot != std::string::npos && strcasecmp(path.c_str() + dot, ".ogg") == 0;
}

}  // namespace

bool SdlSound::Open() {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "vandrel: no sound: %s\n", SDL_GetError());
        return false;
    }
    std::string error;
    mix_ = OpenMixerLibrary(error);
    if (mix_ == nullptr) {
        std::fprintf(stderr, "vandrel: no sound: %s\n", error.c_str());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix_->Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (mix_->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "vandrel: no sound: %s\n", Mix_GetError());
        mix_->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    return true;
}

void SdlSound::Close() {
    if (!open_) {
        return;
    }
    mix_->HaltChannel(-1);
    mix_->HaltMusic();
    for (Sound& sound : sounds_) {
        if (sound.chunk != nullptr) {
            mix_->FreeChunk(sound.chunk);
        }
        if (sound.music != nullptr) {
            mix_->FreeMusic(sound.music);
        }
    }
    sounds_.clear();
    channel_count_ = 0;
    current_music_ = nullptr;
    mix_->CloseAudio();
    mix_->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

int SdlSound::Load(const char* path, int buffers) {
    if (!open_ || path == nullptr) {
        return -1;
    }
    std::string file(path);
    std::replace(file.begin(), file.end(), '\\', '/');
    // SDL_mixer's own message for a file it cannot open does not say why; ours does.
    const std::string::size_type slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    if (std::find(missing_folders_.begin(), missing_folders_.end(), folder) != missing_folders_.end()) {
        return -1;
    }
    if (!IsFolder(folder)) {
        missing_folders_.push_back(folder);
        std::fprintf(stderr, "vandrel: no %s folder here: playing without its sounds\n", folder.c_str());
        return -1;
    }
    // A FIFO would hang the loading screen and a link to a device would be read without end.
    std::string why;
    if (!IsSaneRegularFile(file, kMaxSoundBytes, why)) {
        std::fprintf(stderr, "vandrel: cannot load sound %s: %s\n", file.c_str(), why.c_str());
        return -1;
    }
    const int probe = OpenRegularFile(file, why);
    if (probe < 0) {
        std::fprintf(stderr, "vandrel: cannot load sound %s: %s\n", file.c_str(), why.c_str());
        return -1;
    }
    close(probe);
    Sound sound;
    sound.buffers = std::max(buffers, 1);
    if (IsStreamed(file)) {
        sound.music = mix_->LoadMUS(file.c_str());
    } else {
        sound.chunk = mix_->LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
    }
    if (sound.music == nullptr && sound.chunk == nullptr) {
        std::fprintf(stderr, "vandrel: cannot load sound %s: %s\n", file.c_str(), Mix_GetError());
        return -1;
    }
    if (sound.chunk != nullptr) {
        mix_->VolumeChunk(sound.chunk, effects_volume_);
        sound.first_channel = channel_count_;
        channel_count_ += sound.buffers;
        mix_->AllocateChannels(channel_count_);
    }
    sounds_.push_back(sound);
    return static_cast<int>(sounds_.size()) - 1;
}

int SdlSound::Play(int handle) {
    if (!Valid(handle)) {
        return -1;
    }
    Sound& sound = sounds_[handle];
    if (sound.music != nullptr) {
        // SDL_mixer has one music stream: playing a track replaces whatever track sounds.
        mix_->PlayMusic(sound.music, 0);
        current_music_ = sound.music;
        return -1;
    }
    const int channel = sound.first_channel + sound.next_buffer;
    sound.next_buffer = (sound.next_buffer + 1) % sound.buffers;
    return mix_->PlayChannelTimed(channel, sound.chunk, 0, -1);
}

void SdlSound::Stop(int handle) {
    if (!Valid(handle)) {
        return;
    }
    const Sound& sound = sounds_[handle];
    if (sound.music != nullptr) {
        if (current_music_ == sound.music) {
            mix_->HaltMusic();
            current_music_ = nullptr;
        }
        return;
    }
    for (int i = 0; i < sound.buffers; ++i) {
        mix_->HaltChannel(sound.first_channel + i);
    }
}

void SdlSound::SetVolumes(int music_percent, int effects_percent) {
    auto level = [](int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; };
    effects_volume_ = level(effects_percent);
    if (!open_) {
        return;
    }
    mix_->VolumeMusic(level(music_percent));
    for (const Sound& sound : sounds_) {
        if (sound.chunk != nullptr) {
            mix_->VolumeChunk(sound.chunk, effects_volume_);
        }
    }
}
