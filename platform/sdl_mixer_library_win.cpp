// Finding SDL_mixer and its functions on Windows: SDL2_mixer.dll beside the game, through SDL's
// own loader (LoadLibrary, which looks in the program's folder first).
#include "platform/sdl_mixer_library.h"

#include <SDL_loadso.h>

namespace {

// SDL_LoadObject is given this bare name, so the Windows search order applies.
constexpr const char* kLibrary = "SDL2_mixer.dll";

template <typename Function>
bool Find(void* library, const char* name, Function& slot, std::string& error) {
    // SDL_LoadFunction returns null for a missing export, which becomes the error.
    slot = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
    if (slot == nullptr) {
        error = std::string(kLibrary) + " has no " + name;
    }
    return slot != nullptr;
}

// The first missing function ends the chain, and its name is left in error.
bool FindAll(void* library, MixerLibrary& mix, std::string& error) {
    return Find(library, "Mix_Init", mix.Init, error) &&
           Find(library, "Mix_Quit", mix.Quit, error) &&
           Find(library, "Mix_OpenAudio", mix.OpenAudio, error) &&
           Find(library, "Mix_CloseAudio", mix.CloseAudio, error) &&
           Find(library, "Mix_AllocateChannels", mix.AllocateChannels, error) &&
           Find(library, "Mix_LoadMUS", mix.LoadMUS, error) &&
           Find(library, "Mix_LoadWAV_RW", mix.LoadWAV_RW, error) &&
           Find(library, "Mix_FreeChunk", mix.FreeChunk, error) &&
           Find(library, "Mix_FreeMusic", mix.FreeMusic, error) &&
           Find(library, "Mix_PlayChannelTimed", mix.PlayChannelTimed, error) &&
           Find(library, "Mix_PlayMusic", mix.PlayMusic, error) &&
           Find(library, "Mix_HaltChannel", mix.HaltChannel, error) &&
           Find(library, "Mix_HaltMusic", mix.HaltMusic, error) &&
           Find(library, "Mix_VolumeChunk", mix.VolumeChunk, error) &&
           Find(library, "Mix_VolumeMusic", mix.VolumeMusic, error);
}

}  // namespace

// A single attempt per process: found or a non-empty why stops any retry. Every call copies the
// stored reason, which is empty after success, into error.
const MixerLibrary* OpenMixerLibrary(std::string& error) {
    static MixerLibrary mix;
    static bool found = false;
    static std::string why;
    if (!found && why.empty()) {
        // Never unloaded: SDL_mixer's decoders and audio thread may outlive any one SdlSound.
        void* library = SDL_LoadObject(kLibrary);
        if (library == nullptr) {
            // SDL_GetError holds the loader's reason for the failure.
            why = std::string("cannot load ") + kLibrary + ": " + SDL_GetError();
        } else {
            found = FindAll(library, mix, why);
        }
    }
    error = why;
    return found ? &mix : nullptr;
}
