// The tables page and the players' pages: every text escaped, whatever reached the store.
#include <gtest/gtest.h>

#include "server/html_page.h"

TEST(HtmlPage, EveryTextIsEscapedAndThePageHasNoScript) {
    TableEntry hostile;
    hostile.rank = 1;
    hostile.player = "<script>alert('x')</script>";
    hostile.score = 1230;
    hostile.run = "\"><img src=x>";
    hostile.date = "2026-12-14T01:00:00Z & more";
    hostile.game = "1.1.0<b>";
    const std::vector<std::vector<TableEntry>> stages(10, {hostile});
    const std::string page = TablesPage(stages, "2026-12-14", {hostile});
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;"), std::string::npos) << page.substr(0, 800);
    EXPECT_NE(page.find("&amp; more"), std::string::npos);
    EXPECT_NE(page.find("href=\"/runs/&quot;&gt;&lt;img src=x&gt;.vreplay\""), std::string::npos);
    EXPECT_NE(page.find("<h2>Stage 9</h2>"), std::string::npos);
    const std::string empty = TablesPage(std::vector<std::vector<TableEntry>>(10), "2026-12-14", {});
    EXPECT_NE(empty.find("No verified runs yet."), std::string::npos);
    // A player's page: the name in its title and heading escaped as well as in its rows.
    const std::string player = PlayerPage(hostile.player, {hostile, hostile});
    EXPECT_EQ(player.find("<script"), std::string::npos);
    EXPECT_NE(player.find("<h1>Vandrel scores: &lt;script&gt;"), std::string::npos) << player.substr(0, 400);
    EXPECT_NE(player.find("<a href=\"/players/&lt;script&gt;"), std::string::npos);
}
