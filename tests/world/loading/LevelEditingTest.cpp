// Opening save slots in the editor, and the element snapshot that restarts
// and the editor go back to.

#include "LoadingFixture.h"

#include "world/LevelEditing.h"
#include "world/LevelElementSnapshot.h"
#include "world/LevelLoading.h"

#include <filesystem>

namespace
{

using loading::append;
using loading::levelWithStart;
using loading::LoadingTest;
using sys::PlistValue;

// Starts every test with all save slots empty and a count of 0, so a test fills in just the slots
// it needs. The number given to editLevel is one more than the index in save_slots: 1 opens
// save_slots[0].
class EditorTest : public LoadingTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first, so whatever it leaves in the slots is cleared by the loop
        // below.
        LoadingTest::SetUp();
        for (save_slot_info& s : g->save_slots)
            s = save_slot_info::empty();
        g->save_slots_count = 0;
    }

    // Finds the first live element of a type, or nullptr, so a test need not rely on the order in
    // which a file's elements are read back.
    const myElement* elementOfType(int32_t type) const
    {
        for (int32_t i = 0; i < g->propCount; ++i)
            if (g->elements[i]->type == type)
                return g->elements[i];
        return nullptr;
    }
};

// Slot 0 is the user-levels screen's Create; an empty slot's number does the same.
TEST_F(EditorTest, FirstNewLevelTakesSlotAndFileZero)
{
    ASSERT_EQ(race(levelWithStart(0.0, 1.0)), 0); // a race before, with bodies
    ASSERT_EQ(editLevel(*g, *engine, 0), 0);

    EXPECT_EQ(g->actual_les, 0);
    EXPECT_EQ(g->save_slots_count, 1);
    EXPECT_TRUE(g->save_slots[0].used);
    EXPECT_EQ(g->save_slots[0].save_file_id, 0);
    EXPECT_EQ(g->save_slots[0].creator_best_time, kNoCreatorTime);
    // The level id follows the file number, not the slot: 401 + 0 here, and in later tests 402 for
    // file 1 in slot index 3 and 405 for file 4 in slot index 0.
    EXPECT_EQ(g->actual_luid, 401);
    EXPECT_DOUBLE_EQ(g->level_start.x, 0.0);
    EXPECT_DOUBLE_EQ(g->level_start.y, 1.0);
    EXPECT_DOUBLE_EQ(g->level_finish.x, 15.0);
    EXPECT_DOUBLE_EQ(g->level_finish.y, 1.0);
    ASSERT_EQ(g->propCount, 2);
    // Elements stand at 100 times the level's units, so the finish at (15, 1) is an element at
    // (1500, 100).
    EXPECT_FLOAT_EQ(g->elements[1]->translation.x, 1500.0f);
    EXPECT_FLOAT_EQ(g->elements[1]->translation.y, 100.0f);
    // A freshly made marker carries 4 and one read back from a file carries 2, which lets the
    // reopening below prove that the file was used.
    EXPECT_EQ(g->elements[0]->user_data, 4);
    EXPECT_TRUE(std::filesystem::exists(roots.documents() + "level_save_0.dat"));

    EXPECT_EQ(g->game_state, GameState::LevelEditor);
    EXPECT_TRUE(g->le_can_edit);
    EXPECT_TRUE(g->show_le_help);
    EXPECT_EQ(g->le_cam_type, 1);
    EXPECT_EQ(bodyCount(), 0);
    EXPECT_TRUE(loading::noRigHandles(*g));
    EXPECT_TRUE(called("editor"));

    // Opened again, the slot's file is read back: the markers carry tag 2.
    ASSERT_EQ(editLevel(*g, *engine, 1), 0);
    // Opening a used slot must not take another one.
    EXPECT_EQ(g->save_slots_count, 1);
    ASSERT_NE(elementOfType(7), nullptr);
    EXPECT_EQ(elementOfType(7)->user_data, 2);
    EXPECT_EQ(elementOfType(8)->user_data, 2);
    EXPECT_DOUBLE_EQ(g->level_finish.x, 15.0);
}

