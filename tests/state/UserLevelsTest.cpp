/*
 * Checks the tables of saved and downloaded user levels: slots close up when one is removed, a
 * slower creator time is ignored, withdrawing approval clears a level's code, and the downloaded
 * list takes copies until it is full. Each test builds its own tables and sets arrays and counts
 * directly where it needs known contents.
 */
#include "state/UserLevels.h"

#include <memory>

#include <gtest/gtest.h>

namespace
{

std::unique_ptr<UserLevelTables> freshTables()
{
    return std::make_unique<UserLevelTables>(); // too big for the stack
}

save_slot_info slot(int32_t fileId, const char* name)
{
    save_slot_info s;
    s.used = true;
    s.save_file_id = fileId;
    s.level_name = name;
    s.creator_best_time = kNoCreatorTime;
    return s;
}

TEST(SaveSlots, RemovingASlotMovesTheLaterOnesDown)
{
    auto t = freshTables();
    t->save_slots[0] = slot(10, "a");
    t->save_slots[1] = slot(11, "b");
    t->save_slots[2] = slot(12, "c");
    // After slot 0 is removed this entry sits in slot 2, past the new count of 2: the shift also
    // covers slots beyond those in use, and slot 3 ends up empty.
    t->save_slots[3] = slot(99, "leftover"); // past the slots in use
    t->save_slots_count = 3;

    t->removeSaveSlot(0);
    EXPECT_EQ(t->save_slots_count, 2);
    EXPECT_EQ(t->getSaveSlotFileId(0), 11);
    EXPECT_EQ(t->getSaveSlotFileId(1), 12);
    EXPECT_EQ(t->getSaveSlotLevelName(2), "leftover");
    EXPECT_FALSE(t->isSlotUsed(3));
    EXPECT_EQ(t->getSaveSlotFileId(3), -1);
    EXPECT_EQ(t->getSaveSlotCreatorBestTime(3), 2147483648.0f);

    // Slot 2 still holds the leftover entry, but the limit is the count in use, not the table
    // size.
    for (int32_t outside : {2, 5, -1})
    {
        t->removeSaveSlot(outside);
        EXPECT_EQ(t->save_slots_count, 2);
        EXPECT_EQ(t->getSaveSlotFileId(1), 12);
    }
}

TEST(SaveSlots, RemovingFromAFullTableEmptiesTheLastSlot)
{
    auto t = freshTables();
    for (int32_t i = 0; i < kSaveSlotCapacity; ++i)
        t->save_slots[i] = slot(i, "x");
    t->save_slots_count = kSaveSlotCapacity;
    // No slot follows the last one, so it must be emptied, not filled from past the array. File
    // ids equal the old indices, so slot capacity - 2 now has id capacity - 1.
    t->removeSaveSlot(0);
    EXPECT_EQ(t->save_slots_count, kSaveSlotCapacity - 1);
    EXPECT_EQ(t->getSaveSlotFileId(kSaveSlotCapacity - 2), kSaveSlotCapacity - 1);
    EXPECT_FALSE(t->isSlotUsed(kSaveSlotCapacity - 1));
    EXPECT_EQ(t->getSaveSlotFileId(kSaveSlotCapacity - 1), -1);
}

TEST(SaveSlots, CreatorTimeKeepsTheLowerAndApprovalGuardsTheCode)
{
    auto t = freshTables();
    t->setSaveSlotFileId(0, 7);
    EXPECT_TRUE(t->isSlotUsed(0));
    // A stored 0 counts as no time.
    t->setSaveSlotCreatorBestTime(0, 45000.7f);
    // The fraction is cut off, not rounded: 45000.7 is stored as 45000.
    EXPECT_EQ(t->save_slots[0].creator_best_time, 45000);
    t->setSaveSlotCreatorBestTime(0, 46000.0f);
    EXPECT_EQ(t->save_slots[0].creator_best_time, 45000);
    t->setSaveSlotCreatorBestTime(0, 44000.0f);
    EXPECT_EQ(t->getSaveSlotCreatorBestTime(0), 44000.0f);

    t->setSaveSlotLevelUid(0, "AB3Z");
    t->setLevelApproved(0, true);
    EXPECT_TRUE(t->isLevelApproved(0));
    EXPECT_EQ(t->getSaveSlotLevelUid(0), "AB3Z");
    EXPECT_EQ(t->save_slots[0].creator_best_time, 44000);

    // Withdrawing approval resets the code and the creator time together; granting it above left
    // both alone.
    t->setLevelApproved(0, false);
    EXPECT_FALSE(t->isLevelApproved(0));
    EXPECT_EQ(t->getSaveSlotLevelUid(0), "");
    EXPECT_EQ(t->save_slots[0].creator_best_time, kNoCreatorTime);

    t->addSaveSlotEditTime(0, 1.5f);
    t->addSaveSlotEditTime(0, 2.25f);
    EXPECT_EQ(t->getSaveSlotEditTime(0), 3.75f);
}

TEST(DownloadedLevels, AddingAppendsCopiesUntilTheListIsFull)
{
    auto t = freshTables();
    DownloadedLevelEntry entry = DownloadedLevelEntry::dictionary();
    entry.set("id", sys::PlistValue::integer(5));
    entry.set("ids", sys::PlistValue::string("abcd"));
    ASSERT_TRUE(t->addLevelToDownloadedList(entry));
    ASSERT_TRUE(t->addLevelToDownloadedList(entry)) << "no duplicate check";
    // Changing the entry after it was added must not reach the stored copies.
    entry.set("id", sys::PlistValue::integer(6));
    EXPECT_EQ(t->downloaded_levels_count, 2);
    EXPECT_EQ(t->downloaded_levels[0].find("id")->asInteger(), 5);

    // Setting the count directly leaves room for one more entry without filling the list.
    t->downloaded_levels_count = kDownloadedLevelCapacity - 1;
    EXPECT_TRUE(t->addLevelToDownloadedList(entry));
    EXPECT_FALSE(t->addLevelToDownloadedList(entry));
    EXPECT_EQ(t->downloaded_levels_count, kDownloadedLevelCapacity);
}

} // namespace
