// The title screen's service panels on Mesa with the bundle's sprites: each
// shows what it is given (the featured level's name, an earned achievement,
// the leaderboard's rows) in its own place over the dimmed menu.
#include <string>
#include <vector>

#include "MainMenuGlFixture.h"
#include "state/LeaderboardPosting.h"
#include "support/TempDataRoots.h"
#include "sys/LeaderboardService.h"
#include "ui/OverlayPass.h"
#include "ui/menu/MenuPanels.h"

namespace
{

using uitest::near;
using uitest::Rgba;

class MenuPanelsGlTest : public uitest::MainMenuGlTest
{
  protected:
    void SetUp() override
    {
        uitest::MainMenuGlTest::SetUp();
        if (HasFatalFailure())
            return;
        game().initAchievements();
    }

    // The picture's rows y0 to y1 (from the bottom), all columns.
    std::vector<Rgba> rows(int y0, int y1)
    {
        clearTo(0.5f);
        in2D([&] { drawOverlay(game(), *engine); });
        std::vector<Rgba> out;
        for (int y = y0; y <= y1; y += 2)
            for (int x = 0; x < 320; x += 2)
                out.push_back(at(x, y));
        return out;
    }
    static int changed(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += near(a[i], b[i], 10) ? 0 : 1;
        return n;
    }
};

TEST_F(MenuPanelsGlTest, EachPanelDrawsItsContentInItsOwnRows)
{
    GameData& g = game();
    // More games: the featured name in the row at 0.26 H, none of it in the title rows.
    g.moregames_menu_on = true;
    g.featured_name = "";
    const std::vector<Rgba> nameless = rows(40, 62);
    const std::vector<Rgba> titleRowsBefore = rows(200, 230);
    g.featured_name = "WWWWWWWW";
    EXPECT_GT(changed(nameless, rows(40, 62)), 20) << "the featured name";
    EXPECT_EQ(changed(titleRowsBefore, rows(200, 230)), 0);
    EXPECT_LT(uitest::brightness(at(319, 120)), 200) << "the menu beside the panel is dimmed";
    g.moregames_menu_on = false;

    // Achievements: an earned one turns its row (the third, at 0.52 H) green.
    g.achievements_on = true;
    const std::vector<Rgba> unearned = rows(110, 126);
    g.updateAchievement("achievement.collect_5000_coins", 100.0f);
    const std::vector<Rgba> earned = rows(110, 126);
    EXPECT_GT(changed(unearned, earned), 20);
    g.achievements_on = false;

    // Leaderboards: a row of the page under the mode's name, in place of the hint.
    g.gc_leaderboards_on = true;
    g.leaderboard_checkpoints = 0;
    g.leaderboard_count[0] = 0;
    const std::vector<Rgba> empty = rows(160, 176);
    g.leaderboard_count[0] = 1;
    g.leaderboard[0][0] = leaderboard_item{"Rider", 1, "1500000"};
    EXPECT_GT(changed(empty, rows(160, 176)), 20) << "the first row";
}

TEST_F(MenuPanelsGlTest, AfterAFinishTheLeaderboardPageDrawsTheRowTheMenuLists)
{
    GameData& g = game();
    support::TempDataRoots roots;
    sys::LocalLeaderboardService local(roots.config() + "/boards.dat", "secret", "Rider");
    sys::setLeaderboardService(&local);
    authenticateLocalPlayer(g);
    g.player_checkpoints = g.leaderboard_checkpoints = 1;
    g.gc_leaderboards_on = true;
    const std::vector<Rgba> hint = rows(160, 176);

    // A finish in mode 1, posted as the race is left, and the menu's lists read again.
    g.unlockLevel(1);
    level_info info = g.getLevelInfo(1);
    info.best_time[1][0] = 60000;
    g.setLevelInfo(1, info);
    postOverallScore(g);
    loadGlobalTopLeaderboard(g);
    sys::setLeaderboardService(nullptr);
    ASSERT_GT(g.topTenGlobalCount, 0) << "the menu lists the player";
    EXPECT_GT(changed(hint, rows(160, 176)), 20) << "the page's first row in place of the hint";
}

TEST_F(MenuPanelsGlTest, TheFeaturedTextsStayBesideTheCardInsideThePanel)
{
    RenderContext& rc = *engine->renderContext;
    const auto width = [&rc](const std::string& text, float size)
    {
        rc.setTextScale(size);
        return rc.literalTextWidth(text.c_str());
    };
    const auto overlap = [](const ScreenRect& a, const ScreenRect& b)
    { return a.x < b.x + b.w && b.x < a.x + a.w && a.y - a.h < b.y && b.y - b.h < a.y; };
    const std::pair<float, float> sizes[] = {{1280, 720}, {1024, 768}};
    const std::string names[] = {"DOWNLOAD FAILED.", "DOWNLOADING..", "ab",
                                 std::string(64, 'W')}; // the longest name the reply may give
    for (const auto& [W, H] : sizes)
        for (const std::string& name : names)
        {
            SCOPED_TRACE(std::to_string(int(W)) + " x " + std::to_string(int(H)) + " " + name);
            const FeaturedLayout l = featuredLayout(*engine, W, H, name, width);
            ASSERT_GT(l.card.w, 0.0f);
            const float LH = 0.06f * H;
            for (const FeaturedText& t : l.lines)
            {
                SCOPED_TRACE(t.text);
                const ScreenRect box{t.x, t.y, t.width, t.size};
                EXPECT_NEAR(t.width, width(t.text, t.size), 0.01f);
                EXPECT_FALSE(overlap(box, l.card)) << "under the card";
                EXPECT_GE(box.x, l.panel.x);
                EXPECT_LE(box.x + box.w, l.panel.x + l.panel.w);
                EXPECT_GT(t.size, 0.0f);
            }
            // Where a line fits, it keeps its own size: the title's two lines
            // fit at both aspects, the first above the card, the second beside it.
            EXPECT_FLOAT_EQ(l.lines[3].size, 0.7f * LH) << "Tap to play";
            EXPECT_FLOAT_EQ(l.lines[0].size, 1.3f * LH) << "Today's featured";
            EXPECT_FLOAT_EQ(l.lines[1].size, 1.3f * LH) << "user level:";
            EXPECT_GE(l.lines[0].y - l.lines[0].size, l.card.y)
                << "the first title line stands above the card";
            EXPECT_LT(l.lines[1].y - l.lines[1].size, l.card.y) << "the second stands beside it";
            if (name == "ab")
                EXPECT_FLOAT_EQ(l.lines[2].size, 1.3f * LH);
            else
                EXPECT_LT(l.lines[2].size, 1.3f * LH) << "too long for its place at the asked size";
            EXPECT_EQ(l.lines[2].text, name);
        }
}

} // namespace
