// SDL_mixer opened at run time, with the first sound: the library and the eighty or so it pulls in
// (decoders, FluidSynth, GLib, JACK) would otherwise load before main, 7 ms of every start-up.
#pragma once

#include <SDL_mixer.h>

#include <string>

// The functions the sound code calls, typed from SDL_mixer's own header.
struct MixerLibrary {
    decltype(&Mix_Init) Init;
    decltype(&Mix_Quit) Quit;
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_LoadMUS) LoadMUS;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_FreeMusic) FreeMusic;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
    decltype(&Mix_PlayMusic) PlayMusic;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_HaltMusic) HaltMusic;
    decltype(&Mix_VolumeChunk) VolumeChunk;
    decltype(&Mix_VolumeMusic) VolumeMusic;
};

// Loads the library on the first call and keeps it for the life of the process. Null when it or
// one of its functions is missing, with the reason in `error`.
const MixerLibrary* OpenMixerLibrary(std::string& error);
