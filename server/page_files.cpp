// Page files: a path is resolved with realpath and served only when it stays inside the folder, so a
// symbolic link may point within the page but never out of it. A file's gzip twin made at build
// time (FILE.gz, no older than FILE) is sent to a browser that takes gzip; files named by their
// content are cached for good, the rest revalidated by their entity tag.
#include "server/page_files.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

namespace {
const char* const PREFIX = "/page";
const char* const FOREVER = "public, max-age=31536000, immutable";
const char* const REVALIDATE = "no-cache";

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

// The program files tools/build_web.sh names by their content: vandrel.<16 hex>.js or .wasm.
bool IsContentNamed(const std::string& path) {
    static const std::regex named(R"(.*/vandrel\.[0-9a-f]{16}\.(js|wasm))");
    return std::regex_match(path, named);
}

// The real path, or "" when there is none.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : "";
}

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Newer(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec;
}
}  // namespace

bool PageFiles::Open(const std::string& folder) {
    root_ = RealPath(folder);
    struct stat info {};
    return !root_.empty() && stat(root_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path's regular file inside the folder, or "".
std::string PageFiles::Inside(const std::string& path, struct stat& info) const {
    const std::string real = RealPath(path);
    if (real.empty() || real.compare(0, root_.size() + 1, root_ + "/") != 0) return "";
    if (stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    return real;
}

void PageFiles::Serve(const HttpRequest& request, HttpResponse& response) const {
    response.status = 404;
    std::string sub = request.path.substr(std::char_traits<char>::length(PREFIX));
    if (sub.empty() || sub.back() == '/') sub += "/index.html";
    struct stat info {};
    const std::string path = Inside(root_ + sub, info);
    if (path.empty()) return;
    struct stat gz_info {};
    const std::string gz = Inside(root_ + sub + ".gz", gz_info);
    const bool has_gz = !gz.empty() && Newer(gz_info, info);
    const bool send_gz = has_gz && request.AcceptsEncoding("gzip");
    const struct stat& sent = send_gz ? gz_info : info;
    std::string bytes;
    if (!ReadWhole(send_gz ? gz : path, bytes)) return;
    response.status = 200;
    response.SetContent(std::move(bytes), MediaTypeOf(path));
    if (send_gz) response.headers.emplace_back("Content-Encoding", "gzip");
    if (has_gz) response.headers.emplace_back("Vary", "Accept-Encoding");
    if (IsContentNamed(path)) {
        response.headers.emplace_back("Cache-Control", FOREVER);
    } else {
        response.headers.emplace_back("Cache-Control", REVALIDATE);
        char tag[80];
        std::snprintf(tag, sizeof tag, "\"%llx-%llx.%lx%s\"", static_cast<unsigned long long>(sent.st_size),
                      static_cast<unsigned long long>(sent.st_mtim.tv_sec), static_cast<long>(sent.st_mtim.tv_nsec),
                      send_gz ? "-gz" : "");
        response.etag = tag;
    }
}
