// What the end screens decide before drawing: the fade-in, the praise word,
// the order and turning of the objective stars with their cues, the goal
// texts and the next-level button's face.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assets/SpriteSlots.h"
#include "ui/race/EndScreenLayout.h"

namespace
{

using namespace endscreen;

TEST(EndScreenTiming, ScreenFadesInFromFrameElevenToFifteen)
{
    struct Case
    {
        int32_t t;
        float alpha;
    };
    for (const Case& c : {Case{0, 0}, Case{10, 0}, Case{11, 0.2f}, Case{13, 0.6f}, Case{15, 1}, Case{400, 1}})
        EXPECT_FLOAT_EQ(appearance(c.t), c.alpha) << "t " << c.t;
}

TEST(EndScreenPraise, WordComesFromTheFinishNumberAndStaysInTheTable)
{
    EXPECT_STREQ(praiseWord(0.0f), "AMAZING!");
    EXPECT_STREQ(praiseWord(10.5f / 36), "GRANDIOSE!");
    EXPECT_STREQ(praiseWord(11.5f / 36), "GORGEOUS!");
    EXPECT_STREQ(praiseWord(0.98f), "YOU ROCK!");
    for (float outside : {1.0f, 2.0f, -0.01f, NAN})
        EXPECT_STREQ(praiseWord(outside), "EXCELLENT!") << outside;
}

// A level's goals in mode 0 with the given ones met.
level_info goalsMet(std::initializer_list<int32_t> met)
{
    level_info info;
    info.luid = 7;
    for (int32_t goal : met)
        info.goal_unlocked[0][goal] = true;
    return info;
}

std::vector<int32_t> order(const ObjectiveColumns& c)
{
    return {c.column[0].goal, c.column[1].goal, c.column[2].goal};
}

TEST(EndScreenObjectives, NewStarsComeAfterEarlierOnesAndBeforeTheGoalsNotMet)
{
    // This race earned goals 2 and 0 (the race step notes the higher one first).
    const ObjectiveColumns withOld = completeColumns(goalsMet({0, 1, 2}), 0, 2, 2, 0, -1);
    EXPECT_EQ(order(withOld), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(withOld.column[0].newStar, 0);
    EXPECT_EQ(withOld.column[1].newStar, 1);
    EXPECT_EQ(withOld.column[2].newStar, 2);

    const ObjectiveColumns unmetMiddle = completeColumns(goalsMet({0, 2}), 0, 2, 0, 2, -1);
    EXPECT_EQ(order(unmetMiddle), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_FALSE(unmetMiddle.column[2].met);

    // The pause screen knows no new stars: met, then not met.
    EXPECT_EQ(order(pauseColumns(goalsMet({0, 2}), 0)), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(order(pauseColumns(goalsMet({}), 0)), (std::vector<int32_t>{2, 1, 0}));
    // A mode outside the three reads as nothing met.
    EXPECT_FALSE(pauseColumns(goalsMet({0, 1, 2}), 3).column[0].met);
}

TEST(EndScreenObjectives, EachNewStarTurnsFromEmptyRedToFilledGreenTenFramesAfterTheLast)
{
    const ObjectiveColumns c = completeColumns(goalsMet({0, 2}), 0, 2, 2, 0, -1);
    const ObjectiveColumn& first = c.column[0];
    const ObjectiveColumn& second = c.column[1];
    // All three earned in one race: goals 2, 1, 0 turn in that order.
    const ObjectiveColumns all = completeColumns(goalsMet({0, 1, 2}), 0, 3, 2, 1, 0);
    ASSERT_EQ(all.column[2].newStar, 3);
    const ObjectiveColumn& third = all.column[2];
    struct Case
    {
        const ObjectiveColumn* column;
        int32_t t;
        bool met;
        float factor;
        int32_t newStars;
    };
    // The first star shrinks at 16..19 and grows at 20..24; the second and
    // third shrink through 30 and 40 and grow from 31 and 41.
    for (const Case& k :
         {Case{&first, 15, false, 1, 2}, Case{&first, 17, false, 0.6f, 2}, Case{&first, 19, false, 0.2f, 2},
          Case{&first, 20, true, 0, 2}, Case{&first, 22, true, 0.4f, 2}, Case{&first, 25, true, 1, 2},
          Case{&second, 25, false, 1, 2}, Case{&second, 27, false, 0.6f, 2}, Case{&second, 30, false, 0, 2},
          Case{&second, 31, true, 0.2f, 2}, Case{&second, 33, true, 0.6f, 2},
          Case{&second, 34, true, 0.8f, 2}, Case{&second, 35, true, 1, 2}, Case{&third, 35, false, 1, 3},
          Case{&third, 36, false, 0.8f, 3}, Case{&third, 40, false, 0, 3}, Case{&third, 41, true, 0.2f, 3},
          Case{&third, 44, true, 0.8f, 3}, Case{&third, 45, true, 1, 3}})
    {
        SCOPED_TRACE(testing::Message() << "star " << k.column->newStar << " t " << k.t);
        const ColumnLook look = columnLook(*k.column, k.t, k.newStars);
        EXPECT_EQ(look.met, k.met);
        EXPECT_NEAR(look.factor, k.factor, 1e-6);
    }
    // The unmet goal never turns.
    EXPECT_FALSE(columnLook(c.column[2], 30, 2).met);
}

// The cues heard over a run of drawn timer values.
std::vector<std::pair<int32_t, int32_t>> cuesOver(StarCueClock& clock, int32_t finish,
                                                  const std::vector<int32_t>& frames, int32_t newStars)
{
    std::vector<std::pair<int32_t, int32_t>> heard;
    for (int32_t t : frames)
    {
        int32_t cues[3] = {};
        const int32_t n = clock.due(finish, t, newStars, cues);
        for (int32_t i = 0; i < n; ++i)
            heard.emplace_back(t, cues[i]);
    }
    return heard;
}

TEST(EndScreenObjectives, StarCuesSoundOncePerFinishWhateverTheDrawingDoes)
{
    using Heard = std::vector<std::pair<int32_t, int32_t>>;
    StarCueClock clock;
    // Frames 16 and 26 drawn twice.
    EXPECT_EQ(cuesOver(clock, 100, {14, 15, 16, 16, 17, 25, 26, 26, 27, 36, 40}, 2),
              (Heard{{16, 59}, {26, 60}}));
    EXPECT_TRUE(cuesOver(clock, 100, {40, 41}, 2).empty()) << "the same finish again";
    // The next finish plays them afresh; a skipped frame is made up on the next one.
    EXPECT_EQ(cuesOver(clock, 900, {15, 17, 36}, 3), (Heard{{17, 59}, {36, 60}, {36, 61}}));
    EXPECT_TRUE(cuesOver(clock, 1300, {0, 50}, 0).empty());
}

TEST(EndScreenObjectives, GoalTextsByType)
{
    struct Case
    {
        int32_t type;
        float value;
        const char* line1;
        const char* line2;
    };
    for (const Case& c :
         {Case{kGoalTime, 15000.9f, "BEAT TIME", "00:15.000"}, Case{kGoalAllCoins, 0, "PICK UP", "ALL COINS"},
          Case{kGoalBackflips, 3.7f, "3x", "BACKFLIP"}, Case{kGoalFrontflips, 2, "2x", "FRONTFLIP"},
          Case{kGoalNoCrash, 0, "NO CRASH", "TILL FINISH"}, Case{kGoalFinish, 0, "REACH", "FINISH"},
          Case{kGoalAllPumpkins, 0, "DESTROY ALL", "PUMPKINS"}, Case{7, 0, "", ""}})
    {
        const GoalText text = goalText(c.type, c.value);
        EXPECT_EQ(text.line1, c.line1) << c.type;
        EXPECT_EQ(text.line2, c.line2) << c.type;
    }
}

TEST(EndScreenNextLevel, FaceShowsWhatTheButtonWillDo)
{
    const int32_t next = sprites::slot("Menu-Item-NextLevel.tga");
    const int32_t unlock = sprites::slot("Menu-Item-UnlockNext.tga");
    const float dim = 100.0f / 255.0f;
    const NextLevel open{true, true, 2, 0};
    const NextLevel locked{true, false, 2, 0};
    const NextLevel none{};

    EXPECT_EQ(nextLevelFace(open, false, 0, 0).sprite, next);
    EXPECT_EQ(nextLevelFace(open, false, 0, 0).shade, 1.0f);
    EXPECT_EQ(nextLevelFace(locked, false, 0, 2).sprite, unlock);
    EXPECT_EQ(nextLevelFace(locked, false, 0, 2).pressed, sprites::slot("Menu-Item-UnlockNext-Pressed.tga"));
    EXPECT_EQ(nextLevelFace(locked, false, 0, 0).shade, dim);
    EXPECT_EQ(nextLevelFace(none, false, 0, 3).shade, dim);
    // Just bought: the unlock face stays until the star's flight is half way.
    EXPECT_EQ(nextLevelFace(open, true, 15, 1).sprite, unlock);
    EXPECT_EQ(nextLevelFace(open, true, 15, 1).pressed, sprites::slot("Menu-Item-NextLevel-Pressed.tga"));
    EXPECT_EQ(nextLevelFace(open, true, 16, 1).sprite, next);
}

TEST(EndScreenRow, ButtonsStandAroundTheMiddleAndADownloadedLevelHasTwo)
{
    const float W = 1136, H = 640;
    EXPECT_FLOAT_EQ(endButtonCentre(EndButton::LevelList, false, W, H), W / 2 - 0.35f * H);
    EXPECT_FLOAT_EQ(endButtonCentre(EndButton::PlayAgain, false, W, H), W / 2);
    EXPECT_FLOAT_EQ(endButtonCentre(EndButton::Right, false, W, H), 792);
    EXPECT_FLOAT_EQ(endButtonCentre(EndButton::LevelList, true, W, H), W / 2 - 0.25f * H);
    EXPECT_FLOAT_EQ(endButtonCentre(EndButton::PlayAgain, true, W, H), W / 2 + 0.25f * H);
    const Rect r = endButtonRect(EndButton::Right, false, W, H, H / 768, Size{100, 50});
    EXPECT_FLOAT_EQ(r.w, 1.13f * 100 * H / 768);
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 792);
    EXPECT_FLOAT_EQ(r.y, 0.2f * H);
}

TEST(EndScreenRecordPlate, ThePlateStaysInsideTheScreenAndWhereItFitsWhereItIsGiven)
{
    // The bundle's plate, 300 x 120 points.
    const float S169 = 720.0f / 768.0f;
    EXPECT_FLOAT_EQ(recordPlateCentreX(1280, 720, 300 * S169, 120 * S169), 1280.0f / 2 + 720.0f / 2);
    const float x = recordPlateCentreX(1024, 768, 300, 120);
    EXPECT_LT(x, 1024.0f / 2 + 768.0f / 2);
    // Its turned corners: the right-hand ones reach x + 145 + 16.
    EXPECT_LE(x + 150 * std::cos(0.2618f) + 60 * std::sin(0.2618f), 1024.0f);
}

} // namespace
