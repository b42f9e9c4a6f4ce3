/*
 * Takes an editor level through a test ride: the start from the level in memory, one race step
 * across the finish line, and the return to the editor. The fixture provides a used save slot, a
 * world and a temporary documents folder, and the tests place elements and call
 * startLevelTestRide. To reach the finish without riding, they set the frame counter and move the
 * bike body by hand, then run a single raceStep. What the ride may keep (the creator's time) and
 * what it may not (best time, ghost, star) is read from the game state and the folder.
 */
#include "game/TestRide.h"

#include <box2d/box2d.h>
#include <cstring>
#include <filesystem>

#include "RaceFixture.h"
#include "game/FrameDriver.h"
#include "game/FrameStages.h"
#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/ReplayFiles.h"
#include "support/TempDataRoots.h"
#include "world/LevelLoadingAssets.h"

namespace
{

class TestRideTest : public RaceFixture
{
  protected:
    TestRideTest()
    {
        engine = &EngineContext::create();
        engine->documentsPath.assign(roots.documents().c_str());
        g.save_slots[0] = save_slot_info::empty();
        g.save_slots[0].used = true;
        g.save_slots[0].save_file_id = 4;
        g.save_slots_count = 1;
        g.actual_les = 0;
        g.myWorld = &world;
        g.game_state = GameState::LevelEditor;
    }
    // The elements go while the engine and the world still exist. The world member is destroyed
    // right after this body, so the game state must not point to it when the base class resets it.
    ~TestRideTest() override
    {
        g.clearElements();
        EngineContext::destroy();
        g.myWorld = nullptr;
    }

    // Positions are in hundredths of a world unit, so x = 500 is 5.0 in the level. The type also
    // decides the name.
    myElement& element(int32_t type, float x, float y, bool removed = false)
    {
        auto* e = new myElement;
        e->type = type;
        e->name = "le_object_" + std::to_string(type);
        e->translation = {x, y, 0.0f};
        e->removed = removed;
        g.addElement(e);
        return *e;
    }
    int bodiesNamed(const char* name) const
    {
        int n = 0;
        // Bodies without a name return null here, which strcmp must not get.
        for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
            if (const char* own = physics::bodyName(b); own && std::strcmp(own, name) == 0)
                ++n;
        return n;
    }

