// Sound handles on SDL_mixer: each handle rotates through its own playback buffers.
#pragma once

#include <SDL_mixer.h>

#include <string>
#include <vector>

#include "platform/sdl_mixer_library.h"

class SdlSound {
public:
    ~SdlSound() { Close(); }

    // Opens the audio device. False, after one line on stderr, when there is none: the game
    // then runs silently and every Load returns -1.
    bool Open();
    // Halts and frees everything; safe to call again.
    void Close();

    // A handle >= 0, or -1 (after one line on stderr naming the file) when the file is missing
    // or undecodable. Backslashes in path are folder separators.
    int Load(const char* path, int buffers);
    // Plays the handle's next buffer from the start, cutting it if it still sounds. Returns the
    // mixer channel it started, or -1 for a music stream or a handle of -1.
    int Play(int handle);
    // Silences every buffer of the handle.
    void Stop(int handle);
    // Levels of the music stream and of the effects, 0 ... 100 percent.
    void SetVolumes(int music_percent, int effects_percent);

private:
    // A handle is either a chunk decoded in memory with its own block of mixer channels,
    // or a music stream decoded while it plays.
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
        int first_channel = 0;
        int buffers = 0;
        int next_buffer = 0;
    };

    bool Valid(int handle) const { return handle >= 0 && handle < static_cast<int>(sounds_.size()); }

    bool open_ = false;
    const MixerLibrary* mix_ = nullptr;  // set while open
    // Folders found missing, said once each rather than once per file.
    std::vector<std::string> missing_folders_;
    std::vector<Sound> sounds_;
    int channel_count_ = 0;
    Mix_Music* current_music_ = nullptr;
    int effects_volume_ = MIX_MAX_VOLUME;
};
