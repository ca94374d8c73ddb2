// The tables and the players' pages as plain HTML: no script, no style sheet, every text escaped.
#pragma once

#include <string>
#include <vector>

#include "server/store.h"

// with_page: the game's page is served under /page/, and each row gets WATCH, which opens its run
// in the page's replay viewer.
std::string TablesPage(const std::vector<std::vector<TableEntry>>& stages, const std::string& day,
                       const std::vector<TableEntry>& daily, bool with_page = false);
// One player's verified runs, best first, with their stages and dates.
std::string PlayerPage(const std::string& player, const std::vector<TableEntry>& runs, bool with_page = false);
