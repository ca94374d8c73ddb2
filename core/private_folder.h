// Folders for the player's own files: made private, level by level.
#pragma once

#include <string>

// Creates folder and any missing parents with mode 0700 (the player's files are nobody else's;
// on Windows they take the access rules of %APPDATA%, which is the account's own);
// existing folders are left as they are. True when folder is "" or already a directory; false
// with a one-line reason otherwise.
bool MakePrivateFolder(const std::string& folder, std::string& error);
