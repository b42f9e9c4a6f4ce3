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

// The level-complete screen's fixed pieces at a window size, the bundle's
// 300 x 120 point plate and a star bank of one digit (half its size wide).
struct CompleteScreen
{
    float W, H;
    float S() const { return H / 768; }
    float LH() const { return 0.06f * H; }
    StarBankArea bank() const
    {
        return starBankArea(W, H, S(), LH(), 0.55f * H * 0.69f / 4, 0.5f * 1.25f * LH());
    }
    PlatePlace plate() const { return recordPlatePlace(W, H, S(), LH(), 300 * S(), 120 * S(), true, bank()); }
};

TEST(EndScreenRecordPlate, ThePlateKeepsInsideTheScreenAndClearOfTheStarsTheBankAndTheTitles)
{
    for (const CompleteScreen& c : {CompleteScreen{1280, 720}, CompleteScreen{1024, 768}})
    {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        const PlatePlace place = c.plate();
        const TurnedRect plate = recordPlate(place, 300 * c.S(), 120 * c.S());
        EXPECT_TRUE(inside(plate, Rect{0, c.H, c.W, c.H}));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(overlaps(plate, objectiveStar(i, c.W, c.H, c.S()))) << "star " << i;
        EXPECT_FALSE(overlaps(plate, c.bank().star));
        EXPECT_FALSE(overlaps(plate, c.bank().count));
        EXPECT_FALSE(overlaps(plate, Rect{c.W / 4, 0.98f * c.H, c.W / 2, 1.1f * c.LH()})) << "title";
        EXPECT_FALSE(overlaps(plate, Rect{c.W / 2 - 0.26f * c.H, 0.93f * c.H, 0.52f * c.H, 2 * c.LH()}))
            << "praise word";
        EXPECT_GE(place.scale, 0.5f);
    }
    // Where it fits it stands where it is given, at its full size.
    const PlatePlace wide = CompleteScreen{1280, 720}.plate();
    EXPECT_FLOAT_EQ(wide.x, 1280.0f / 2 + 720.0f / 2);
    EXPECT_FLOAT_EQ(wide.y, 0.8f * 720);
    EXPECT_FLOAT_EQ(wide.scale, 1);
    // At 4:3 the given place, moved in from the right edge, lies on the third star.
    EXPECT_TRUE(overlaps(TurnedRect{1024 - 170, 0.8f * 768, 300, 120, 15}, objectiveStar(2, 1024, 768, 1)));
    EXPECT_FALSE(overlaps(TurnedRect{1000, 576, 281.25f, 112.5f, 15}, objectiveStar(2, 1280, 720, 0.9375f)))
        << "at 16:9 the given place is clear";
}

TEST(EndScreenGeometry, TurnedRectanglesMeetStarsAndRectanglesOnlyWhereTheyTouch)
{
    // 100 x 20 turned 90 degrees: it stands 20 wide and 100 high about (0, 0).
    const TurnedRect upright{0, 0, 100, 20, 90};
    // A star with a point straight down, just below it, and one turned so
    // that the notch between two points faces it.
    EXPECT_TRUE(overlaps(upright, StarShape{0, 69, 20, 8, 180}));
    EXPECT_FALSE(overlaps(upright, StarShape{0, 71, 20, 8, 180}));
    // Point up, its two lower points stand either side of the top: 16
    // above it, well within the outer radius, it is still clear.
    EXPECT_FALSE(overlaps(upright, StarShape{0, 66, 20, 8, 0}));
    EXPECT_TRUE(overlaps(upright, StarShape{0, 63, 20, 8, 0}));
    EXPECT_TRUE(overlaps(upright, Rect{9, 10, 5, 5}));
    EXPECT_FALSE(overlaps(upright, Rect{11, 10, 5, 5}));
    EXPECT_TRUE(inside(upright, Rect{-11, 51, 22, 102}));
    EXPECT_FALSE(inside(upright, Rect{-11, 49, 22, 102}));
    // Turned 45 degrees it is a diamond: the corner of its bounding box is clear.
    const TurnedRect square{0, 0, 20, 20, 45};
    EXPECT_FALSE(overlaps(square, Rect{9, 12, 5, 5}));
    EXPECT_TRUE(overlaps(square, Rect{4, 6, 5, 5}));
}

} // namespace
