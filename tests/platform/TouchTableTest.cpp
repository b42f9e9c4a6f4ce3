/*
 * Covers the touch table, the search for a touch inside a rectangle and the start of a race by
 * touch. Touches enter through touchesBegan, touchesMoved and touchesEnded, and frameSeen tells
 * the table that a frame has read them, which lets held back moves and releases take effect.
 * touchesBegan also receives the game state, since a new touch can end the wait before a race. The
 * table tests therefore switch to the Startup state, while the race tests keep the waiting race
 * that SetUp prepares.
 */
#include "platform/TouchTable.h"

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "state/GameData.h"

namespace
{

class TouchTableTest : public testing::Test
{
  protected:
    // Screen and touch space have the same size, so positions need no scaling in the expected
    // values. A race with controls still disabled is one that waits for its first touch. The table
    // itself is not emptied here, which matters to tests that call SetUp again in a loop.
    void SetUp() override
    {
        GameData::resetForTests();
        GameData& g = GameData::instance();
        g.touch_reader = &table;
        g.screen_max_x = 1000;
        g.screen_max_y = 600;
        g.touch_max_x = 1000;
        g.touch_max_y = 600;
        g.flip_screen = false;
        g.iPad = false;
        g.right_handed = false;
        g.game_state = GameState::Race;
        g.controls_enabled = false;
        g.isFinished = g.camera_mode = g.isCrashed = false;
    }
    void TearDown() override
    {
        GameData::instance().touch_reader = nullptr;
        GameData::resetForTests();
    }

    void begin(uint64_t id, double x, double y) { beginAll({{id, x, y, 1}}); }
    void beginAll(std::vector<TouchPoint> ps) { table.touchesBegan(g(), ps.data(), uint32_t(ps.size())); }
    // The 0, 0 is not taken as a move: a touch that a frame has seen in its place leaves at once,
    // wherever its end is reported.
    void end(uint64_t id)
    {
        const TouchPoint p{id, 0, 0, 1};
        table.touchesEnded(&p, 1);
    }
    std::vector<uint64_t> ids() const
    {
        std::vector<uint64_t> out;
        for (int32_t i = 0; i < table.getTouchCount(); ++i)
        {
            int32_t x, y, id;
            table.getTouchWithId(uint32_t(i), &x, &y, &id);
            // The table hands ids out as signed 32 bit numbers. Going through uint32_t keeps an id
            // with the top bit set from being sign extended into a different 64 bit value.
            out.push_back(uint64_t(uint32_t(id)));
        }
        return out;
    }
    static GameData& g() { return GameData::instance(); }

