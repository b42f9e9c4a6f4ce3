// The Easy row on Mesa with the bundle's card atlases: open, tutorial and
// locked faces where their cards stand, the background between the row and
// the tabs, and the card under the finger drawn larger.
#include "../OverlayGlFixture.h"
#include "assets/ScreenAssets.h"
#include "state/Animations.h"
#include "ui/levels/LevelSelect.h"

namespace
{

class LevelSelectGl : public uitest::OverlayGlTest
{
  protected:
    void SetUp() override
    {
        OverlayGlTest::SetUp();
        if (HasFatalFailure())
            return;
        loadLevelCards(*engine, false);
        GameData& g = game();
        g.ianimator = new Animations();
        g.polaroid_width = float(uitest::kHeight) * 0.55f * 0.69f;
        initOverlayMetrics(g);
        g.game_state = GameState::LevelSelect;
        g.menu_levels_tab = 0;
        g.level_difficulty_buttons_offset = 0.88f;
        overlayMetrics().touchX = overlayMetrics().touchY = -1e6; // no finger down
        g.unlockLevel(1);
        g.unlockLevel(2);
        g.unlockLevel(3);
        g.unlockLevel(30);
        // Cards 3 to 6 on screen: levels 3 and 29 (tutorial faces), 44 (locked), 30 (open).
        g.easy_level_offset = -2.0f * g.polaroid_width;
    }

    void draw()
    {
        clearTo(0.5f);
        in2D([&] { drawLevelSelect(game(), *engine); });
    }

    // A point on card i's face, above its middle, clear of its texts.
    uitest::Rgba onCard(int32_t i) const
    {
        const GameData& g = game();
        const float pw = g.polaroid_width;
        const float cx = g.easy_level_offset + (float(i) + 0.55f) * pw;
        const float cy = 0.83f * float(uitest::kHeight) - 0.5f * pw / 0.69f;
        return at(int(cx), int(cy + 0.2f * pw / 0.69f));
    }
};

TEST_F(LevelSelectGl, EasyRowShowsEachCardsFaceWhereItStands)
{
    draw();
    const uitest::Rgba tutorial = onCard(2);
    const uitest::Rgba locked = onCard(4);
    const uitest::Rgba open = onCard(5);
    const uitest::Rgba below = at(uitest::kWidth / 2, int(0.27f * uitest::kHeight));
    SCOPED_TRACE(testing::Message() << "tutorial " << int(tutorial[0]) << "," << int(tutorial[1]) << ","
                                    << int(tutorial[2]) << " locked " << int(locked[0]) << ","
                                    << int(locked[1]) << "," << int(locked[2]) << " open " << int(open[0])
                                    << "," << int(open[1]) << "," << int(open[2]) << " below "
                                    << int(below[0]) << "," << int(below[1]) << "," << int(below[2]));
    EXPECT_TRUE(uitest::near(onCard(3), tutorial)) << "the fourth card is a tutorial card though locked";
    EXPECT_FALSE(uitest::near(locked, open, 20)) << "a locked face is not an open one";
    EXPECT_FALSE(uitest::near(locked, tutorial, 20));
    EXPECT_FALSE(uitest::near(below, open, 20)) << "the background shows under the row";
    EXPECT_FALSE(uitest::near(below, uitest::Rgba{128, 128, 128, 255}, 10))
        << "the background covers the frame";
}

TEST_F(LevelSelectGl, TheCardUnderTheFingerGrows)
{
    draw();
    GameData& g = game();
    const float pw = g.polaroid_width;
    // Just left of card 5's face at rest, over card 4: the grown card covers it.
    const int x = int(g.easy_level_offset + 5.55f * pw - 0.55f * pw);
    const int y = int(0.83f * float(uitest::kHeight) - 0.5f * pw / 0.69f);
    const uitest::Rgba rest = at(x, y);
    // The overlay pass's touch point of the frame (pixels here, y up).
    overlayMetrics().touchX = double(g.easy_level_offset + 5.5f * pw);
    overlayMetrics().touchY = double(y);
    draw();
    EXPECT_FALSE(uitest::near(at(x, y), rest, 10));
}

} // namespace
