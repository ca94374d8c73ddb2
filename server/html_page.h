// The tables as one plain HTML page: no script, no style sheet, every text escaped.
#pragma once

#include <string>
#include <vector>

#include "server/store.h"

std::string TablesPage(const std::vector<std::vector<TableEntry>>& stages, const std::string& day,
                       const std::vector<TableEntry>& daily);
