// The end screens on Mesa with the bundle's atlases, fonts, effects and star
// models at 320 x 240: the level-complete screen coming in over a grey frame,
// what a downloaded level's screen leaves out, and the pause screen's author
// lines.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../OverlayGlFixture.h"
#include "assets/AssetLoads.h"
#include "render/ModelImport.h"
#include "render/RenderContextData.h"
#include "state/Animations.h"
#include "support/BuiltBundle.h"
#include "ui/race/EndScreens.h"
#include "xt/resources/PodScene.h"

namespace
{

constexpr int32_t kStarModels[] = {2, 3, 5}; // the bank's star, filled, empty
const char* const kStarFiles[] = {"star.pod", "star_silverborder.pod", "star_silverborder_empty.pod"};

class EndScreensGl : public uitest::OverlayGlTest
{
  protected:
    void SetUp() override
    {
        OverlayGlTest::SetUp();
        if (HasFatalFailure())
            return;
        engine->resourcePath.assign(support::builtBundle().c_str());
        for (int32_t i = 0; i < 3; ++i)
        {
            stars[i] = std::make_unique<RenderModel>();
            PodScene pod;
            ASSERT_TRUE(assets::loadScene(*engine, kStarFiles[i], pod, stars[i].get())) << kStarFiles[i];
            engine->iconModels[kStarModels[i]] = stars[i].get();
        }
        GameData& g = game();
        g.animator = new Animations();
        g.ianimator = new Animations();
        g.actual_luid = 1;
        g.actual_level_name = "BABY I";
        g.player_checkpoints = 0;
        g.polaroid_width = 80;
        g.addLevelGoal(0, 1, 0, kGoalFinish, 0);
        g.addLevelGoal(0, 1, 1, kGoalTime, 15000);
        g.addLevelGoal(0, 1, 2, kGoalAllCoins, 0);
        g.isFinished = true;
        g.race_finished_time = 20000;
    }
    void TearDown() override
    {
        if (engine)
            for (int32_t slot : kStarModels)
                engine->iconModels[slot] = nullptr;
        OverlayGlTest::TearDown();
    }

    // One overlay pass of a screen; what stays queued after it (past any
    // flush the screen makes) is kept for the checks below.
    template <typename Draw> void drawScreen(Draw draw)
    {
        clearTo(0.5f);
        rowLefts.clear();
        starMeshes = 0;
        in2D(
            [&]
            {
                draw(game(), *engine);
                const DrawQueue& q = render->data().blendedQueue;
                for (uint32_t i : q.order)
                    note(q.records[i]);
            });
    }

    void note(const DrawRecord& r)
    {
        for (const auto& star : stars)
            for (int32_t m = 0; m < star->geometries.count; ++m)
                starMeshes += r.geometry != nullptr && r.geometry == star->geometries[m];
        // The end buttons: quads with their top edge at 0.2 H, at depth 10.
        if (r.quadGeometry && std::abs(r.modelMatrix[13] - 0.2f * uitest::kHeight) < 0.01f &&
            r.modelMatrix[14] == 10.0f)
            rowLefts.push_back(r.modelMatrix[12]);
    }
    // The left edge of a row button centred on x.
    float leftOf(const char* sprite, float x) const
    {
        const TextureEntry* e = engine->uiSprites[sprites::findSlot(sprite)];
        return x - 1.13f * game().screen_max_y / 768.0f * float(e->width) / 2;
    }

    // The brightest pixel in a band of rows across the middle half.
    int brightestIn(float fromH, float toH) const
    {
        int best = 0;
        for (int y = int(fromH * uitest::kHeight); y < int(toH * uitest::kHeight); ++y)
            for (int x = uitest::kWidth / 4; x < 3 * uitest::kWidth / 4; x += 2)
                best = std::max(best, uitest::brightness(at(x, y)));
        return best;
    }