// Slot and file number are chosen separately: files 0, 5 and 2 leave 1 as the smallest free
// number, while the new slot goes behind the three in use, at index 3.
TEST_F(EditorTest, NewLevelTakesTheSmallestFreeFileNumber)
{
    for (int32_t i = 0; i < 3; ++i)
    {
        g->save_slots[i].used = true;
        g->save_slots[i].save_file_id = i == 1 ? 5 : i; // 0, 5, 2
    }
    g->save_slots_count = 3;
    // Leftovers under the number about to be reused; if they stayed, the new level would appear
    // with another level's package and picture.
    support::TempDataRoots::writeFile(roots.documents(), "level_save_1.zip", "stale");
    support::TempDataRoots::writeFile(roots.documents(), "level_save_1.jpg", "stale");

    ASSERT_EQ(editLevel(*g, *engine, 8), 0); // any empty slot makes the next one
    EXPECT_EQ(g->actual_les, 3);
    EXPECT_EQ(g->save_slots[3].save_file_id, 1);
    EXPECT_EQ(g->actual_luid, 402);
    EXPECT_FALSE(std::filesystem::exists(roots.documents() + "level_save_1.zip"));
    EXPECT_FALSE(std::filesystem::exists(roots.documents() + "level_save_1.jpg"));
}

TEST_F(EditorTest, RefusedWhenNoSlotOrNumberIsFree)
{
    ASSERT_EQ(race(levelWithStart(0.0, 1.0)), 0);
    const int32_t props = g->propCount;

    // The full count alone must cause the refusal. The number asked for is the highest in range,
    // as one more gives kEditSlotOutOfRange below.
    g->save_slots_count = kSaveSlotCapacity;
    EXPECT_EQ(editLevel(*g, *engine, kSaveSlotCapacity), kEditNoFreeSlot);
    for (int32_t i = 0; i < kSaveSlotCapacity; ++i)
        g->save_slots[i].used = false;
    // Now slots are free but file numbers are not: a limit of 3 allows 0 to 2, and all of them are
    // in use.
    g->save_slots_count = 3;
    for (int32_t i = 0; i < 3; ++i)
        g->save_slots[i].used = true;
    g->les_max_count = 3; // every file number taken by the three slots
    g->save_slots[0].save_file_id = 0;
    g->save_slots[1].save_file_id = 1;
    g->save_slots[2].save_file_id = 2;
    EXPECT_EQ(editLevel(*g, *engine, 4), kEditNoFreeSlot);
    EXPECT_EQ(editLevel(*g, *engine, 0), kEditNoFreeSlot);
    EXPECT_EQ(editLevel(*g, *engine, -1), kEditSlotOutOfRange);
    EXPECT_EQ(editLevel(*g, *engine, kSaveSlotCapacity + 1), kEditSlotOutOfRange);

    // Nothing changed: the race is still there.
    EXPECT_EQ(g->game_state, GameState::Race);
    // An unchanged element count shows that the refusal comes before the running level is cleared.
    EXPECT_EQ(g->propCount, props);
    EXPECT_EQ(g->save_slots_count, 3);
    // This name would appear if a failed search's -1 were used as a file number.
    EXPECT_FALSE(std::filesystem::exists(roots.documents() + "level_save_-1.dat"));

    // The refusal itself leaves the game state alone; raising the alert and going to the main menu
    // is left to this call.
    processLevelFileError(*g, *engine, kEditNoFreeSlot);
    ASSERT_NE(sys::AlertCenter::instance().current(), nullptr);
    EXPECT_EQ(g->game_state, GameState::MainMenu);
}

TEST_F(EditorTest, UnreadableSlotFileGivesTheReadersCode)
{
    // The slot claims file 7, which was never written. The failed load must keep the slot and its
    // number.
    g->save_slots[0].used = true;
    g->save_slots[0].save_file_id = 7;
    g->save_slots_count = 1;
    EXPECT_EQ(editLevel(*g, *engine, 1), kLevelFileUnreadable);
    EXPECT_EQ(g->save_slots_count, 1);
    EXPECT_EQ(g->save_slots[0].save_file_id, 7);
}

