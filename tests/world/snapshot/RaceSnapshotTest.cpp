// A paused race saved into the signed store and restored after a restart:
// riding, crashed with the ragdoll, finished; and the values read back as
// the race left them.

#include "SnapshotFixture.h"

#include "physics/Box2dAdapter.h"
#include "state/ReplayFiles.h"
#include "world/SnapshotRecord.h"

#include <cmath>
#include <filesystem>

namespace snapshottest
{
namespace
{

// Compares a rebuilt body with the values noted before the save. The assertion on null leaves only
// this helper, so the calling test goes on with its other checks.
void expectSameBody(const b2Body* restored, const snapshot::BodyState& was, const char* what)
{
    ASSERT_NE(restored, nullptr) << what;
    EXPECT_FLOAT_EQ(restored->GetPosition().x, was.pos_x) << what;
    EXPECT_FLOAT_EQ(restored->GetPosition().y, was.pos_y) << what;
    EXPECT_NEAR(physics::bodyAngle(restored), was.angle, 1e-6f) << what;
    EXPECT_FLOAT_EQ(restored->GetLinearVelocity().x, was.lin_x) << what;
    EXPECT_FLOAT_EQ(restored->GetLinearVelocity().y, was.lin_y) << what;
    EXPECT_FLOAT_EQ(restored->GetAngularVelocity(), was.ang) << what;
}

// Uses one fixed step of 1/30 s with 8 velocity and 3 position iterations, so a given frame count
// leads to the same amount of simulated time in each test.
void stepWorld(GameData& g, int frames)
{
    for (int i = 0; i < frames; ++i)
        physics::stepWorld(g.myWorld, 1.0f / 30.0f, 8, 3);
}

// Sets fields to distinctive values by hand, saves, restarts and looks for the same values. A
// field left at its default would pass even if it were not stored, which is why the numbers are
// unusual.
TEST_F(SnapshotTest, RidingRaceComesBackPausedWithBodiesVelocitiesAndPose)
{
    GameData& g = game();
    startRace();
    // Some way into the run: the crates are moving, a coin and a checkpoint
    // are taken, the bike has speed.
    for (int32_t i = 0; i < g.propCount; ++i)
        if (g.elements[i]->bBody && g.elements[i]->dynamic)
            g.elements[i]->bBody->SetAwake(true);
    g.mainBody->SetLinearVelocity(b2Vec2(1.5f, 4.0f));
    stepWorld(g, 12);
    // Odd frames from 1 to 11 are added, six in all.
    for (int32_t t = 1; t <= 12; t += 2)
        g.addReplayFrame(t);
    g.addSfxReplayFrame(5, 13, 0.5f, false);
    g.driver_pos = point{1.25, -2.5};
    g.head_angle = 0.3f;
    g.lege = point{0.5, -1.75};
    g.driver_angle_leg_r_s2 = -0.6f;
    // The fraction is there on purpose: the amount comes back as 37, without its decimals.
    g.nitro_fuel_amount = 37.8f;
    g.game_frame_count = 321;
    g.animator->setFrame(300);
    g.race_coins_count = 2;
    g.race_backflip_count = 1;
    g.jump_angle_total = 2.5f;
    g.race_retry_count = 3;
    g.checkpoints[1].checked = true;
    g.last_checked_checkpoint = 1;
    g.player_checkpoints = 0;
    g.checkpoint_times_queue[0][0] = 4500;
    g.checkpoint_times_queue[0][1] = 9100;
    // Elements are laid out as checkpoints, then coins, then crates, so index kCheckpoints is the
    // first coin and kCheckpoints + kCoins the first crate.
    const int32_t coin = g.elements[kCheckpoints]->uid;
    // A taken coin is entered in two lists, the coins and the removed elements; both are checked
    // after the load.
    g.addRemovedCoindId(coin);
    g.markElementRemovedById(coin);
    if (b2Body* body = g.elements[kCheckpoints]->bBody)
    {
        g.myWorld->DestroyBody(body);
        // DestroyBody frees the body, so the pointer has to be cleared before anything else looks
        // at this element.
        g.elements[kCheckpoints]->bBody = nullptr;
    }
    myElement* crate = g.elements[kCheckpoints + kCoins];
    crate->remove_timer = 0.8f;
    crate->exploded = true;

    g.game_state = GameState::Paused;
    // Plain values are copied before the save, because the b2Body pointers of this run cannot be
    // used after the restart.
    std::vector<snapshot::BodyState> crates;
    for (int32_t i = kCheckpoints + kCoins; i < g.propCount; ++i)
        crates.push_back(snapshot::bodyState(g.elements[i]->bBody));
    const snapshot::BodyState bike = snapshot::bodyState(g.mainBody);
    const snapshot::BodyState front = snapshot::bodyState(g.frontWheelBody);
    const snapshot::BodyState back = snapshot::bodyState(g.backWheelBody);
    const int32_t recorded = g.replay_position_frames_count;
    saveGameState(g);

    restart();
    game().player_checkpoints = 0;
    loadGameState(game(), EngineContext::instance(), services);
    GameData& r = game();

    ASSERT_EQ(r.game_state, GameState::Paused);
    EXPECT_EQ(loadedPaths, std::vector<std::string>{"Levels/0_7.dat"});
    EXPECT_EQ(r.actual_luid, kLevelId);
    EXPECT_EQ(r.actual_level_name, "TITLE 0/6");
    expectSameBody(r.mainBody, bike, "bike");
    expectSameBody(r.frontWheelBody, front, "front wheel");
    expectSameBody(r.backWheelBody, back, "back wheel");
    // An uncrashed race has its wheel motors and the rider's collision body; the crashed tests
    // below expect both to be absent.
    EXPECT_NE(r.motor_front, nullptr);
    EXPECT_NE(r.driverCollisionBody, nullptr);
    EXPECT_FALSE(r.isCrashed);
    EXPECT_EQ(r.driver_pos.x, 1.25);
    EXPECT_EQ(r.driver_pos.y, -2.5);
    EXPECT_EQ(r.head_angle, 0.3f);
    EXPECT_EQ(r.lege.y, -1.75);
    EXPECT_EQ(r.driver_angle_leg_r_s2, -0.6f);

    // Saved as 37.8.
    EXPECT_EQ(r.nitro_fuel_amount, 37.0f);
    EXPECT_EQ(r.game_frame_count, 321);
    EXPECT_EQ(r.animator->getFrame(), 300);
    EXPECT_EQ(r.race_coins_count, 2);
    EXPECT_EQ(r.race_backflip_count, 1);
    EXPECT_EQ(r.jump_angle_total, 2.5f);
    EXPECT_EQ(r.race_retry_count, 3);
    EXPECT_FALSE(r.checkpoints[0].checked);
    EXPECT_TRUE(r.checkpoints[1].checked);
    EXPECT_EQ(r.last_checked_checkpoint, 1);
    EXPECT_EQ(r.checkpoint_times_queue[0][1], 9100);

    // The coin is out of play, with no body; the crates move on from where they were.
    ASSERT_EQ(r.removed_coins_count, 1);
    EXPECT_EQ(r.removed_coins[0], coin);
    ASSERT_EQ(r.removed_elements_count, 1);
    EXPECT_TRUE(r.getElementById(coin)->removed);
    EXPECT_EQ(r.getElementById(coin)->bBody, nullptr);
    // Prop bodies are named after their uid, so this also catches a body that was built but is no
    // longer linked to the element.
    EXPECT_EQ(bodiesNamed(std::to_string(coin).c_str()), 0);
    for (size_t i = 0; i < crates.size(); ++i)
    {
        const myElement* e = r.elements[kCheckpoints + kCoins + int32_t(i)];
        expectSameBody(e->bBody, crates[i], "crate");
        EXPECT_EQ(e->bBody->GetType(), b2_dynamicBody);
        EXPECT_FLOAT_EQ(e->bBody->GetFixtureList()->GetDensity(), 0.3f);
    }
    // The timer was 0.8 at the save and is expected to be cleared, while the exploded flag is
    // kept.
    EXPECT_EQ(r.elements[kCheckpoints + kCoins]->remove_timer, 0.0f);
    EXPECT_TRUE(r.elements[kCheckpoints + kCoins]->exploded);

    // The run's recording is back; the level's own ghost stays.
    EXPECT_EQ(r.replay_position_frames_count, recorded);
    EXPECT_EQ(r.replay_sfx_frames_count, 1);
    // The ghost belongs to the level and is loaded with it; its two frames must not be overwritten
    // by the run's own recording.
    EXPECT_EQ(r.replay_ghost_position_frames_count, 2);
    EXPECT_EQ(r.ghost_replay_time, 4321);

    // Spent: the next start shows the main menu.
    EXPECT_EQ(r.prefs->getInteger("saved"), 0);
    restart();
    loadGameState(game(), EngineContext::instance(), services);
    EXPECT_EQ(game().game_state, GameState::MainMenu);
    EXPECT_EQ(loadedPaths.size(), 1u);
}

// Writes the same race three times with different body pointers hidden, then checks the keys and
// what a reader makes of them.
TEST_F(SnapshotTest, BikeAndWheelKeysAreWrittenOnlyForBodiesThatExist)
{
    GameData& g = game();
    startRace();
    const snapshot::BodyState bike = snapshot::bodyState(g.mainBody);
    b2Body* const frame = g.mainBody;
    b2Body* const front = g.frontWheelBody;
    b2Body* const back = g.backWheelBody;
    // The cases go from no body to all three, adding and not taking away, so a key left by an
    // earlier case could not be mistaken for one that should be absent.
    const struct
    {
        const char* what;
        bool bike, front, back;
    } cases[] = {{"no bike yet", false, false, false},
                 {"the frame alone", true, false, false},
                 {"the whole bike", true, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Hides a body by clearing the pointer while the body itself stays in the world; the saved
        // copies put the pointers back for the next case and at the end.
        g.mainBody = c.bike ? frame : nullptr;
        g.frontWheelBody = c.front ? front : nullptr;
        g.backWheelBody = c.back ? back : nullptr;
        sys::SignedStore written(roots.config() + "bodies.kv");
        written.setSecret("snapshot test secret");
        snapshot::write(written, snapshot::takeRace(g));
        EXPECT_EQ(written.contains("boat.pos_x"), c.bike);
        // The frame's angular velocity has a bare key, while the wheels' keys start with the name
        // of the wheel body.
        EXPECT_EQ(written.contains("ang_vel"), c.bike);
        EXPECT_EQ(written.contains("frontWheelBody.pos_x"), c.front);
        EXPECT_EQ(written.contains("backWheelBody.ang_vel"), c.back);

        snapshot::Race reread;
        ASSERT_TRUE(snapshot::read(written, reread, false, true));
        EXPECT_EQ(reread.hasBike, c.bike);
        EXPECT_EQ(reread.hasFrontWheel, c.front);
        EXPECT_EQ(reread.hasBackWheel, c.back);
        // The stored values mean something only when the matching has flag is set, so they are
        // compared just in that case.
        if (c.bike)
        {
            EXPECT_EQ(reread.bike.pos_y, bike.pos_y);
        }
    }
    // Leaves the race as startRace built it, with the pointers matching the bodies that are still
    // in the world.
    g.mainBody = frame;
    g.frontWheelBody = front;
    g.backWheelBody = back;
}

class CrashedRace : public SnapshotTest, public ::testing::WithParamInterface<int32_t>
{
};

// A crash swaps the riding setup for a ragdoll: ten body parts, and for characters 0 and 1 one
// more body, the kostrel. After the load those bodies must be back, and the rider's two bodies and
// the wheel motors must not.
TEST_P(CrashedRace, RagdollComesBackWithoutRiderBodiesOrWheelJoints)
{
    const int32_t character = GetParam();
    const bool mascot = character == 0 || character == 1;
    GameData& g = game();
    g.player_character = character;
    startRace();
    g.isCrashed = true;
    g.impact_position = point{0.0, -2.0};
    // The ragdoll is built directly through the rig, so the test needs no real collision; the
    // crash flag and impact position are set first.
    BikeRig rig;
    rig.createDriver(g, true);
    if (mascot)
        rig.createKostrel(g, true);
    g.driverCreated = true;
    // A few steps pull the parts away from their starting pose and give them speed, so a load that
    // merely rebuilt the ragdoll would not match.
    stepWorld(g, 5);
    g.race_finished_frame = 250;
    g.game_state = GameState::Paused;

    // The order here must match the back array below, since parts are compared by index.
    b2Body* const parts[10] = {g.ragdollBody,  g.ragdollHead,  g.ragdollArmR1, g.ragdollArmR2,
                               g.ragdollArmL1, g.ragdollArmL2, g.ragdollLegR1, g.ragdollLegR2,
                               g.ragdollLegL1, g.ragdollLegL2};
    std::vector<snapshot::BodyState> was;
    for (b2Body* p : parts)
        was.push_back(snapshot::bodyState(p));
    const snapshot::BodyState kostrel = snapshot::bodyState(g.kostrelBody);
    saveGameState(g);

    restart();
    game().player_character = character;
    loadGameState(game(), EngineContext::instance(), services);
    GameData& r = game();

    ASSERT_EQ(r.game_state, GameState::Paused);
    EXPECT_TRUE(r.isCrashed);
    EXPECT_TRUE(r.driverCreated);
    EXPECT_EQ(r.driverCollisionBody, nullptr);
    EXPECT_EQ(r.driverPickupBody, nullptr);
    EXPECT_EQ(r.motor_front, nullptr);
    EXPECT_EQ(r.motor_back, nullptr);
    EXPECT_EQ(bodiesNamed("driver_collision_body") + bodiesNamed("driver_pickup_body"), 0);
    EXPECT_EQ(r.race_finished_frame, 250);
    b2Body* const back[10] = {r.ragdollBody,  r.ragdollHead,  r.ragdollArmR1, r.ragdollArmR2, r.ragdollArmL1,
                              r.ragdollArmL2, r.ragdollLegR1, r.ragdollLegR2, r.ragdollLegL1, r.ragdollLegL2};
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_NE(back[i], nullptr);
        // Positions are allowed 1e-5 of difference, where the velocities have to agree to within
        // float rounding.
        EXPECT_NEAR(back[i]->GetPosition().x, was[size_t(i)].pos_x, 1e-5f) << "part " << i;
        EXPECT_NEAR(back[i]->GetPosition().y, was[size_t(i)].pos_y, 1e-5f) << "part " << i;
        EXPECT_FLOAT_EQ(back[i]->GetLinearVelocity().x, was[size_t(i)].lin_x) << "part " << i;
        EXPECT_FLOAT_EQ(back[i]->GetAngularVelocity(), was[size_t(i)].ang) << "part " << i;
    }
    // Exactly one body of this name: a ragdoll built twice would give two.
    EXPECT_EQ(bodiesNamed("ragdoll_armr2"), 1);
    EXPECT_EQ(bodiesNamed("kostrel_body"), mascot ? 1 : 0);
    if (mascot)
        expectSameBody(r.kostrelBody, kostrel, "mascot");
}

// Two riders with the extra kostrel body and one without, so both branches run.
INSTANTIATE_TEST_SUITE_P(Riders, CrashedRace, ::testing::Values(0, 1, 2));

// Unlike a race paused while riding, one saved after the finish comes back in the Race state,
// although Paused was stored.
TEST_F(SnapshotTest, FinishedRaceResumesAtTheFinish)
{
    GameData& g = game();
    startRace();
    g.isFinished = true;
    g.race_finished = true;
    g.race_finished_time = 45678.9f;
    g.game_state = GameState::Paused;
    saveGameState(g);

    restart();
    // Outside the accepted range of 0 up to 0.99, so the check below passes only if the load draws
    // a new number.
    game().random_number = 5.0f;
    loadGameState(game(), EngineContext::instance(), services);
    EXPECT_EQ(game().game_state, GameState::Race);
    EXPECT_TRUE(game().isFinished);
    EXPECT_TRUE(game().race_finished);
    EXPECT_EQ(game().race_finished_time, 45678.9f);
    EXPECT_GE(game().random_number, 0.0f);
    EXPECT_LT(game().random_number, 0.99f);
}

TEST_F(SnapshotTest, LevelThatNoLongerLoadsGoesToTheMenu)
{
    GameData& g = game();
    // Marks the level as an online one, so its path is built from the id 5123 under the downloaded
    // folder and not from the built-in levels.
    g.online_level = 1;
    g.online_level_id = 5123;
    startRace();
    g.game_state = GameState::Paused;
    saveGameState(g);

    restart();
    levelMissing = true;
    loadGameState(game(), EngineContext::instance(), services);
    // Shows that the load was tried once with the right path before giving up; the failure is then
    // reported once, with -1.
    EXPECT_EQ(loadedPaths, std::vector<std::string>{roots.documents() + "downloaded/5123/5123.dat"});
    EXPECT_EQ(levelErrors, std::vector<int32_t>{-1});
    EXPECT_EQ(game().game_state, GameState::MainMenu);
    // The snapshot is spent even though the level failed, so the next start does not run into the
    // same failure again.
    EXPECT_EQ(game().prefs->getInteger("saved"), 0);
}

} // namespace
} // namespace snapshottest
