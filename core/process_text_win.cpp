// The command line and the environment on Windows, read wide and given as UTF-8: the C library's
// argv and getenv would give them in the ANSI code page, which cannot spell every name.
#include "core/process_text.h"

#include <windows.h>
#include <shellapi.h>

#include <map>

#include "core/windows_text.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8Text(words[i]));
    LocalFree(words);
    return arguments;
}

const char* EnvironmentValue(const char* name) {
    // Each value is read once: the game never changes its own environment.
    static std::map<std::string, std::string> values;
    static std::map<std::string, bool> unset;
    auto known = values.find(name);
    if (known != values.end()) return known->second.c_str();
    if (unset.count(name) != 0) return nullptr;
    const std::wstring wide_name = WideText(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(wide_name.c_str(), &value[0], static_cast<DWORD>(value.size()));
        if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            unset[name] = true;
            return nullptr;
        }
        if (n < value.size()) {
            value.resize(n);
            break;
        }
        value.resize(n);
    }
    return values.emplace(name, Utf8Text(value.c_str())).first->second.c_str();
}