TEST_F(EditorTest, EditorRebuildsCheckpointsFromItsElements)
{
    PlistValue level = levelWithStart(0.0, 1.0);
    // The farther checkpoint is written first, so plain file order would fail: x 400 must come out
    // at index 0 as 4.0, and type 11 at index 1.
    append(level, 11, 900, 100, 10);
    append(level, 58, 400, 100);
    writeLevel(level, "level_save_4.dat");
    g->save_slots[0].used = true;
    g->save_slots[0].save_file_id = 4;
    g->save_slots_count = 1;
    g->player_checkpoints = 2; // the editor keeps both kinds whatever the mode
    ASSERT_EQ(editLevel(*g, *engine, 1), 0);
    ASSERT_EQ(g->checkpoint_count, 2);
    EXPECT_DOUBLE_EQ(g->checkpoints[0].position.x, 4.0); // ordered by x
    EXPECT_EQ(g->checkpoints[1].type, 11);
    EXPECT_EQ(g->actual_luid, 405);
}

// ---- the snapshot ----

TEST_F(LoadingTest, RestoreBringsBackCoinsAndBarrelWithTheirUids)
{
    PlistValue level = levelWithStart(0.0, 1.0);
    // The two markers are elements 0 and 1, so the coins are 2 and 3 and the barrel is 4.
    append(level, 15, 500, 100);
    append(level, 15, 700, 100);
    append(level, 10, 900, 50);
    // Starting the race also takes the snapshot; nothing here calls saveLevelState before the
    // restore.
    ASSERT_EQ(race(level), 0);
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < g->propCount; ++i)
        uids.push_back(g->elements[i]->uid);

    // The race collects both coins and blows the barrel up.
    myElement* barrel = g->elements[4];
    ASSERT_EQ(barrel->type, 10);
    barrel->exploded = true;
    g->markElementRemovedById(uids[2]);
    g->markElementRemovedById(uids[3]);
    g->markElementRemovedById(uids[4]);
    // Moving a coin shows that restoring brings back values and does not merely clear the removed
    // flags.
    g->elements[2]->translation.x = -1.0f;

    for (int round = 0; round < 2; ++round) // the snapshot is not used up
    {
        restoreLevelState(*g);
        ASSERT_EQ(g->propCount, int32_t(uids.size()));
        for (int32_t i = 0; i < g->propCount; ++i)
        {
            const myElement& e = *g->elements[i];
            EXPECT_EQ(e.uid, uids[size_t(i)]);
            EXPECT_FALSE(e.removed);
            EXPECT_FALSE(e.exploded);
            EXPECT_EQ(e.bBody, nullptr);
            EXPECT_FALSE(e.visible);
        }
        EXPECT_FLOAT_EQ(g->elements[2]->translation.x, 500.0f);
        // The outlines must be equal but stored apart, or a change to the live element would spoil
        // the snapshot for the next round.
        EXPECT_EQ(g->elements[4]->edge, g->elements_saved[4]->edge);
        EXPECT_NE(g->elements[4]->edge.data(), g->elements_saved[4]->edge.data());
        // A catalogue row's uid is matched with an element type here. The count must be 2 after
        // each round, neither 0 from the collected coins nor growing with every restore.
        int32_t coins = 0;
        for (int32_t i = 0; i < g->le_objects_count; ++i)
            if (g->le_objects[i].uid == 15)
                coins += g->le_objects[i].current_count;
        EXPECT_EQ(coins, 2);
    }
}

TEST_F(LoadingTest, SnapshotCopiesAreOwnedAndReplaced)
{
    ASSERT_EQ(race(levelWithStart(0.0, 1.0)), 0);
    // An outline shorter than its count is copied only as far as it goes.
    g->elements[0]->edge_count = 9;
    // A segment takes four floats, so eight values hold 8 / 4 = 2 segments, and the saved count
    // must drop from 9 to 2.
    g->elements[0]->edge.assign(8, 1.0f);
    saveLevelState(*g);
    saveLevelState(*g); // the older copies are freed (the sanitizers see a leak otherwise)
    EXPECT_EQ(g->propCountSaved, 2);
    EXPECT_EQ(g->elements_saved[0]->edge_count, 2);

    // An empty level also replaces the snapshot, so a later restore cannot bring back the previous
    // level's elements.
    g->clearElements();
    saveLevelState(*g);
    EXPECT_EQ(g->propCountSaved, 0);
    EXPECT_EQ(g->elements_saved[0], nullptr);
    restoreLevelState(*g);
    EXPECT_EQ(g->propCount, 0);
}

} // namespace
