// Telling the format's own '#' lines from comments.
#include "server/comment_lines.h"

namespace {
// The '#' lines a replay's reader takes for fields; any other is a comment. The first line is the
// replay's header, whatever it says.
const char* const FORMAT_LINES[] = {"# stage ",   "# result ", "# score ",  "# passes ", "# date ",
                                    "# record ",  "# practice ", "# assists ", "# session ", "# start ",
                                    "# check ",   "# rewind ", "# end "};
constexpr size_t FORMAT_LINE_COUNT = sizeof FORMAT_LINES / sizeof FORMAT_LINES[0];
static_assert(FORMAT_LINE_COUNT == 13, "every field line of the replay formats");

bool IsComment(const std::string& line) {
    if (line.empty()) return true;
    if (line[0] != '#') return false;
    for (const char* field : FORMAT_LINES) {
        if (line.compare(0, std::char_traits<char>::length(field), field) == 0) return false;
    }
    return true;
}
}  // namespace

std::string CommentLinesProblem(const std::string& text) {
    int comments = 0;
    size_t start = text.find('\n');  // after the header
    while (start != std::string::npos && start + 1 < text.size()) {
        ++start;
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsComment(line)) {
            if (line.size() > MAX_COMMENT_LINE) {
                return "a comment line of more than " + std::to_string(MAX_COMMENT_LINE) + " bytes";
            }
            if (++comments > MAX_COMMENT_LINES) {
                return "more than " + std::to_string(MAX_COMMENT_LINES) + " comment or blank lines";
            }
        }
        start = end;
    }
    return "";
}
