// Loading, rotation and stopping of sounds through SDL_mixer.
#include "platform/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "core/regular_file.h"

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
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "vandrel: no sound: %s\n", Mix_GetError());
        Mix_Quit();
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
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (Sound& sound : sounds_) {
        if (sound.chunk != nullptr) {
            Mix_FreeChunk(sound.chunk);
        }
        if (sound.music != nullptr) {
            Mix_FreeMusic(sound.music);
        }
    }
    sounds_.clear();
    channel_count_ = 0;
    current_music_ = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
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
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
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
    FILE* probe = std::fopen(file.c_str(), "rb");
    if (probe == nullptr) {
        std::fprintf(stderr, "vandrel: cannot load sound %s: %s\n", file.c_str(), std::strerror(errno));
        return -1;
    }
    std::fclose(probe);
    Sound sound;
    sound.buffers = std::max(buffers, 1);
    if (IsStreamed(file)) {
        sound.music = Mix_LoadMUS(file.c_str());
    } else {
        sound.chunk = Mix_LoadWAV(file.c_str());
    }
    if (sound.music == nullptr && sound.chunk == nullptr) {
        std::fprintf(stderr, "vandrel: cannot load sound %s: %s\n", file.c_str(), Mix_GetError());
        return -1;
    }
    if (sound.chunk != nullptr) {
        Mix_VolumeChunk(sound.chunk, effects_volume_);
        sound.first_channel = channel_count_;
        channel_count_ += sound.buffers;
        Mix_AllocateChannels(channel_count_);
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
        Mix_PlayMusic(sound.music, 0);
        current_music_ = sound.music;
        return -1;
    }
    const int channel = sound.first_channel + sound.next_buffer;
    sound.next_buffer = (sound.next_buffer + 1) % sound.buffers;
    return Mix_PlayChannel(channel, sound.chunk, 0);
}

void SdlSound::Stop(int handle) {
    if (!Valid(handle)) {
        return;
    }
    const Sound& sound = sounds_[handle];
    if (sound.music != nullptr) {
        if (current_music_ == sound.music) {
            Mix_HaltMusic();
            current_music_ = nullptr;
        }
        return;
    }
    for (int i = 0; i < sound.buffers; ++i) {
        Mix_HaltChannel(sound.first_channel + i);
    }
}

void SdlSound::SetVolumes(int music_percent, int effects_percent) {
    auto level = [](int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; };
    effects_volume_ = level(effects_percent);
    if (!open_) {
        return;
    }
    Mix_VolumeMusic(level(music_percent));
    for (const Sound& sound : sounds_) {
        if (sound.chunk != nullptr) {
            Mix_VolumeChunk(sound.chunk, effects_volume_);
        }
    }
}
