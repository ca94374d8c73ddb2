// Windows builds only: the game's paths and messages are UTF-8, Windows' wide calls take UTF-16.
// Every Windows half of core, run and platform converts here, at the edge, and nowhere else.
#pragma once

#include <string>

// The UTF-16 text for utf8 (an ill-formed byte becomes U+FFFD).
std::wstring WideText(const std::string& utf8);
// The UTF-8 text for wide (null gives "").
std::string Utf8Text(const wchar_t* wide);

// Sets errno to the C library's nearest meaning of a Windows error code (GetLastError()) and
// returns it, so that callers report strerror(errno) on every system alike.
int ErrnoFromWindows(unsigned long error);

// True for "C:\x", "C:/x", "\\server\share" and "//server/share": a path that names its drive.
bool IsAbsoluteWindowsPath(const std::string& path);
