// The command line and the environment on POSIX: already the bytes the game works with.
#include "core/process_text.h"

#include <cstdlib>

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

const char* EnvironmentValue(const char* name) { return std::getenv(name); }
