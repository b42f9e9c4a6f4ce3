/*
 * Reads and changes the table of user-level save slots, closes the gap a removed slot leaves and
 * looks for a free slot or file number. Single-slot reads go through slotAt, which answers a bad
 * index with a shared empty record, while the setters return without a change. They check against
 * the table's capacity, not save_slots_count, so a slot past the count can be filled before the
 * caller raises it.
 */
#include "state/UserLevels.h"

#include <algorithm>
#include <cmath>

namespace
{

bool inTable(int32_t i)
{
    return i >= 0 && i < kSaveSlotCapacity;
}

// What a slot outside the table reads as.
const save_slot_info& noSlot()
{
    // Kept until the program ends, so the string references the getters return stay valid for a
    // bad index too.
    static const save_slot_info empty = save_slot_info::empty();
    return empty;
}

// Truncates toward zero into an int32, saturating; NaN gives 0.
int32_t truncateToInt32(float t)
{
    if (std::isnan(t))
        return 0;
    // As a float this limit rounds up to 2147483648, the first value the cast below could not
    // hold.
    if (t >= 2147483647.0f)
        return INT32_MAX;
    if (t <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(t);
}

} // namespace

const save_slot_info& UserLevelTables::slotAt(int32_t i) const
{
    return inTable(i) ? save_slots[i] : noSlot();
}

bool UserLevelTables::isSlotUsed(int32_t i) const
{
    return slotAt(i).used;
}

int32_t UserLevelTables::getSaveSlotFileId(int32_t i) const
{
    return slotAt(i).save_file_id;
}

void UserLevelTables::setSaveSlotFileId(int32_t i, int32_t n)
{
    if (!inTable(i))
        return;
    save_slots[i].used = true;
    save_slots[i].save_file_id = n;
}

const std::string& UserLevelTables::getSaveSlotLevelName(int32_t i) const
{
    return slotAt(i).level_name;
}

void UserLevelTables::setSaveSlotLevelName(int32_t i, std::string_view name)
{
    if (!inTable(i))
        return;
    save_slots[i].level_name.assign(name);
}

const std::string& UserLevelTables::getSaveSlotLevelUid(int32_t i) const
{
    return slotAt(i).level_uid;
}

void UserLevelTables::setSaveSlotLevelUid(int32_t i, std::string_view code)
{
    if (!inTable(i))
        return;
    save_slots[i].level_uid.assign(code);
}

float UserLevelTables::getSaveSlotEditTime(int32_t i) const
{
    return slotAt(i).time_spent_editing;
}

void UserLevelTables::addSaveSlotEditTime(int32_t i, float seconds)
{
    if (!inTable(i))
        return;
    save_slots[i].time_spent_editing += seconds;
}

float UserLevelTables::getSaveSlotCreatorBestTime(int32_t i) const
{
    return static_cast<float>(slotAt(i).creator_best_time);
}

void UserLevelTables::setSaveSlotCreatorBestTime(int32_t i, float t)
{
    if (!inTable(i))
        return;
    int32_t& stored = save_slots[i].creator_best_time;
    // A missing time becomes the largest int32, so a real one wins the comparison: stored 0 and t
    // 61234.5 give 61234. A NaN t compares false and changes nothing more.
    if (stored <= 0)
        stored = kNoCreatorTime;
    if (static_cast<float>(stored) > t)
        stored = truncateToInt32(t);
}

bool UserLevelTables::isLevelApproved(int32_t i) const
{
    return slotAt(i).approved;
}

void UserLevelTables::setLevelApproved(int32_t i, bool flag)
{
    if (!inTable(i))
        return;
    save_slot_info& s = save_slots[i];
    s.approved = flag;
    if (!flag)
    {
        s.level_uid.clear();
        s.creator_best_time = kNoCreatorTime;
    }
}

void UserLevelTables::removeSaveSlot(int32_t i)
{
    const int32_t c = save_slots_count;
    if (i < 0 || i >= c || c > kSaveSlotCapacity)
        return;
    // With c 5 and i 2, slots 3 and 4 move to 2 and 3, then slot 5 fills 4 and is emptied.
    for (int32_t k = i; k < c - 1; ++k)
        save_slots[k] = save_slots[k + 1];
    // The slot that frees up takes the first record past those in use.
    if (c < kSaveSlotCapacity)
    {
        save_slots[c - 1] = save_slots[c];
        save_slots[c] = save_slot_info::empty();
    }
    else
    {
        save_slots[c - 1] = save_slot_info::empty();
    }
    save_slots_count = c - 1;
}

int32_t UserLevelTables::firstFreeSaveSlot(int32_t maxCount) const
{
    const int32_t slots = std::clamp(maxCount, 0, kSaveSlotCapacity);
    // Goes by the used flags, not save_slots_count.
    for (int32_t i = 0; i < slots; ++i)
        if (!save_slots[i].used)
            return i;
    return -1;
}

int32_t UserLevelTables::freeSaveFileNumber(int32_t maxCount) const
{
    const int32_t numbers = std::clamp(maxCount, 0, kSaveSlotCapacity);
    bool taken[kSaveSlotCapacity] = {};
    // Numbers outside the range are skipped, which also keeps the index into taken valid. Used
    // slots holding 0, 1 and 3 give 2.
    for (const save_slot_info& s : save_slots)
        if (s.used && s.save_file_id >= 0 && s.save_file_id < numbers)
            taken[s.save_file_id] = true;
    for (int32_t n = 0; n < numbers; ++n)
        if (!taken[n])
            return n;
    return -1;
}