    support::TempDataRoots roots;
    EngineContext* engine = nullptr;
    b2World world{b2Vec2(-10.0f, 0.0f)};
};

TEST_F(TestRideTest, StartAngleIsBroughtIntoHalfTurns)
{
    // The result lies above -180 and up to 180: 350 - 360 = -10, -200 + 360 = 160 and 540 - 360 =
    // 180, while 180 itself is kept and does not become -180.
    const float cases[][2] = {{350.0f, -10.0f}, {-200.0f, 160.0f}, {180.0f, 180.0f}, {540.0f, 180.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(testRideStartAngle(c[0]), c[1]) << c[0];
}

TEST_F(TestRideTest, RideStartsFromTheEditorsLevelInMemory)
{
    g.level_start = {3.0, 1.0};
    g.level_start_angle = 350.0f;
    element(15, 100.0f, 0.0f);
    element(15, 200.0f, 0.0f, true);
    element(56, 300.0f, 0.0f);
    element(11, 500.0f, 100.0f);
    element(58, 700.0f, 100.0f, true);
    // Leftovers of an earlier ride: the race counters must be cleared by the start, while
    // total_backflips is a lifetime count and must survive it.
    g.race_coins_count = g.race_backflip_queued_count = g.race_frontflip_count = 4;
    g.total_backflips = 9;
    g.was_impact_explode = true;
    g.le_cam_type = 2;

    startLevelTestRide(g, *engine);
    startLevelTestRide(g, *engine); // twice in a row: nothing doubles

    EXPECT_EQ(g.game_state, GameState::Race);
    EXPECT_TRUE(g.race_countdown);
    EXPECT_TRUE(g.race_starting);
    EXPECT_FALSE(g.controls_enabled);
    EXPECT_TRUE(g.le_can_edit);
    EXPECT_EQ(g.le_cam_type, 0);
    EXPECT_EQ(g.le_prev_cam, 0); // the second call saw the first one's camera
    // Physics axes are turned against the world's: physics x is world y and physics y is minus
    // world x, so the start (3, 1) becomes (1, -3).
    EXPECT_FLOAT_EQ(g.player->pos_x, 1.0f);
    EXPECT_FLOAT_EQ(g.player->pos_y, -3.0f);
    EXPECT_NEAR(g.player->angle, -10.0f / 180.0f * 3.14159265f, 1e-6f);
    EXPECT_EQ(g.actual_cam_pos.x, 3.0);
    EXPECT_EQ(g.actual_cam_pos.y, 1.0);

    // A second start that did not clear the first one's bodies would leave two of each.
    EXPECT_EQ(bodiesNamed("edge"), 1);
    EXPECT_EQ(bodiesNamed("bike_body"), 1);
    ASSERT_NE(g.edgeBody, nullptr);
    EXPECT_STREQ(physics::bodyName(g.edgeBody), "edge");
    ASSERT_NE(g.mainBody, nullptr);
    EXPECT_NEAR(g.mainBody->GetPosition().x, 1.0f, 1.0f);
    EXPECT_NEAR(g.mainBody->GetPosition().y, -3.0f, 1.0f);

    // Of the two coins one is marked removed and is not counted. The same holds for the removed
    // checkpoint element, which leaves one checkpoint, at (500, 100) / 100 = (5, 1).
    EXPECT_EQ(g.race_all_coins_count, 1);
    EXPECT_EQ(g.race_all_pumpkins_count, 1);
    ASSERT_EQ(g.checkpoint_count, 1);
    EXPECT_EQ(g.getCheckpoint(0).position.x, 5.0);
    EXPECT_EQ(g.getCheckpoint(0).position.y, 1.0);
    EXPECT_EQ(g.race_coins_count + g.race_backflip_queued_count + g.race_frontflip_count, 0);
    EXPECT_EQ(g.total_backflips, 9);
    EXPECT_FALSE(g.was_impact_explode);
    EXPECT_EQ(g.animator->getFrame(), 0);
    EXPECT_EQ(g.game_state_start, 0);
    EXPECT_TRUE(g.save_slots[0].used);
}

TEST_F(TestRideTest, FinishApprovesTheLevelAndReturnsToTheEditorMenu)
{
    int editorAssetLoads = 0;
    // Counts the calls in place of loading real assets. The steps are shared beyond this test and
    // the lambda refers to a local variable, so the defaults are put back at the end.
    levelAssetSteps().loadLevelEditorAssets = [&](EngineContext&) { ++editorAssetLoads; };
    g.actual_luid = 404; // the editor's own level of save file 4
    g.level_start = {3.0, 0.65};
    g.level_finish = {6.0, 0.0};
    element(15, 400.0f, 50.0f);
    element(11, 500.0f, 0.0f);
    g.le_cam_type = 2;
    g.ghost_replay_time = 0x7fffffff;
    startLevelTestRide(g, *engine);
    // This flag makes the finish lead back to the editor menu; the next test leaves it unset and
    // stays in the race.
    g.le_testing_level = true;
    // The start leaves the controls off and the countdown on, so both are switched by hand to get
    // a ride under way.
    g.controls_enabled = true;
    g.race_countdown = false;
    g.animator->setFrame(300);
    // Physics y of -6.5 is world x of 6.5, half a unit past the finish at 6.0, at the height of
    // the start.
    g.mainBody->SetTransform(b2Vec2(0.65f, -6.5f), 0.0f);

    raceStep(g, *engine, FrameLocals{});

    EXPECT_EQ(g.game_state, GameState::EditorMenu);
    EXPECT_TRUE(g.le_sharing_menu_on);
    EXPECT_FALSE(g.le_testing_level);
    EXPECT_TRUE(g.save_slots[0].approved);
    // Frame 300 at 30 frames a second: 300 * 1000 / 30 = 10000 milliseconds.
    EXPECT_EQ(g.save_slots[0].creator_best_time, 10000);
    // A test ride keeps no best time, split or ghost, and earns no star.
    EXPECT_EQ(g.getLevelInfo(404).best_time[0][0], kNoTime);
    EXPECT_FALSE(std::filesystem::exists(roots.documents() + replayFileName(404)));
    EXPECT_EQ(g.new_stars, 0);
    // The world is empty and the editor's level is back as it was.
    EXPECT_EQ(world.GetBodyCount(), 0);
    EXPECT_EQ(g.mainBody, nullptr);
    EXPECT_EQ(g.edgeBody, nullptr);
    ASSERT_EQ(g.propCount, 2);
    EXPECT_EQ(g.getElement(0)->type, 15);
    EXPECT_EQ(g.getElement(1)->type, 11);
    // The start had set the camera type to 0, so a 2 here means the editor's own choice was
    // restored.
    EXPECT_EQ(g.le_cam_type, 2);
    EXPECT_EQ(g.game_frame_count, 0);
    EXPECT_EQ(g.animator->getFrame(), 0);
    EXPECT_EQ(g.replay_position_frames_count, 0);
    EXPECT_FALSE(g.isCrashed || g.driverCreated || g.acc_down);
    EXPECT_EQ(editorAssetLoads, 1);
    levelAssetSteps() = defaultLevelAssetSteps();
}

// The editor screen's own test button rides without le_testing_level: the
// ride goes on past the line, and still only the save slot keeps its time.
TEST_F(TestRideTest, RideFromTheEditorScreenKeepsOnlyTheCreatorsTime)
{
    g.actual_luid = 404;
    g.level_start = {3.0, 0.65};
    g.level_finish = {6.0, 0.0};
    element(11, 500.0f, 0.0f);
    g.ghost_replay_time = 0x7fffffff; // no ghost yet: any finish would become it
    startLevelTestRide(g, *engine);
    g.controls_enabled = true;
    g.race_countdown = false;
    g.animator->setFrame(300);
    g.mainBody->SetTransform(b2Vec2(0.65f, -6.5f), 0.0f);

    raceStep(g, *engine, FrameLocals{});

    // The finish is registered although the game state stays in the race.
    EXPECT_TRUE(g.isFinished);
    EXPECT_EQ(g.game_state, GameState::Race);
    EXPECT_EQ(g.save_slots[0].creator_best_time, 10000);
    EXPECT_EQ(g.getLevelInfo(404).best_time[0][0], kNoTime);
    EXPECT_FALSE(std::filesystem::exists(roots.documents() + replayFileName(404)));
    // Still the largest 32-bit value, so the finish of 10000 was not taken as the new ghost.
    EXPECT_EQ(g.ghost_replay_time, 0x7fffffff);
}

} // namespace
