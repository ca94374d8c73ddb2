// fopen on Windows, through its wide twin: the UTF-8 name becomes UTF-16 at the edge.
#include "core/text_file.h"

#include "core/windows_text.h"

FILE* OpenStream(const std::string& path, const char* mode) {
    return _wfopen(WideText(path).c_str(), WideText(mode).c_str());
}
