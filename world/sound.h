// The eight sounds: five stage tracks and three effects.
#pragma once

#include <string>

constexpr int SOUND_COUNT = 8;
constexpr int MUSIC_COUNT = 5;
constexpr int SOUND_KILL = 5;
constexpr int SOUND_CLEAR = 6;
constexpr int SOUND_HIT = 7;
constexpr int SOUND_BUFFERS = 3;

extern int sound_handles[SOUND_COUNT];
extern const char* const sound_paths[SOUND_COUNT];
extern bool sounds_loaded;

// The folder that holds sound/; "" (the default) for the working directory.
void SetDataFolder(const std::string& folder);
// Loads the eight sounds once: after the first menu frame is on screen, so that the player sees the
// game before its sounds are read, or earlier at the first sound played or stopped.
void LoadSounds();
// Stage s plays track s mod 5, once, from its start.
void PlayMusic(int stage);
void StopMusic(int stage);
void PlayEffect(int sound);