    TouchTable table;
};

TEST_F(TouchTableTest, SlotsStayInBeginOrderWithoutGaps)
{
    g().game_state = GameState::Startup; // no race waiting
    beginAll({{7, 10.9, 20.2, 1}, {8, -3.7, 5, 2}});
    EXPECT_EQ(ids(), (std::vector<uint64_t>{7, 8}));
    int32_t x, y;
    table.getTouch(1, &x, &y);
    EXPECT_EQ(x, -3); // truncated toward zero
    EXPECT_EQ(y, 5);
    EXPECT_EQ(table.getTouchTaps(1), 2);
    table.frameSeen(); // a frame has seen the touches: their ends take effect at once

    begin(9, 1, 1);
    // Touch 7 held slot 0, so 8 and 9 each move down one slot, and the position read next proves
    // that 8 took its coordinates with it.
    end(7);
    EXPECT_EQ(ids(), (std::vector<uint64_t>{8, 9}));
    table.getTouch(0, &x, &y);
    EXPECT_EQ(x, -3);

    // Unknown touches change nothing; a move updates only its own slot.
    table.frameSeen();
    end(42);
    const TouchPoint stray{42, 500, 500, 1};
    table.touchesMoved(&stray, 1);
    const TouchPoint move{9, 300.5, 400.5, 1};
    table.touchesMoved(&move, 1);
    EXPECT_EQ(ids(), (std::vector<uint64_t>{8, 9}));
    table.getTouch(1, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 400);

    table.touchesCancelled();
    EXPECT_EQ(table.getTouchCount(), 0);
}

TEST_F(TouchTableTest, ATouchEndedBeforeAFrameStaysForOneFrame)
{
    g().game_state = GameState::Startup;
    begin(5, 1, 1);
    end(5);
    // The second begin withdraws the pending end and sets the new position, so the touch survives
    // the frame and needs an end of its own.
    begin(5, 7, 8); // down again before a frame: still the one touch
    ASSERT_EQ(ids(), (std::vector<uint64_t>{5}));
    int32_t x, y;
    table.getTouch(0, &x, &y);
    EXPECT_EQ(x, 7);
    table.frameSeen();
    EXPECT_EQ(table.getTouchCount(), 1);
    end(5);
    EXPECT_EQ(table.getTouchCount(), 0);
}

// However quickly a touch moves between two frames, some frame sees it where
// it began and some frame sees it where it was last before it lifted: the
// screens' drags and taps read the movement from those places.
TEST_F(TouchTableTest, FramesSeeATouchWhereItBeganAndWhereItLastWas)
{
    g().game_state = GameState::Startup;
    auto moveTo = [&](double x)
    {
        const TouchPoint p{5, x, 50, 1};
        table.touchesMoved(&p, 1);
    };
    auto endAt = [&](double x)
    {
        const TouchPoint p{5, x, 50, 1};
        table.touchesEnded(&p, 1);
    };
    // What each frame sees of the touch: its x, or -1 once it is gone.
    auto frames = [&](int32_t n)
    {
        std::vector<int32_t> seen;
        // Reading comes before frameSeen, as in a real frame, because that call may replace the
        // position or remove the touch.
        for (int32_t i = 0; i < n; ++i)
        {
            int32_t x = -1, y = 0;
            if (table.getTouchCount() == 1)
                table.getTouch(0, &x, &y);
            seen.push_back(x);
            table.frameSeen();
        }
        return seen;
    };

    // Down, a flick and up before any frame.
    begin(5, 900, 50);
    moveTo(800);
    moveTo(600);
    endAt(600);
    // The first frame gets the start, 900, and the second the last place, 600. The 800 passed on
    // the way is never seen, and the touch is gone by the third.
    EXPECT_EQ(frames(3), (std::vector<int32_t>{900, 600, -1}));

    // Down and a flick before the first frame, held: it goes on from there.
    begin(5, 900, 50);
    moveTo(600);
    EXPECT_EQ(frames(1), (std::vector<int32_t>{900}));
    // After the frame at 900 the waiting 600 became current, but this move replaces it before
    // another frame reads it, so frames go from 900 straight to 500.
    moveTo(500);
    EXPECT_EQ(frames(2), (std::vector<int32_t>{500, 500}));
    // Moved and lifted between two frames: one more frame sees where it went.
    moveTo(300);
    endAt(300);
    EXPECT_EQ(frames(2), (std::vector<int32_t>{300, -1}));

    // Lifted where a frame last saw it: gone at once, as a click that never
    // moved leaves after the one frame that sees it.
    begin(5, 900, 50);
    EXPECT_EQ(frames(1), (std::vector<int32_t>{900}));
    endAt(900);
    EXPECT_EQ(table.getTouchCount(), 0);
    begin(5, 400, 50);
    endAt(400);
    EXPECT_EQ(frames(2), (std::vector<int32_t>{400, -1}));
}

TEST_F(TouchTableTest, SeventeenthTouchIsIgnoredUntilASlotFrees)
{
    g().game_state = GameState::Startup;
    for (uint64_t id = 1; id <= 17; ++id)
        begin(id, double(id), 0);
    EXPECT_EQ(table.getTouchCount(), 16);
    EXPECT_EQ(ids().back(), 16u);
    // Without this, touch 1 would keep its slot for one more frame after its end, and touch 18
    // would find the table full.
    table.frameSeen();
    end(17); // never held: nothing moves
    EXPECT_EQ(table.getTouchCount(), 16);
    end(1);
    begin(18, 0, 0);
    EXPECT_EQ(ids().front(), 2u);
    EXPECT_EQ(ids().back(), 18u);
}

TEST_F(TouchTableTest, FarOffCoordinatesStayInARangeTheFlipCannotOverflow)
{
    g().game_state = GameState::Startup;
    // Converting a double outside the range of int is undefined, so the table has to limit the
    // value first, and NAN becomes 0. Limiting to half the range leaves room for the flip: 600 - y
    // stays below 1073742424, well under INT_MAX.
    beginAll({{1, double(INT_MIN) * 4, -1e300, 1}, {2, NAN, 1e300, 1}});
    int32_t x, y;
    table.getTouch(0, &x, &y);
    EXPECT_GT(x, INT_MIN / 2);
    EXPECT_GT(y, INT_MIN / 2);
    table.getTouch(1, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_LT(y, INT_MAX / 2);
    int32_t fx = 0, fy = 0;
    EXPECT_FALSE(findTouchInRect(g(), table, &fx, &fy, 0, 600, 1000, 600));
}

TEST_F(TouchTableTest, FindTouchInRectTakesTheHighestSlotInside)
{
    g().game_state = GameState::Startup;
    // With y counted from the bottom, 600 - 500 = 100 and 600 - 550 = 50, so the first two touches
    // lie inside and the one in the higher slot wins. The third is at height 550, above the
    // rectangle, so its higher slot does not help it.
    beginAll({{1, 100, 500, 1}, {2, 200, 550, 1}, {3, 900, 50, 1}});
    int32_t x = -1, y = -1;
    // Lower half, y pointing up: top 300, height 300.
    ASSERT_TRUE(findTouchInRect(g(), table, &x, &y, 0, 300, 500, 300));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50);
    x = y = -1;
    EXPECT_FALSE(findTouchInRect(g(), table, &x, &y, 400, 300, 100, 300));
    // A failed search leaves the output values untouched.
    EXPECT_EQ(x, -1);
}

TEST(MinFloatTest, SecondOnlyWhenStrictlySmaller)
{
    EXPECT_EQ(minFloat(2, 1), 1);
    EXPECT_EQ(minFloat(1, 2), 1);
    // The two zeros compare equal, so the first is returned with its sign. A comparison with NAN
    // is false, which returns the first value in the same way.
    EXPECT_TRUE(std::signbit(minFloat(-0.0f, 0.0f)));
    EXPECT_EQ(minFloat(1, NAN), 1);
}

TEST_F(TouchTableTest, RaceStartsByATouchOnAControlArea)
{
    struct Case
    {
        const char* what;
        bool iPad, rightHanded;
        double x, y; // touch units, y downward
        bool starts;
    };
    // Heights turn over here as well: y 450 is 150 above the bottom and counts on a phone, y 150
    // is 450 above and does not. On a tablet 200 above the bottom still counts while 300 does not.
    // right_handed moves the areas sideways, so x 50 becomes lean left.
    const Case cases[] = {
        {"phone, lean left, lower half", false, false, 700, 450, true},
        {"phone, lean left, upper half", false, false, 700, 150, false},
        {"phone, accelerate", false, false, 300, 590, true},
        {"phone, between brake and accelerate areas", false, false, 165, 500, false},
        {"phone right handed, lean left at the left edge", false, true, 50, 500, true},
        {"phone right handed, gap between lean right and brake", false, true, 500, 500, false},
        {"tablet, at 50% height is above the areas", true, false, 750, 300, false},
        {"tablet, lean left", true, false, 750, 400, true},
        {"tablet right handed, brake", true, true, 800, 590, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Undoes the start made by the previous row. It also resets iPad and right_handed, so it
        // has to come before they are set.
        SetUp();
        g().iPad = c.iPad;
        g().right_handed = c.rightHanded;
        begin(1, c.x, c.y);
        EXPECT_EQ(g().controls_enabled, c.starts);
        EXPECT_EQ(g().go_countdown, c.starts);
        if (c.starts)
        {
            EXPECT_EQ(g().go_countdown_length, 25);
            EXPECT_FALSE(g().race_starting);
            EXPECT_FALSE(g().race_countdown);
        }
        table.touchesCancelled();
    }
}

TEST_F(TouchTableTest, NoStartWhileCrashedFinishedOrFilmingOrOutsideTheWait)
{
    bool GameData::*blockers[] = {&GameData::isCrashed, &GameData::isFinished, &GameData::camera_mode,
                                  &GameData::controls_enabled};
    for (bool GameData::*b : blockers)
    {
        SetUp();
        g().*b = true;
        g().go_countdown = false;
        begin(1, 700, 450);
        // The touch is one that starts the race in the test above, so only the blocker can hold it
        // back. The countdown is checked because controls_enabled is itself one of the blockers.
        EXPECT_FALSE(g().go_countdown);
        table.touchesCancelled();
    }
    SetUp();
    g().game_state = GameState::LevelSelect;
    begin(1, 700, 450);
    EXPECT_FALSE(g().controls_enabled);
}

TEST_F(TouchTableTest, RaceStartWakesOnlyDynamicPropsStillInPlay)
{
    b2World world(b2Vec2(0, -10));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // The bodies begin asleep and the world is never stepped, so only the race start can wake one.
    def.awake = false;
    b2Body* bodies[3];
    for (b2Body*& b : bodies)
        b = world.CreateBody(&def);
    // The body type is dynamic for all three, so it is the element's own flags that decide: the
    // second is out as removed, the third as not dynamic.
    const bool dynamic[3] = {true, true, false};
    const bool removed[3] = {false, true, false};
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* e = new myElement();
        e->bBody = bodies[i];
        e->dynamic = dynamic[i];
        e->removed = removed[i];
        g().setElement(i, e);
    }
    g().propCount = 3;
    begin(1, 700, 450);
    EXPECT_TRUE(bodies[0]->IsAwake());
    EXPECT_FALSE(bodies[1]->IsAwake());
    EXPECT_FALSE(bodies[2]->IsAwake());
    // This runs while the world still exists; once the test returns, the elements' body pointers
    // would point at destroyed bodies.
    g().clearElements();
}

} // namespace
