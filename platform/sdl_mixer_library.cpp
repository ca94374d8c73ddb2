// Finding SDL_mixer and its functions with dlopen and dlsym.
#include "platform/sdl_mixer_library.h"

#include <dlfcn.h>

namespace {

// The run-time name every distribution gives SDL_mixer 2.
constexpr const char* kSoname = "libSDL2_mixer-2.0.so.0";

// The slot is assigned even on failure. On failure, error names the missing symbol.
template <typename Function>
bool Find(void* library, const char* name, Function& slot, std::string& error) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr) {
        error = std::string(kSoname) + " has no " + name;
    }
    return slot != nullptr;
}

// The && chain stops at the first missing symbol, so error names that one and later slots are not
// looked up.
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

// The statics make this a one-time attempt. After success, found holds. After a failure, why is
// non-empty, so the library is not opened again, and each later call returns null with the same
// reason.
const MixerLibrary* OpenMixerLibrary(std::string& error) {
    static MixerLibrary mix;
    static bool found = false;
    static std::string why;
    if (!found && why.empty()) {
        // Never closed: SDL_mixer's decoders and audio thread may outlive any one SdlSound.
        void* library = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            // dlerror can return null, so a generic message stands in.
            const char* reason = dlerror();
            why = reason != nullptr ? reason : std::string("cannot load ") + kSoname;
        } else {
            found = FindAll(library, mix, why);
        }
    }
    // On success why is empty, so the caller's error is cleared.
    error = why;
    return found ? &mix : nullptr;
}
