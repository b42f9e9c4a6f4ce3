/*
 * Exercises the one GameData object that the state tests share. Its life has two separate steps: a
 * new or reset instance is zeroed, and setStartValues() then writes the defaults, some of them
 * derived from fields set beforehand. Running setStartValues() again restores values but keeps the
 * clocks and matrices already made. A reference taken before resetForTests() belongs to the old
 * state, so the tests call instance() again afterwards. The last test pins the lengths of the
 * fixed tables, which are limits on how much the game can hold.
 */
#include "state/GameData.h"

#include <climits>
#include <cstddef>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "state/Animations.h"
#include "support/GameStateTest.h"

namespace
{

// Adds nothing to the shared fixture; deriving from it gives these tests their own suite name.
class GameDataTest : public support::GameStateTest
{
};

// True when every byte of the object is zero.
template <typename T> bool allBytesZero(const T& object)
{
    // Reading through unsigned char is the access the language allows for an object of any type.
    // Padding bytes are compared as well, so the check is stricter than comparing members with 0:
    // a -0.0f passes such a comparison but fails here because its sign bit is set.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&object);
    for (size_t i = 0; i < sizeof(T); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The same for every record of a table kept in zero pages.
template <typename T, int N> bool allBytesZero(const ZeroPagedArray<T, N>& table)
{
    // Being the more specialised template, this overload is chosen for a ZeroPagedArray. It scans
    // the N records behind data(), not the bytes of the table object, so one dirty record at the
    // far end is enough to fail it.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(table.data());
    for (size_t i = 0; i < N * sizeof(T); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST_F(GameDataTest, OneInstanceCreatedOnFirstUse)
{
    GameData* first = &GameData::instance();
    EXPECT_EQ(&GameData::instance(), first);

    // Threads racing to the first call all get the same object.
    GameData::resetForTests();
    constexpr int kThreads = 8;
    // The vector has its full size before a thread starts, so each thread writes its own element,
    // nothing reallocates and no lock is needed.
    std::vector<GameData*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GameData::instance(); });
    // Joining comes before reading: it makes the threads' writes visible here, and destroying a
    // std::thread that is still joinable would end the process.
    for (std::thread& t : threads)
        t.join();
    // An element that its thread never wrote would still be null and fail this comparison.
    for (GameData* g : seen)
        EXPECT_EQ(g, &GameData::instance());
}

// Dirties fields of many kinds, resets, and then looks for leftovers. Without the dirtying, a
// reset that did nothing could pass.
TEST_F(GameDataTest, FreshInstanceStartsZeroed)
{
    {
        // The block ends this reference before the reset, so the checks below can't use it by
        // mistake.
        GameData& g = GameData::instance();
        g.setStartValues();
        g.game_state = GameState::Race;
        g.isCrashed = true;
        g.levelName = "left over";
        g.game_state_start = 40;
        // Owned by the state: the sanitizer build's leak check sees them if
        // the reset forgets them.
        g.player = new Player();
        g.le_start = new myElement();
        g.le_finish = new myElement();
        g.character_menu_fading = -20;
        g.le_cam_pos = point{3.0, 4.0};
        g.replay_position_frames_count = 7;
        // 9999 is the last index of this table, and 99 below is the last bubble, so clearing just
        // the start of a table would be noticed.
        g.replay_position[9999].frame_time = 12;
        g.bubbles[99].position.z = 5.0f;
        g.levels[0].unlocked = true;
    }
    GameData::resetForTests();

    const GameData& g = GameData::instance();
    EXPECT_EQ(g.game_state, GameState::Startup);
    EXPECT_EQ(g.game_state_start, 0);
    EXPECT_EQ(g.character_menu_fading, 0);
    // setStartValues() makes first_draw and first_run true, so false here shows that the reset
    // leaves the start values unapplied.
    EXPECT_FALSE(g.first_draw);
    EXPECT_FALSE(g.isCrashed);
    EXPECT_TRUE(g.levelName.empty());
    EXPECT_EQ(g.le_cam_pos.x, 0.0);
    EXPECT_EQ(g.le_cam_pos.y, 0.0);
    EXPECT_EQ(g.menu_touch_start_x, 0);
    EXPECT_EQ(g.le_view_angle, 0.0f);
    EXPECT_EQ(g.stars_total, 0);
    EXPECT_FALSE(g.first_run);
    EXPECT_EQ(g.animator, nullptr);
    EXPECT_EQ(g.m_projection, nullptr);
    EXPECT_EQ(g.myWorld, nullptr);
    EXPECT_EQ(g.player, nullptr);
    EXPECT_EQ(g.le_start, nullptr);
    EXPECT_EQ(g.key_restart, 0);
    EXPECT_EQ(g.phv_motor_power, 0.0f);
    for (const bubble& b : g.bubbles)
    {
        EXPECT_EQ(b.position.x, 0.0f);
        EXPECT_EQ(b.position.y, 0.0f);
        EXPECT_EQ(b.position.z, 0.0f);
    }
    // The cast is to a reference, so nothing is copied. It makes T the ElementTables base, which
    // limits the byte scan to that part of the object; the rest of GameData is checked member by
    // member.
    EXPECT_TRUE(allBytesZero(static_cast<const ElementTables&>(g)));
    EXPECT_TRUE(allBytesZero(g.levels));
    EXPECT_EQ(g.levels_count, 0);
    EXPECT_TRUE(allBytesZero(g.goldenkostrels));
    EXPECT_TRUE(allBytesZero(g.replay_position));
    EXPECT_TRUE(allBytesZero(g.replay_ghost_position));
    EXPECT_TRUE(allBytesZero(g.replay_controls));
    EXPECT_TRUE(allBytesZero(g.replay_sfx));
    EXPECT_TRUE(allBytesZero(g.replay_dynamic));
    EXPECT_TRUE(allBytesZero(g.replay_bubble));
    EXPECT_TRUE(allBytesZero(g.replay_pickup));
    EXPECT_TRUE(allBytesZero(g.replay_particle));
    for (int32_t count :
         {g.replay_position_frames_count, g.replay_ghost_position_frames_count,
          g.replay_controls_frames_count, g.replay_sfx_frames_count, g.replay_dynamic_frames_count,
          g.replay_bubbles_frames_count, g.replay_pickup_frames_count, g.replay_particle_frames_count})
        EXPECT_EQ(count, 0);
}

TEST_F(GameDataTest, StartValues)
{
    GameData& g = GameData::instance();
    // Must be set before setStartValues(), which derives polaroid_width from it: 640 * 0.55 = 352,
    // and 352 * 0.69 = 242.88.
    g.screen_max_y = 640;
    g.setStartValues();

    // INT_MIN can't be a position on the screen, whereas the 0 of a zeroed instance can.
    for (int32_t touch : {g.menu_touch_start_x, g.menu_touch_start_y, g.menu_touch_prev_x,
                          g.menu_touch_prev_y, g.menu_touch_end_x, g.menu_touch_end_y})
        EXPECT_EQ(touch, INT_MIN);
    EXPECT_EQ(g.le_view_angle, 60.0f);
    EXPECT_EQ(g.les_max_count, 1000);
    EXPECT_EQ(g.level_unlock_slot_id, -1);
    EXPECT_EQ(g.replay_step, 2);
    EXPECT_EQ(g.stars_total, 474);
    EXPECT_EQ(g.featured_name, "DOWNLOADING..");
    EXPECT_TRUE(g.featured_ids.empty());
    EXPECT_EQ(g.musicVolume, 0.5f);
    EXPECT_EQ(g.le_cam_pos.x, 0.0);
    EXPECT_EQ(g.le_cam_pos.y, 1.0);
    EXPECT_TRUE(g.first_run);
    EXPECT_TRUE(g.atLeastiOS5);
    EXPECT_EQ(g.polaroid_width, 242.880005f);
    EXPECT_EQ(g.game_state, GameState::Startup); // start-up sets 1 only after its first frame
    EXPECT_EQ(g.sfxVolume, 0.5f);
    EXPECT_TRUE(g.first_draw);
    EXPECT_TRUE(g.push_cam_enabled);

    // Stored settings' defaults.
    EXPECT_EQ(g.player_checkpoints, 1);
    EXPECT_EQ(g.leaderboard_checkpoints, 1);
    EXPECT_TRUE(g.right_handed);
    EXPECT_TRUE(g.le_snap_on);
    EXPECT_TRUE(g.first_time_run);
    EXPECT_FALSE(g.debug_on);
    EXPECT_EQ(g.controls_position, 0.0f);
    EXPECT_EQ(g.accelero_sensitivity, 0.5f);
    EXPECT_EQ(g.sfx_volume, 0.5f);
    EXPECT_EQ(g.music_volume, 0.5f);
    EXPECT_EQ(g.crowd_volume, 0.5f);
    // The two arrays are matched by index, so a value added to one needs its partner at the same
    // place in the other. The index is printed on failure because the loop hides which field was
    // wrong.
    const float tuning[] = {g.phv_motor_power, g.phv_lean_force,    g.phv_friction,
                            g.phv_weight,      g.phv_damping_ratio, g.phv_frequency,
                            g.phv_max_speed,   g.phv_bike_weight,   g.phv_brake_power};
    const float expected[] = {2.35f, 1.91f, 10.0f, 0.73f, 0.7f, 5.0f, 40.0f, 1.25f, 1.0f};
    for (size_t i = 0; i < std::size(tuning); ++i)
        EXPECT_EQ(tuning[i], expected[i]) << "tuning value " << i;

    // The clocks and matrices exist, and a second start-up keeps them.
    ASSERT_NE(g.animator, nullptr);
    // These checks are fatal, as the pointers are dereferenced further down.
    ASSERT_NE(g.ianimator, nullptr);
    EXPECT_NE(g.animator, g.ianimator);
    EXPECT_EQ(g.animator->getFrame(), 0);
    // Holds the addresses as they were after the first start-up; matrices[1] is compared with
    // m_view after the second.
    float* const matrices[] = {g.m_projection, g.m_view, g.m_view_unscaled, g.m_unrotated_view,
                               g.m_unrotated_plane_projection};
    for (float* m : matrices)
        ASSERT_NE(m, nullptr);
    // A mark in the matrix: it shows that the second start-up neither replaces the storage nor
    // clears its contents.
    g.m_view[15] = 1.0f;
    Animations* clock = g.animator;
    // Moves the clock to frame 9, so the 0 expected later proves that the same Animations object
    // was rewound.
    clock->incrementBy(9);
    g.setStartValues();
    EXPECT_EQ(g.animator, clock);
    EXPECT_EQ(g.animator->getFrame(), 0);
    EXPECT_EQ(g.m_view, matrices[1]);
    EXPECT_EQ(g.m_view[15], 1.0f);

    // A tablet's controls sit in the middle by default.
    g.iPad = true;
    // iPad has to be set first, since the default for controls_position depends on it: 0 without
    // it, 0.5 with it.
    g.setStoredSettingDefaults();
    EXPECT_EQ(g.controls_position, 0.5f);
}

// The card width takes screen_max_y times 0.55 in double and the times 0.69
// in float; doing both in double is a float step off for about a quarter of
// the screen heights.
TEST_F(GameDataTest, PolaroidWidthRoundsLikeTheCardLayout)
{
    struct Case
    {
        int32_t screenMaxY;
        float width;
    };
    // For 7, 7 * 0.55 = 3.85 and 3.85 * 0.69 is about 2.6565. The expected 2.65649986 lies one
    // float step below what all-double arithmetic rounds to. 14 also lands a step low and 17 a
    // step high, while 1536 comes out the same both ways and guards the ordinary case.
    const Case cases[] = {{1536, 582.911987f}, {7, 2.65649986f}, {14, 5.31299973f}, {17, 6.45150042f}};
    GameData& g = GameData::instance();
    for (const Case& c : cases)
    {
        // One instance serves all cases because setStartValues() works the width out afresh on
        // each call.
        g.screen_max_y = c.screenMaxY;
        g.setStartValues();
        EXPECT_EQ(g.polaroid_width, c.width) << "screen_max_y " << c.screenMaxY;
    }
}

// These are capacities, not fill levels: levels has room for 10000 records while levels_count says
// how many are in use. The last valid index is one less than the number listed.
TEST_F(GameDataTest, TableCapacities)
{
    const GameData& g = GameData::instance();
    struct Capacity
    {
        const char* table;
        size_t actual;
        size_t expected;
    };
    // A two-dimensional table takes two rows, one for the outer length and one for the length of
    // its first list.
    const Capacity capacities[] = {
        {"elements", std::size(g.elements), 4000},
        {"elements_saved", std::size(g.elements_saved), 4000},
        {"removed_elements", std::size(g.removed_elements), 3000},
        {"removed_coins", std::size(g.removed_coins), 2000},
        {"removed_coins_queue", std::size(g.removed_coins_queue), 2000},
        {"sway_offset", std::size(g.sway_offset), 500},
        {"le_objects", std::size(g.le_objects), 100},
        {"hud_messages", std::size(g.hud_messages), 10},
        {"bubbles", std::size(g.bubbles), 100},
        {"contacts", std::size(g.contacts), 100},
        {"replay_position", std::size(g.replay_position), 10000},
        {"replay_ghost_position", std::size(g.replay_ghost_position), 10000},
        {"replay_controls", std::size(g.replay_controls), 10000},
        {"replay_dynamic", std::size(g.replay_dynamic), 10000},
        {"replay_particle", std::size(g.replay_particle), 10000},
        {"replay_sfx", std::size(g.replay_sfx), 5000},
        {"replay_bubble", std::size(g.replay_bubble), 5000},
        {"replay_pickup", std::size(g.replay_pickup), 5000},
        {"levels", std::size(g.levels), 10000},
        {"goldenkostrels", std::size(g.goldenkostrels), 7},
        {"save_slots", std::size(g.save_slots), 1000},
        {"online_levels lists", std::size(g.online_levels), 5},
        {"online_levels per list", std::size(g.online_levels[0]), 1000},
        {"downloaded_levels", std::size(g.downloaded_levels), 1000},
        {"topTenGlobal", std::size(g.topTenGlobal), 10},
        {"topTenFriends", std::size(g.topTenFriends), 10},
        {"topTenGlobalRank", std::size(g.topTenGlobalRank), 10},
        {"topTenFriendsRank", std::size(g.topTenFriendsRank), 10},
        {"leaderboard pages", std::size(g.leaderboard), 3},
        {"leaderboard per page", std::size(g.leaderboard[0]), 20},
        {"achievements", std::size(g.achievements), 5},
    };
    for (const Capacity& c : capacities)
        EXPECT_EQ(c.actual, c.expected) << c.table;
}

} // namespace
