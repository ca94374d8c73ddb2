// Loading the sounds and the moments they are played and stopped.
#include "world/sound.h"

#include "platform/platform.h"

int sound_handles[SOUND_COUNT];
bool sounds_loaded;

namespace {
std::string data_folder;
}  // namespace

// Relative to the data folder; the platform turns the separators into the local kind.
const char* const sound_paths[SOUND_COUNT] = {
    "sound\\deformation.ogg",  // stages 0 and 5
    "sound\\hidari_sinri.ogg", // stages 1 and 6
    "sound\\omoide_loft.ogg",  // stages 2 and 7
    "sound\\out_of_tune.ogg",  // stages 3 and 8
    "sound\\saibou.ogg",       // stages 4 and 9
    "sound\\battle18.mp3",     // an enemy destroyed
    "sound\\boom.mp3",         // a stage cleared
    "sound\\attack.mp3",       // the ship hit
};
static_assert(sizeof sound_paths / sizeof sound_paths[0] == SOUND_COUNT);

void SetDataFolder(const std::string& folder) { data_folder = folder; }

void LoadSounds() {
    if (sounds_loaded) return;
    sounds_loaded = true;
    for (int i = 0; i < SOUND_COUNT; ++i) {
        std::string path = data_folder.empty() ? sound_paths[i] : data_folder + "/" + sound_paths[i];
        sound_handles[i] = Plat().LoadSound(path.c_str(), SOUND_BUFFERS);
    }
}

void PlayMusic(int stage) {
    LoadSounds();
    Plat().PlaySound(sound_handles[stage % MUSIC_COUNT]);
}

void StopMusic(int stage) {
    LoadSounds();
    Plat().StopSound(sound_handles[stage % MUSIC_COUNT]);
}

void PlayEffect(int sound) {
    LoadSounds();
    Plat().PlaySound(sound_handles[sound]);
}
