// The game's built page served under /page/ from a folder, without leaving it, precompressed where
// the build left a .gz beside a file, with caching fit for content-named files.
#pragma once

#include <sys/stat.h>

#include <string>

#include "server/http_server.h"

class PageFiles {
public:
    // The folder, resolved once; false when it is not a folder.
    bool Open(const std::string& folder);
    // GET /page/...: the file, index.html for a folder's path; 404 through the error handler
    // otherwise (the caller's response.status is set and the body left empty).
    void Serve(const HttpRequest& request, HttpResponse& response) const;

private:
    std::string Inside(const std::string& path, struct stat& info) const;
    std::string root_;  // the folder's real path
};
