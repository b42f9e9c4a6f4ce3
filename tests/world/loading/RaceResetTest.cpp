// Restarting a race at the start or a checkpoint, leaving it for the menus
// and leaving a test ride for the editor: where the bike comes back, the
// clock, and a world that holds only what the next state needs.

#include "LoadingFixture.h"

#include "world/BikeRig.h"
#include "world/LevelEditing.h"
#include "world/LevelLoading.h"
#include "world/RaceReset.h"

#include <cmath>

namespace
{

using loading::append;
using loading::levelWithStart;
using loading::LoadingTest;
using sys::PlistValue;

constexpr int kRigBodies = 5;

class ResetTest : public LoadingTest
{
  protected:
    // A race on a level with a checkpoint at (3, 1) metres turned by angle,
    // a coin, a golden mascot and a sheep.
    void raceWithCheckpoint(double angle)
    {
        PlistValue level = levelWithStart(0.5, 1.0);
        append(level, 11, 300, 100, angle);
        append(level, 15, 600, 100);
        append(level, 59, 800, 100);
        append(level, 30, 1000, 50);
        ASSERT_EQ(race(level), 0);
        ASSERT_EQ(g->checkpoint_count, 1);
    }

    // The first crashed frame: rider bodies and wheel joints out, ragdoll and mascot in.
    void crash()
    {
        g->isCrashed = true;
        BikeRig rig;
        rig.createDriver(*g, false);
        rig.createKostrel(*g, false);
        g->driverCreated = true;
    }

    int32_t uidOfType(int32_t type) const
    {
        for (int32_t i = 0; i < g->propCount; ++i)
            if (g->elements[i]->type == type)
                return g->elements[i]->uid;
        return -1;
    }