    std::unique_ptr<RenderModel> stars[3];
    std::vector<float> rowLefts; // in drawing order
    int32_t starMeshes = 0;
};

TEST_F(EndScreensGl, LevelCompleteComesInOverFramesElevenToFifteen)
{
    // In the centre column between the goals and the buttons.
    const int x = uitest::kWidth / 2, y = int(0.35f * uitest::kHeight);
    int shade[3] = {};
    const int32_t frames[3] = {10, 13, 15};
    for (int32_t i = 0; i < 3; ++i)
    {
        game().game_finished_timer = frames[i];
        drawScreen(drawLevelComplete);
        shade[i] = uitest::brightness(at(x, y));
    }
    EXPECT_NEAR(shade[0], uitest::brightness(uitest::Rgba{128, 128, 128, 255}), 3) << "nothing shows at 10";
    EXPECT_LT(shade[1], shade[0] - 20);
    EXPECT_LT(shade[2], shade[1] - 10);
}

TEST_F(EndScreensGl, ADownloadedLevelShowsTwoButtonsAndNoGoalsOrStarBank)
{
    GameData& g = game();
    g.game_finished_timer = 40;
    g.unlockLevel(2);
    drawScreen(drawLevelComplete);
    EXPECT_EQ(rowLefts.size(), 3u);
    EXPECT_GT(starMeshes, 0) << "a built-in level shows its goals' stars and the bank";

    g.online_level = 1500;
    g.actual_luid = 1500;
    drawScreen(drawLevelComplete);
    const float W = uitest::kWidth, H = uitest::kHeight;
    ASSERT_EQ(rowLefts.size(), 2u);
    EXPECT_NEAR(rowLefts[0], leftOf("Menu-Item-LevelList.tga", W / 2 - 0.25f * H), 0.01);
    EXPECT_NEAR(rowLefts[1], leftOf("Menu-Item-PlayAgain.tga", W / 2 + 0.25f * H), 0.01);
    EXPECT_EQ(starMeshes, 0);
}

TEST_F(EndScreensGl, TheRecordPlateAndItsTimeShowForARecordOrATieOnly)
{
    GameData& g = game();
    g.game_finished_timer = 40;
    struct Case
    {
        int32_t stored; // the best time the finish left
        bool plate;
    };
    for (const Case& c : {Case{20000, true}, Case{15000, false}})
    {
        level_info info = g.getLevelInfo(1);
        info.best_time[0][0] = c.stored;
        g.setLevelInfo(1, info);
        drawScreen(drawLevelComplete);
        // The time's bright green on the right half, where the plate lies.
        int timePixels = 0;
        for (int y = uitest::kHeight / 2; y < uitest::kHeight; ++y)
            for (int x = uitest::kWidth / 2; x < uitest::kWidth; ++x)
                timePixels += at(x, y)[1] > 235 && at(x, y)[0] < 200;
        EXPECT_EQ(timePixels > 20, c.plate) << "stored " << c.stored << ", ridden 20000";
    }
}

TEST_F(EndScreensGl, TheFinishTimeAndItsDifferenceStayOnTheDarkStrip)
{
    GameData& g = game();
    g.game_finished_timer = 40;
    level_info info = g.getLevelInfo(1);
    info.best_time[0][0] = 15000; // "FINISH TIME: 00:20.000 (+0:05.000)"
    g.setLevelInfo(1, info);
    drawScreen(drawLevelComplete);
    // Text is the only thing this bright beside the strip, whose sides
    // darken the grey frame.
    const float H = uitest::kHeight, W = uitest::kWidth;
    int outside = 0, onStrip = 0;
    for (int y = int(0.36f * H - 1.15f * 0.06f * H); y < int(0.36f * H); ++y)
        for (int x = 0; x < uitest::kWidth; ++x)
        {
            const uitest::Rgba p = at(x, y);
            const bool text = std::max({p[0], p[1], p[2]}) > 200;
            const bool beside = x < W / 2 - 0.4f * H || x >= W / 2 + 0.4f * H;
            (beside ? outside : onStrip) += text;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(onStrip, 50) << "the line is drawn";
}

TEST_F(EndScreensGl, PauseScreenNamesTheCreatorAndADifferentEditorOfAUserLevel)
{
    GameData& g = game();
    g.isFinished = false;
    g.game_state = GameState::Paused;
    g.online_level = 1500;
    g.actual_luid = 1500;
    struct Case
    {
        const char* creator;
        const char* editor;
        bool createdLines;
        bool editedLines;
    };
    for (const Case& c : {Case{"ANN", "ANN", true, false}, Case{"", "BOB", false, true},
                          Case{"ANN", "BOB", true, true}, Case{"", "", false, false}})
    {
        SCOPED_TRACE(testing::Message() << "creator '" << c.creator << "' editor '" << c.editor << "'");
        g.editlevel_creator = c.creator;
        g.editlevel_editor = c.editor;
        drawScreen(drawPauseMenu);
        // Text hangs below its line: "Created By" and the name from 0.77 H, "Edited By" from 0.57 H.
        EXPECT_EQ(brightestIn(0.62f, 0.76f) > 200, c.createdLines);
        EXPECT_EQ(brightestIn(0.42f, 0.56f) > 200, c.editedLines);
    }
}

} // namespace
