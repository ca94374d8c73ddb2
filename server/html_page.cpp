// Writing the page; GLib's g_markup_escape_text escapes every text that goes into it.
#include "server/html_page.h"

#include <glib.h>

#include <memory>

namespace {
std::string Escape(const std::string& text) {
    // g_markup_escape_text turns &, <, >, ' and " into entities, so the result fits element text
    // and double-quoted attributes alike; the unique_ptr gives the GLib string back to g_free once
    // it is copied into the returned std::string.
    std::unique_ptr<gchar, decltype(&g_free)> escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())),
                                                      &g_free);
    return escaped.get();
}

// Names are letters, digits, '_', '-' and '.': a path segment as they are, escaped all the same.
std::string PlayerLink(const std::string& player) {
    return "<a href=\"/players/" + Escape(player) + "\">" + Escape(player) + "</a>";
}

// Appends one table to page: with_stage adds a Stage column, with_page a WATCH link beside each
// replay link. An empty list gives its heading and a note instead of a header row with no rows.
void Table(std::string& page, const std::string& title, const std::vector<TableEntry>& entries, bool with_stage,
           bool with_page) {
    page += "<h2>" + Escape(title) + "</h2>\n";
    if (entries.empty()) {
        page += "<p>No verified runs yet.</p>\n";
        return;
    }
    page += "<table>\n<tr><th>Rank</th><th>Player</th><th>Score</th>";
    page += with_stage ? "<th>Stage</th>" : "";
    page += "<th>Date</th><th>Game</th><th>Replay</th></tr>\n";
    for (const TableEntry& e : entries) {
        page += "<tr><td>" + std::to_string(e.rank) + "</td><td>" + PlayerLink(e.player) + "</td><td>" +
                std::to_string(e.score) + "</td>";
        if (with_stage) page += "<td>" + std::to_string(e.stage) + "</td>";
        // The run id is escaped like every other text, though it sits in a path inside an
        // attribute.
        page += "<td>" + Escape(e.date) + "</td><td>" + Escape(e.game) + "</td><td><a href=\"/runs/" + Escape(e.run) +
                ".vreplay\">replay</a>";
        // The replay's path rides in the URL fragment, which a browser does not send to the server
        // when it asks for the page.
        if (with_page) page += " <a href=\"/page/#replay=/runs/" + Escape(e.run) + ".vreplay\">WATCH</a>";
        page += "</td></tr>\n";
    }
    page += "</table>\n";
}

std::string Head(const std::string& title) {
    // Opens html and body; each page builder closes them with the same tail.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>" + Escape(title) +
           "</title></head>\n<body>\n<h1>" + Escape(title) + "</h1>\n";
}
}  // namespace

std::string TablesPage(const std::vector<std::vector<TableEntry>>& stages, const std::string& day,
                       const std::vector<TableEntry>& daily, bool with_page) {
    std::string page = Head("Vandrel scores") +
                       "<p>Every run below was played again by the server from its replay; the scores are the "
                       "server's own.</p>\n";
    if (with_page) page += "<p><a href=\"/page/\">Play in the browser</a></p>\n";
    // The daily board comes first and keeps its Stage column; the stage tables follow in index
    // order, titled from Stage 0, without one since the title names the stage.
    Table(page, "Daily board " + day, daily, true, with_page);
    for (size_t stage = 0; stage < stages.size(); ++stage) {
        Table(page, "Stage " + std::to_string(stage), stages[stage], false, with_page);
    }
    return page + "</body>\n</html>\n";
}

std::string PlayerPage(const std::string& player, const std::vector<TableEntry>& runs, bool with_page) {
    std::string page = Head("Vandrel scores: " + player) + "<p><a href=\"/\">All tables</a></p>\n";
    // A player's runs span stages, so this table shows the Stage column.
    Table(page, "Verified runs, best first", runs, true, with_page);
    return page + "</body>\n</html>\n";
}