    // One body per element that should have one, the boundary and the rig.
    int32_t raceBodies() const
    {
        int32_t n = 1 + kRigBodies;
        for (int32_t i = 0; i < g->propCount; ++i)
            n += g->elements[i]->bBody != nullptr ? 1 : 0;
        return n;
    }
};

TEST_F(ResetTest, CheckpointRespawnsOutAlongItsUpDirection)
{
    struct Case
    {
        double degrees;
        float x, y, frame;
    };
    for (const Case c : {Case{0.0, 1.65f, -3.0f, 0.0f}, Case{90.0, 1.0f, -2.35f, float(M_PI / 2)},
                         Case{270.0, 1.0f, -3.65f, float(-M_PI / 2)}})
    {
        raceWithCheckpoint(c.degrees);
        g->last_checked_checkpoint = 0;
        resetGame(*g, *engine);
        ASSERT_NE(g->mainBody, nullptr);
        EXPECT_NEAR(g->mainBody->GetPosition().x, c.x, 1e-5f) << c.degrees;
        EXPECT_NEAR(g->mainBody->GetPosition().y, c.y, 1e-5f) << c.degrees;
        EXPECT_NEAR(physics::bodyAngle(g->mainBody), c.frame, 1e-5f) << c.degrees;
        EXPECT_NEAR(player().angle, -c.frame, 1e-5f) << c.degrees;
        EXPECT_FLOAT_EQ(player().prev_pos_x, player().pos_x);
        EXPECT_DOUBLE_EQ(g->actual_cam_pos.x, -double(player().pos_y));
        EXPECT_FLOAT_EQ(g->jump_angle_start, player().angle);
    }
}

TEST_F(ResetTest, CheckpointRestartKeepsTheClockUnlessCrashed)
{
    raceWithCheckpoint(0.0);
    g->last_checked_checkpoint = 0;
    g->animator->setFrame(1200);
    g->game_frame_count = 1200;
    g->race_retry_count = 2;
    g->race_backflip_count = 3;
    g->replay_position_frames_count = 50;

    resetGame(*g, *engine); // a retry while riding
    EXPECT_EQ(g->animator->getFrame(), 1200);

    crash();
    g->race_finished_frame = 900;
    g->animator->setFrame(1300);
    resetGame(*g, *engine);
    EXPECT_EQ(g->animator->getFrame(), 900);
    // A checkpoint restart keeps the run's counts and recording.
    EXPECT_EQ(g->game_frame_count, 1200);
    EXPECT_EQ(g->race_retry_count, 2);
    EXPECT_EQ(g->race_backflip_count, 3);
    EXPECT_EQ(g->replay_position_frames_count, 50);
    EXPECT_FALSE(g->isCrashed);
    EXPECT_FALSE(g->driverCreated);
    EXPECT_TRUE(g->race_countdown);
    EXPECT_FALSE(g->controls_enabled);
}

TEST_F(ResetTest, StartRestartClearsTheRun)
{
    raceWithCheckpoint(0.0);
    g->last_checked_checkpoint = -1;
    g->animator->setFrame(700);
    g->game_frame_count = 700;
    g->race_retry_count = 2;
    g->race_backflip_count = 3;
    g->race_frontflip_count = 1;
    g->replay_position_frames_count = 50;
    resetGame(*g, *engine);
    EXPECT_EQ(g->animator->getFrame(), 0);
    EXPECT_EQ(g->game_frame_count, 0);
    EXPECT_EQ(g->race_retry_count, 0);
    EXPECT_EQ(g->race_backflip_count, 0);
    EXPECT_EQ(g->race_frontflip_count, 0);
    EXPECT_EQ(g->replay_position_frames_count, 0);
    EXPECT_FLOAT_EQ(g->mainBody->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(g->mainBody->GetPosition().y, -0.5f);
}

TEST_F(ResetTest, RestartBringsQueuedCoinsBackAndKeepsTheCollectedMascot)
{
    raceWithCheckpoint(0.0);
    const int32_t coin = uidOfType(15);
    const int32_t mascot = uidOfType(59);
    g->markElementRemovedById(coin);
    g->addRemovedCoindIdToQueue(coin); // collected after the last checkpoint
    g->markElementRemovedById(mascot);
    g->setGoldenKostrel(0, g->actual_luid, true);

    g->last_checked_checkpoint = 0;
    resetGame(*g, *engine);
    EXPECT_FALSE(g->getElementById(coin)->removed);
    EXPECT_TRUE(g->getElementById(mascot)->removed);
    EXPECT_EQ(g->getElementById(mascot)->bBody, nullptr);

    // A coin committed at a checkpoint stays collected.
    g->markElementRemovedById(coin);
    g->addRemovedCoindId(coin);
    resetGame(*g, *engine);
    EXPECT_TRUE(g->getElementById(coin)->removed);
}

// After each of the three operations the world holds exactly the next
// state's bodies, and no handle points at one that was destroyed (the
// sanitizers would see a use after free when the rig is rebuilt).
TEST_F(ResetTest, WorldHoldsOnlyTheNextStatesBodies)
{
    raceWithCheckpoint(0.0);
    crash();
    ASSERT_GT(bodyCount(), raceBodies());
    resetGame(*g, *engine);
    EXPECT_EQ(bodyCount(), raceBodies());
    EXPECT_EQ(g->ragdollBody, nullptr);
    EXPECT_EQ(g->kostrelBody, nullptr);
    for (int step = 0; step < 30; ++step)
        physics::stepWorld(&world(), 1.0f / 30.0f, 8, 3);

    crash();
    leaveRaceToMenu(*g, *engine);
    EXPECT_EQ(bodyCount(), 0);
    EXPECT_TRUE(loading::noRigHandles(*g));
    for (int32_t i = 0; i < g->propCount; ++i)
        EXPECT_EQ(g->elements[i]->bBody, nullptr);
    EXPECT_EQ(g->game_state, GameState::LevelSelect);
    // The handles stay empty for the next load.
    BikeRig().createMotorbike(*g, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(bodyCount(), kRigBodies);

    raceWithCheckpoint(0.0);
    g->le_testing_level = true;
    g->le_prev_cam = 2;
    crash();
    returnToLevelEditor(*g, *engine);
    EXPECT_EQ(bodyCount(), 0);
    EXPECT_TRUE(loading::noRigHandles(*g));
    EXPECT_EQ(g->game_state, GameState::LevelEditor);
    EXPECT_EQ(g->le_cam_type, 2);
    EXPECT_FALSE(g->le_testing_level);
    EXPECT_EQ(g->propCount, g->propCountSaved);
    EXPECT_EQ(engine->buildShadowCasters, 1);
    EXPECT_TRUE(called("editor"));
}

TEST_F(ResetTest, LeavingScrollsTheOpenTabToTheLevelLeft)
{
    struct Case
    {
        int32_t tab;
        int32_t online;
        int32_t unofficial;
        float GameData::*offset;
        float expected; // in card widths
        GameState state;
    };
    const Case cases[] = {
        {0, 0, 0, &GameData::easy_level_offset, -(7 - 2.25f), GameState::LevelSelect},
        {1, 1, 0, &GameData::medium_level_offset, -46.75f, GameState::LevelSelect},
        {2, 1, 0, &GameData::hard_level_offset, -42.75f, GameState::LevelSelect},
        {3, 1, 0, &GameData::extreme_level_offset, -11.75f, GameState::LevelSelect},
        {4, 0, 0, &GameData::le_slots_offset, -(3 - 0.25f), GameState::LevelSelect},
        {4, 0, 1, &GameData::le_slots_offset, 0.0f, GameState::UserLevels},
    };
    for (const Case& c : cases)
    {
        raceWithCheckpoint(0.0);
        g->polaroid_width = 10.0f;
        g->menu_levels_tab = c.tab;
        g->menu_levels_slot_orderd = 7;
        g->editlevel_slot_id = 3;
        g->online_level = c.online;
        g->online_unofficial_level = c.unofficial;
        g->le_slots_offset = 99.0f;
        leaveRaceToMenu(*g, *engine);
        EXPECT_FLOAT_EQ(g->*c.offset, c.expected * 10.0f) << c.tab;
        EXPECT_EQ(g->game_state, c.state);
        EXPECT_EQ(g->animator->getFrame(), 0);
    }
}

TEST_F(ResetTest, LeavingUnloadsTheLevelsAssetsAndStartsMenuMusic)
{
    for (const bool userMusic : {false, true})
    {
        g->actual_luid = 29;
        raceWithCheckpoint(0.0);
        calls.clear();
        g->user_music_on = userMusic;
        leaveRaceToMenu(*g, *engine);
        EXPECT_TRUE(called("unload scene 0"));
        EXPECT_TRUE(called("unload tutorials"));
        EXPECT_TRUE(called("cards"));
        EXPECT_EQ(called("menu music"), !userMusic);
    }
}

} // namespace
