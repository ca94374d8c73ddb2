// Page files: a path is resolved with realpath and served only when it stays inside the folder, so a
// symbolic link may point within the page but never out of it.
#include "server/page_files.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {
const char* const PREFIX = "/page";

struct MediaType {
    const char* extension;
    const char* type;
};
constexpr size_t MEDIA_TYPE_COUNT = 13;
constexpr MediaType MEDIA_TYPES[MEDIA_TYPE_COUNT] = {
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript"},
    {"wasm", "application/wasm"},
    {"webmanifest", "application/manifest+json"},
    {"json", "application/json"},
    {"css", "text/css"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"txt", "text/plain; charset=utf-8"},
    {"vreplay", "application/x-vandrel-replay"},
};
static_assert(sizeof MEDIA_TYPES / sizeof MEDIA_TYPES[0] == MEDIA_TYPE_COUNT, "one entry per media type");

const char* MediaTypeOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        const std::string extension = path.substr(dot + 1);
        for (const MediaType& media : MEDIA_TYPES) {
            if (extension == media.extension) return media.type;
        }
    }
    return "application/octet-stream";
}

// The real path, or "" when there is none.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : "";
}
}  // namespace

bool PageFiles::Open(const std::string& folder) {
    root_ = RealPath(folder);
    struct stat info {};
    return !root_.empty() && stat(root_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void PageFiles::Serve(const HttpRequest& request, HttpResponse& response) const {
    response.status = 404;
    std::string sub = request.path.substr(std::char_traits<char>::length(PREFIX));
    if (sub.empty() || sub.back() == '/') sub += "/index.html";
    const std::string path = RealPath(root_ + sub);
    if (path.empty() || path.compare(0, root_.size() + 1, root_ + "/") != 0) return;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return;
    response.status = 200;
    response.SetContent(std::move(bytes), MediaTypeOf(path));
}
