#pragma once
// User-level save slots, online and downloaded level lists.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sys/PropertyList.h"

inline constexpr int32_t kSaveSlotCapacity = 1000;
inline constexpr int32_t kOnlineLevelLists = 5;
inline constexpr int32_t kOnlineLevelCapacity = 1000;
inline constexpr int32_t kDownloadedLevelCapacity = 1000;
// creator_best_time of a slot without a time.
inline constexpr int32_t kNoCreatorTime = 2147483647;

// One user-level save slot. Slots in use stand together at the front.
struct save_slot_info
{
    bool used = false;
    int32_t save_file_id = 0; // the number in the level's file names
    std::string level_uid;    // share code, upper case; empty while not shared
    std::string level_name;
    bool approved = false; // finished in a test ride since the last change
    float time_spent_editing = 0.0f;
    int32_t creator_best_time = 0; // milliseconds; kNoCreatorTime for none

    // What a reset slot holds.
    static save_slot_info empty()
    {
        save_slot_info s;
        s.save_file_id = -1;
        s.creator_best_time = kNoCreatorTime;
        return s;
    }
};

// A downloaded-level entry: a dictionary with "id", "ids", "name",
// "difficulty" and, once registered with a stamp, "date_downloaded".
using DownloadedLevelEntry = sys::PlistValue;

struct UserLevelTables
{
    save_slot_info save_slots[kSaveSlotCapacity];
    int32_t save_slots_count = 0;

    sys::PlistValue online_levels[kOnlineLevelLists][kOnlineLevelCapacity];
    int32_t online_levels_count[kOnlineLevelLists] = {};

    DownloadedLevelEntry downloaded_levels[kDownloadedLevelCapacity];
    int32_t downloaded_levels_count = 0;

    // Save slots; i is a slot index from 0 to 999. An index outside the
    // table (from a damaged state file, say) reads as an empty slot and
    // changes nothing.
    bool isSlotUsed(int32_t i) const;
    int32_t getSaveSlotFileId(int32_t i) const;
    // Marks the slot used with file number n; raising save_slots_count is the caller's.
    void setSaveSlotFileId(int32_t i, int32_t n);
    const std::string& getSaveSlotLevelName(int32_t i) const;
    void setSaveSlotLevelName(int32_t i, std::string_view name);
    const std::string& getSaveSlotLevelUid(int32_t i) const;
    void setSaveSlotLevelUid(int32_t i, std::string_view code);
    float getSaveSlotEditTime(int32_t i) const;
    void addSaveSlotEditTime(int32_t i, float seconds);
    float getSaveSlotCreatorBestTime(int32_t i) const;
    // Keeps the lower time; a stored time of 0 or less counts as none.
    void setSaveSlotCreatorBestTime(int32_t i, float t);
    bool isLevelApproved(int32_t i) const;
    // Taking approval away also forgets the share code and the creator's time.
    void setLevelApproved(int32_t i, bool flag);
    // Removes slot i of those in use; later slots move down, their files stay.
    void removeSaveSlot(int32_t i);
    // The first slot not in use among the first maxCount; -1 when all are.
    int32_t firstFreeSaveSlot(int32_t maxCount) const;
    // The smallest file number below maxCount that no slot in use holds; -1
    // when all are held. Every new slot takes its number from here.
    int32_t freeSaveFileNumber(int32_t maxCount) const;

    // Appends a copy of the entry, as it is. A full list refuses it (false).
    bool addLevelToDownloadedList(const DownloadedLevelEntry& entry);
    // Registers a level: every entry with the same code ("ids", exact; an
    // entry without a code matches on its "id" instead, so codeless levels
    // never take each other's place) is replaced in its place by the entry,
    // which keeps the old name when its own is empty; with no such entry it
    // is appended. stampDate dates it now. False only when a new entry finds
    // the list full: the level is then simply not listed.
    bool addLevelToDownloadedList(DownloadedLevelEntry entry, bool stampDate);

    // The entries filed under a list tab ("difficulty"): how many, their
    // positions in the list (ascending), and the i-th of them from 0 (null
    // when the tab has no i-th entry).
    int32_t getDownloadedLevelsCount(int32_t tab) const;
    std::vector<int32_t> getDownloadedLevelsIds(int32_t tab) const;
    const DownloadedLevelEntry* getDownloadedLevel(int32_t tab, int32_t i) const;
    // A copy of the entry at position i with its age text under "addded_ago"
    // (now: seconds since 1970); an empty dictionary past the list.
    DownloadedLevelEntry getLevelFromDownloadedList(int32_t i, double now) const;
    // Removes the entry at position i; later entries move down one place.
    void removeLevelFromDownloadedList(int32_t i);
    // Removes the i-th entry of tab 4, the one getDownloadedLevel(4, i) gives.
    void removeUnofficialLevelFromDownloadedList(int32_t i);
    // Whether any entry, of any tab, has this id.
    bool isDownloadedLevel(int32_t tab, int32_t id) const;
    // Newest first; entries without a date last.
    void orderDownloadedLevels(double now);

  private:
    const save_slot_info& slotAt(int32_t i) const;
};

// The list tab of the levels reached by code: typed, linked or featured.
inline constexpr int32_t kCodeLevelsTab = 4;

// How long ago an entry was registered, as the lists show it: "just now",
// "%d seconds ago" ... "%d years ago", from whole seconds (either sign).
std::string downloadedAgeText(int64_t seconds);
// Deletes a downloaded level's cached files below the documents folder,
// "downloaded/<id>/" with its level file, package and picture, then the
// folder itself, each as far as it exists. An empty documents folder deletes
// nothing.
void removeDownloadedLevelFiles(std::string_view documents, int64_t id);
// The age of an entry in whole seconds at `now`; -1 without a date.
int64_t downloadedAge(const DownloadedLevelEntry& entry, double now);
