// fopen on POSIX: the name's bytes are the file's name.
#include "core/text_file.h"

FILE* OpenStream(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }
