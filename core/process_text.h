// The program's command line and environment as UTF-8 text, whatever the system's own encoding
// (Windows gives both in UTF-16; the game's paths and messages are UTF-8 throughout).
#pragma once

#include <string>
#include <vector>

// The words of the command line, argv's as they are on POSIX.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// An environment variable's value, null when it is not set; the text stays valid for the
// program's life.
const char* EnvironmentValue(const char* name);
