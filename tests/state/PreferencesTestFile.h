/*
 * Turns a set of plain values into the bytes of a preferences file of a chosen version. A test
 * fills a FileContents, and writeFile frames the payload that writePayload lays out, calling
 * writeLevel per level and writeText for bounded strings. The version number decides the layout:
 * each check adds, drops or widens a field at its place in the stream. The format has no field
 * tags here, so the order of the writes is itself the layout, and moving one shifts everything
 * after it.
 */
#pragma once
// Test-only: the stored contents of a preferences file as plain values, and a
// writer that lays them out as a file of any version 0 to 37, field by field
// with the first version that holds each. It is written apart from the game's
// own writer so that the reader is checked against an independent layout.

#include <cstdint>
#include <string>
#include <vector>

#include "state/BinaryStream.h"
#include "state/GameData.h"
#include "state/SaveFileFormat.h"

namespace prefs_test
{

struct Downloaded
{
    uint32_t id = 0;
    std::string ids;
    std::string name;
    uint32_t difficulty = 0;
    uint32_t date = 0;
};

// Holds the values for all versions at once. A field that the chosen version lacks is left out
// without complaint, so a test of an old version cannot expect that value back.
struct FileContents
{
    int32_t stars_unlocked = 0, stars_bank = 0;
    bool slider_on = false, debug_on = false, debug_box2d_on = false, right_handed = false, ghost_on = false;
    float sfx_volume = 0, music_volume = 0, controls_position = 0, crowd_volume = 0;
    // coins, time, backflips, frontflips, crashed, exploded, games, air
    int32_t totals[8] = {};
    uint32_t distance_hundreds = 0;
    int32_t front_wheelie = 0, back_wheelie = 0, finished = 0;
    bool shadows = false, le_snap_on = false;
    int32_t player_character = 0;
    uint32_t reserved_word = 0;
    int32_t checkpoint_mode = 0;
    int32_t pumpkins = 0;
    std::vector<save_slot_info> slots;
    std::vector<level_info> levels;
    std::vector<Downloaded> downloaded;
    achievement achievements[5];
    goldenkostrel golden[7];
    int32_t posted[3] = {};
    bool first_time_run = false, debug_enviro_on = false;
    float tuning[9] = {};
    float accelero_sensitivity = 0;
    int32_t accelerometer_on = 0;
    uint16_t keys[5] = {};
    std::string featured;

    // Counts written in place of the lists' sizes (the records written stay
    // those of the lists): a file that claims more than it holds.
    int64_t slotCountOverride = -1;
    int64_t levelCountOverride = -1;
    int64_t downloadedCountOverride = -1;
};

// Text longer than maxLen is replaced by an empty string, not cut: with a limit of 5, five
// characters are kept and six give "". Only a C string is passed on, so text after an embedded
// null is lost.
inline void writeText(BinaryWriter& w, const std::string& s, uint32_t maxLen)
{
    w.writeString(s.size() <= maxLen ? s.c_str() : "", maxLen);
}

inline void writeLevel(BinaryWriter& w, const level_info& li, uint32_t v)
{
    w.writeU32(li.luid);
    w.writeBool(li.unlocked);
    if (v < 12)
        w.writeBool(true); // the old extra flag
    // Times are interleaved by k, not written mode by mode. From version 31 the order is [0][0],
    // [1][0], [2][0], [0][1] and so on, 15 words; versions 22 to 30 write 10 and older ones 5.
    for (int k = 0; k < 5; ++k)
    {
        w.writeU32(li.best_time[0][k]);
        if (v >= 22)
            w.writeU32(li.best_time[1][k]);
        if (v >= 31)
            w.writeU32(li.best_time[2][k]);
    }
    for (int goal = 0; goal < 3; ++goal)
    {
        w.writeBool(li.goal_unlocked[0][goal]);
        if (v >= 27)
            w.writeBool(li.goal_unlocked[1][goal]);
        if (v >= 31)
            w.writeBool(li.goal_unlocked[2][goal]);
    }
    for (int m = 0; m < 2; ++m)
    {
        // The first row exists from version 10 and the second from 22, so version 15 writes one
        // count with its times and version 9 neither.
        if (v < (m == 0 ? 10u : 22u))
            continue;
        // checkpoint_count may claim more than the 50 a row holds: all are written.
        w.writeU32(li.checkpoint_count[m]);
        // Past the 50 stored times a made-up value stands in, so index 50 writes 90050 and the
        // array is not read beyond its end. A zero or negative count writes no times after it.
        for (int32_t i = 0; i < li.checkpoint_count[m]; ++i)
            w.writeU32(i < 50 ? li.checkpoint_times[m][i] : 90000 + i);
    }
    if (v >= 19)
        w.writeBool(li.played);
}

inline void writePayload(BinaryWriter& w, const FileContents& f, uint32_t v)
{
    // Signed fields go through writeU32 as well, so -1 is stored as 4294967295.
    w.writeU32(f.stars_unlocked);
    w.writeU32(f.stars_bank);
    w.writeBool(f.slider_on);
    w.writeBool(f.debug_on);
    w.writeBool(f.debug_box2d_on);
    if (v >= 2)
    {
        w.writeBool(f.right_handed);
        w.writeBool(f.ghost_on);
        w.writeFloat(f.sfx_volume);
        w.writeFloat(f.music_volume);
        w.writeFloat(f.controls_position);
    }
    if (v >= 24)
        w.writeFloat(f.crowd_volume);
    if (v >= 3)
    {
        for (int32_t t : f.totals)
            w.writeU32(t);
        w.writeU32(f.distance_hundreds);
    }
    if (v >= 26)
    {
        w.writeU32(f.front_wheelie);
        w.writeU32(f.back_wheelie);
    }
    if (v >= 4)
        w.writeU32(f.finished);
    if (v >= 5)
        w.writeBool(f.shadows);
    // The same shadows value is written a second time from version 36, which moves all later
    // fields along by one bool.
    if (v >= 36)
        w.writeBool(f.shadows);
    if (v >= 6)
        w.writeBool(f.le_snap_on);
    if (v >= 17)
        w.writeU32(f.player_character);
    if (v >= 28)
        w.writeU32(f.reserved_word);
    if (v >= 29)
        w.writeU32(f.checkpoint_mode);
    // Checks follow position in the file, not age: this version 18 field sits after fields added
    // in 28 and 29.
    if (v >= 18)
        w.writeU32(f.pumpkins);

    // A negative override means the real size is used, while 0 is a genuine claim of no records
    // even if some follow. The 64-bit type leaves room for both -1 and the full unsigned range.
    w.writeU32(
        static_cast<uint32_t>(f.slotCountOverride >= 0 ? f.slotCountOverride : int64_t(f.slots.size())));
    for (const save_slot_info& s : f.slots)
    {
        w.writeBool(s.used);
        w.writeU32(s.save_file_id);
        writeText(w, s.level_uid, 10);
        w.writeBool(s.approved);
        writeText(w, s.level_name, 25);
        w.writeFloat(s.time_spent_editing);
        w.writeU32(s.creator_best_time);
    }
    w.writeU32(
        static_cast<uint32_t>(f.levelCountOverride >= 0 ? f.levelCountOverride : int64_t(f.levels.size())));
    for (const level_info& li : f.levels)
        writeLevel(w, li, v);
    w.writeU32(static_cast<uint32_t>(f.downloadedCountOverride >= 0 ? f.downloadedCountOverride
                                                                    : int64_t(f.downloaded.size())));
    for (const Downloaded& d : f.downloaded)
    {
        w.writeU32(d.id);
        writeText(w, d.ids, 10);
        writeText(w, d.name, 25);
        w.writeU32(d.difficulty);
        w.writeU32(d.date);
    }
    if (v >= 7)
    {
        // Versions 7 to 24 hold three achievements, later ones five.
        for (int i = 0; i < (v >= 25 ? 5 : 3); ++i)
        {
            writeText(w, f.achievements[i].identifier, 60);
            w.writeFloat(f.achievements[i].percent);
            w.writeBool(f.achievements[i].unlocked);
            w.writeBool(f.achievements[i].submitted);
        }
    }
    // Two blank records with no counterpart in FileContents; they keep the later fields in
    // position.
    if (v >= 28)
        for (int i = 0; i < 2; ++i)
        {
            w.writeString("", 60);
            w.writeBool(false);
        }
    // The entry count grows with the version: five in 32, six in 33, seven from 34.
    if (v >= 32)
        for (int i = 0; i < (v == 32 ? 5 : v == 33 ? 6 : 7); ++i)
        {
            w.writeU32(f.golden[i].luid);
            w.writeBool(f.golden[i].unlocked);
        }
    if (v >= 8)
        w.writeU32(f.posted[0]);
    if (v >= 23)
        w.writeU32(f.posted[1]);
    if (v >= 30)
        w.writeU32(f.posted[2]);
    if (v >= 9)
        w.writeBool(f.first_time_run);
    if (v >= 11)
        w.writeBool(f.debug_enviro_on);
    if (v >= 20)
        for (float t : f.tuning)
            w.writeFloat(t);
    if (v >= 21)
    {
        w.writeFloat(f.accelero_sensitivity);
        w.writeU32(f.accelerometer_on);
    }
    if (v >= 35)
        for (uint16_t k : f.keys)
            w.writeU16(k);
    if (v >= 37)
        writeText(w, f.featured, 5);
}

// The whole file of a version, framed as the game frames it.
inline bool writeFile(const std::string& path, const FileContents& f, uint32_t version, uint32_t seed = 4242)
{
    BinaryWriter w;
    // The same version goes to the frame and the payload so that the two agree. The payload must
    // be written between the begin and end calls, and saving comes last.
    beginSaveFile(w, version, seed);
    writePayload(w, f, version);
    endSaveFile(w);
    return w.saveToFile(path.c_str());
}

} // namespace prefs_test
