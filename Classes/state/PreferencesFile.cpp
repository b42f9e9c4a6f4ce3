/*
 * Turns the game state into the payload of the preferences file and back. The payload carries no
 * field names or tags, so the order of the calls is the format: writeUserPrefsPayload emits one
 * fixed sequence, and PayloadReader walks the same sequence, using the file's version to decide
 * which fields are present. A field added, dropped or moved on one side alone shifts everything
 * after it. Values go straight into GameData as they are read, so a read that stops early leaves
 * it partly filled. Counts are clamped on writing, and on reading they are limited by the table
 * sizes and the end of the payload.
 */
#include "state/PreferencesFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "state/BinaryStream.h"
#include "state/FixedString.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "state/SaveFileFormat.h"
#include "xt/base/Log.h"

namespace
{

// Both record counts are part of the layout, shared by writer and reader; changing one needs a new
// version, or existing files would be read out of step.
constexpr int32_t kFileAchievements = 5;
constexpr int32_t kReservedRecords = 2;
constexpr uint32_t kIdentifierLength = 60;
constexpr uint32_t kCodeLength = 10;
constexpr uint32_t kNameLength = 25;
constexpr uint32_t kFeaturedCodeLength = 5;

// Texts pass through a FixedString first: one too long for its field is
// written empty.
template <uint32_t N> void writeText(BinaryWriter& w, const std::string& text)
{
    FixedString<N> fixed(text.c_str());
    w.writeString(fixed.c_str(), N);
}

void writeI32(BinaryWriter& w, int32_t v)
{
    w.writeU32(static_cast<uint32_t>(v));
}

// Stored in hundreds, rounded up; a negative distance stores 0.
uint32_t distanceInHundreds(int32_t distance)
{
    // Rounding up means a distance can grow once by a save and load: 250 is stored as 3 and comes
    // back as 300, which then stays 300. The test below also covers negative input, whose
    // conversion to unsigned would be undefined.
    float hundreds = std::ceil(static_cast<float>(distance) / 100.0f);
    return hundreds > 0.0f ? static_cast<uint32_t>(hundreds) : 0u;
}

// Seconds since 1970, truncated toward zero and clamped to 0 ... 0xFFFFFFFF.
uint32_t dateSeconds(const sys::PlistValue* date)
{
    double s = date ? std::trunc(date->asDate()) : 0.0;
    // Written as a negated comparison so that NaN also gives 0; converting NaN to an integer is
    // undefined.
    if (!(s > 0.0))
        return 0;
    return s >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(s);
}

std::string textOf(const sys::PlistValue& entry, const char* key)
{
    const sys::PlistValue* v = entry.find(key);
    return v ? std::string(v->asString()) : std::string();
}

uint32_t integerOf(const sys::PlistValue& entry, const char* key)
{
    const sys::PlistValue* v = entry.find(key);
    // Only the low 32 bits are kept. A negative value survives, because the reader takes the id
    // and the difficulty back as signed: -1 goes out as 0xFFFFFFFF and returns as -1. A missing
    // key gives 0.
    return v ? static_cast<uint32_t>(v->asInteger()) : 0u;
}

void writeLevelRecord(BinaryWriter& w, const level_info& li)
{
    writeI32(w, li.luid);
    w.writeBool(li.unlocked);
    // The file holds the best times rank by rank, each rank for every mode.
    int32_t bestTimes[kBestTimeCount * kCheckpointModeCount];
    // Memory holds mode by rank and the file rank by mode, so the table is turned round here and
    // turned back in readLevelRecord. With three modes, rank 1 of mode 2 goes to 1 * 3 + 2 = 5.
    for (int32_t k = 0; k < kBestTimeCount; ++k)
        for (int32_t m = 0; m < kCheckpointModeCount; ++m)
            bestTimes[k * kCheckpointModeCount + m] = li.best_time[m][k];
    w.writeI32s(bestTimes, kBestTimeCount * kCheckpointModeCount);
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
        for (int32_t m = 0; m < kCheckpointModeCount; ++m)
            w.writeBool(li.goal_unlocked[m][goal]);
    for (int32_t m = 0; m < kSplitTimeModes; ++m)
    {
        // The count written has to match the times that follow, so a negative count becomes 0 and
        // a large one stops at the row's size.
        int32_t n = li.checkpoint_count[m] < 0 ? 0 : std::min(li.checkpoint_count[m], kSplitTimeCount);
        writeI32(w, n);
        w.writeI32s(li.checkpoint_times[m], static_cast<uint32_t>(n));
    }
    w.writeBool(li.played);
}

} // namespace

// Writes the newest layout only; there is no version switch on this side. A new field needs a
// has() check in PayloadReader at the same place in the sequence, with a higher version number.
void writeUserPrefsPayload(const GameData& g, BinaryWriter& w)
{
    writeI32(w, g.stars_unlocked);
    writeI32(w, g.stars_bank);
    w.writeBool(g.slider_on);
    w.writeBool(g.debug_on);
    w.writeBool(g.debug_box2d_on);
    w.writeBool(g.right_handed);
    w.writeBool(g.ghost_on);
    w.writeFloat(g.sfx_volume);
    w.writeFloat(g.music_volume);
    w.writeFloat(g.controls_position);
    w.writeFloat(g.crowd_volume);
    for (int32_t v :
         {g.total_coins_collected, g.total_time_spent, g.total_backflips, g.total_frontflips,
          g.total_times_crashed, g.total_times_exploded, g.total_games_played, g.total_time_in_air})
        writeI32(w, v);
    w.writeU32(distanceInHundreds(g.total_distance_driven));
    writeI32(w, g.total_front_wheelie_time);
    writeI32(w, g.total_back_wheelie_time);
    writeI32(w, g.total_times_finished);
    // The flag goes out twice because the reader consumes two bools here, one from version 5 on
    // and one from version 36 on.
    w.writeBool(g.shadows_on);
    w.writeBool(g.shadows_on);
    w.writeBool(g.le_snap_on);
    writeI32(w, g.player_character);
    // Holds the place of the word that readRiderAndCheckpointMode skips between the character and
    // the mode.
    w.writeU32(0); // reserved word
    writeI32(w, g.player_checkpoints);
    writeI32(w, g.total_pumpkins_collected);

    // The clamped count serves both as the stored number and as the loop limit, so the array is
    // not overrun and the reader finds exactly as many records as announced. The levels and
    // downloaded levels below follow the same rule.
    const int32_t slots = std::clamp(g.save_slots_count, 0, kSaveSlotCapacity);
    writeI32(w, slots);
    for (int32_t i = 0; i < slots; ++i)
    {
        const save_slot_info& s = g.save_slots[i];
        w.writeBool(s.used);
        writeI32(w, s.save_file_id);
        writeText<kCodeLength>(w, s.level_uid);
        w.writeBool(s.approved);
        writeText<kNameLength>(w, s.level_name);
        w.writeFloat(s.time_spent_editing);
        writeI32(w, s.creator_best_time);
    }

    const int32_t levels = std::clamp(g.levels_count, 0, ProgressTables::kLevelCapacity);
    writeI32(w, levels);
    for (int32_t i = 0; i < levels; ++i)
        writeLevelRecord(w, g.levels[i]);

    const int32_t downloaded = std::clamp(g.downloaded_levels_count, 0, kDownloadedLevelCapacity);
    writeI32(w, downloaded);
    for (int32_t i = 0; i < downloaded; ++i)
    {
        const sys::PlistValue& e = g.downloaded_levels[i];
        w.writeU32(integerOf(e, "id"));
        writeText<kCodeLength>(w, textOf(e, "ids"));
        writeText<kNameLength>(w, textOf(e, "name"));
        w.writeU32(integerOf(e, "difficulty"));
        w.writeU32(dateSeconds(e.find("date_downloaded")));
    }

    for (int32_t i = 0; i < kFileAchievements; ++i)
    {
        const achievement& a = g.achievements[i];
        writeText<kIdentifierLength>(w, a.identifier);
        w.writeFloat(a.percent);
        w.writeBool(a.unlocked);
        w.writeBool(a.submitted);
    }
    // Empty records that keep the layout; the reader consumes and discards them from version 28
    // on.
    for (int32_t i = 0; i < kReservedRecords; ++i)
    {
        w.writeString("", kIdentifierLength);
        w.writeBool(false);
    }
    for (const goldenkostrel& k : g.goldenkostrels)
    {
        writeI32(w, k.luid);
        w.writeBool(k.unlocked);
    }

    writeI32(w, g.total_somecheckpoints_score_posted);
    writeI32(w, g.total_extracheckpoints_score_posted);
    writeI32(w, g.total_nocheckpoints_score_posted);
    w.writeBool(g.first_time_run);
    w.writeBool(g.debug_enviro_on);
    // The reader skips exactly nine floats here, so this list must stay nine long.
    for (float v : {g.phv_damping_ratio, g.phv_frequency, g.phv_motor_power, g.phv_max_speed,
                    g.phv_bike_weight, g.phv_weight, g.phv_friction, g.phv_lean_force, g.phv_brake_power})
        w.writeFloat(v);
    w.writeFloat(g.accelero_sensitivity);
    writeI32(w, g.accelerometer_on);
    for (uint16_t key :
         {g.key_accelerate, g.key_brake, g.key_lean_forward, g.key_lean_backward, g.key_restart})
        w.writeU16(key);
    writeText<kFeaturedCodeLength>(w, g.lastFeaturedLevelCode);
}

// Checks the whole length rather than stopping at a zero byte. An empty text is valid, so an empty
// achievement identifier does not fail a load.
bool isValidUtf8(const char* text, uint32_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t i = 0;
    while (i < length)
    {
        unsigned char c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte gives the number of following bytes and the first bits of the code point.
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms, and nothing
        // above 0xF4 can stay within U+10FFFF.
        uint32_t extra;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3, cp = c & 0x07;
        else
            return false;
        // The lead byte and its followers need extra + 1 bytes. Subtracting from length cannot
        // wrap, since i is below length here.
        if (length - i <= extra)
            return false;
        for (uint32_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: for C3 A9, 0x03 shifted by six and joined with
            // 0x29 gives 0xE9.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) ||
            cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

namespace
{

// Reads the payload of one file version; fields the version lacks take the
// values of an older file.
class PayloadReader
{
  public:
    // The payload ends before the trailer, so the trailer's bytes are not mistaken for the start
    // of another record.
    PayloadReader(GameData& g, BinaryReader& r, uint32_t version)
        : g(g), r(r), v(version), payloadEnd(r.data.size - kSaveFileTrailerSize)
    {
    }

    int32_t read(bool recovery);

  private:
    // The version gate for each optional field. When it is false the caller must read nothing at
    // all, because an older file has no bytes there.
    bool has(uint32_t from) const { return v >= from; }
    int32_t i32() { return static_cast<int32_t>(r.readU32()); }
    // A table's records stop where the payload ends, whatever the count says.
    bool morePayload() const { return r.position < payloadEnd; }

    // The bytes are consumed whether or not they are valid UTF-8, so the position stays right and
    // a damaged name just becomes empty. Only a caller that passes valid can tell a bad text from
    // an empty one.
    template <uint32_t N> std::string text(bool* valid = nullptr)
    {
        char buffer[N + 1];
        uint32_t n = r.readString(buffer, N);
        bool ok = isValidUtf8(buffer, n);
        if (valid)
            *valid = ok;
        return ok ? std::string(buffer, n) : std::string();
    }

    void readSettingsAndStatistics();
    void readRiderAndCheckpointMode();
    void readSaveSlots();
    void readLevels();
    void readLevelRecord(level_info& li);
    void readDownloadedLevels(bool recovery);
    bool readAchievements();
    void readGoldenKostrels();
    void readTail();

    GameData& g;
    BinaryReader& r;
    const uint32_t v;
    const int32_t payloadEnd;
};

// In each conditional the read happens only when the version holds the field; otherwise the
// default is set and the position does not move. The statements must stay in file order, which is
// why the pumpkin total comes after the rider, apart from the other totals.
void PayloadReader::readSettingsAndStatistics()
{
    g.stars_unlocked = i32();
    g.stars_bank = i32();
    g.slider_on = r.readBool();
    g.debug_on = r.readBool();
    g.debug_box2d_on = r.readBool();
    g.right_handed = has(2) ? r.readBool() : true;
    g.ghost_on = has(2) ? r.readBool() : false;
    g.sfx_volume = has(2) ? r.readFloat() : 0.5f;
    g.music_volume = has(2) ? r.readFloat() : 0.5f;
    g.controls_position = has(2) ? r.readFloat() : (g.iPad ? 0.5f : 0.0f);
    g.crowd_volume = has(24) ? r.readFloat() : 0.5f;
    for (int32_t* total :
         {&g.total_coins_collected, &g.total_time_spent, &g.total_backflips, &g.total_frontflips,
          &g.total_times_crashed, &g.total_times_exploded, &g.total_games_played, &g.total_time_in_air})
        *total = has(3) ? i32() : 0;
    // Stored in hundreds: a count past the int32 distance clamps instead of wrapping.
    g.total_distance_driven =
        has(3) ? static_cast<int32_t>(std::min<uint64_t>(uint64_t(r.readU32()) * 100u, INT32_MAX)) : 0;
    g.total_front_wheelie_time = has(26) ? i32() : 0;
    g.total_back_wheelie_time = has(26) ? i32() : 0;
    g.total_times_finished = has(4) ? i32() : 0;
    // The value is dropped, but the byte has to be consumed or every later field would be read one
    // place off.
    if (has(5))
        r.readBool(); // shadows flag, written only
    if (has(36))
        r.readBool(); // its second copy
    g.le_snap_on = has(6) ? r.readBool() : true;
    readRiderAndCheckpointMode();
    g.total_pumpkins_collected = has(18) ? i32() : 0;
}

void PayloadReader::readRiderAndCheckpointMode()
{
    // The file stores one mode, and both the player's and the leaderboard's selection start from
    // it.
    auto setModes = [this](int32_t mode)
    {
        g.player_checkpoints = mode;
        g.leaderboard_checkpoints = mode;
    };
    if (!has(17))
    {
        g.player_character = 0;
        setModes(1);
    }
    else if (!has(29))
    {
        // Versions 17 to 28 store no mode, so it follows from the character: 2 gives mode 1 and 1
        // gives mode 0. Any other character leaves the mode already in g, which the range check at
        // the end still covers.
        g.player_character = i32();
        if (g.player_character == 2)
            setModes(1);
        else if (g.player_character == 1)
            setModes(0);
        // Version 28 alone has this extra word, and the short-circuit keeps other versions from
        // consuming it. When it is 1, character 2 becomes 4 and character 1 becomes 3, with the
        // modes unchanged.
        if (v == 28 && r.readU32() == 1)
        {
            if (g.player_character == 2)
                g.player_character = 4, setModes(1);
            else if (g.player_character == 1)
                g.player_character = 3, setModes(0);
        }
    }
    else
    {
        g.player_character = i32();
        r.readU32(); // reserved word
        setModes(i32());
    }
    // Values the game cannot index with fall back to the defaults.
    if (g.player_character < 0 || g.player_character > 5)
        g.player_character = 0;
    if (g.player_checkpoints < 0 || g.player_checkpoints >= kCheckpointModeCount)
        setModes(1);
}

void PayloadReader::readSaveSlots()
{
    const uint32_t count = r.readU32();
    int32_t kept = 0;
    // morePayload is tested before each record, so a damaged count such as 0xFFFFFFFF ends with
    // the data instead of looping billions of times. It checks only where a record starts, not
    // that the whole record fits.
    for (uint32_t i = 0; i < count && morePayload(); ++i)
    {
        save_slot_info s;
        s.used = r.readBool();
        s.save_file_id = i32();
        s.level_uid = text<kCodeLength>();
        s.approved = r.readBool();
        s.level_name = text<kNameLength>();
        s.time_spent_editing = r.readFloat();
        s.creator_best_time = i32();
        // Slots past the capacity are still read in full, because the level records begin right
        // after the last one.
        if (kept < kSaveSlotCapacity)
            g.save_slots[kept++] = std::move(s);
    }
    g.save_slots_count = kept;
}

void PayloadReader::readLevelRecord(level_info& li)
{
    li.luid = i32();
    li.unlocked = r.readBool();
    // Files before version 12 carry one more bool here; it is consumed and ignored.
    if (!has(12))
        r.readBool();
    // Tells which modes this version stores best times for. A missing mode takes kNoTime without
    // consuming anything, so a version 22 file holds two times per rank and a version 31 file
    // three.
    const bool modeHeld[kCheckpointModeCount] = {true, has(22), has(31)};
    if (has(31))
    {
        int32_t bestTimes[kBestTimeCount * kCheckpointModeCount];
        r.readI32s(bestTimes, kBestTimeCount * kCheckpointModeCount);
        for (int32_t k = 0; k < kBestTimeCount; ++k)
            for (int32_t m = 0; m < kCheckpointModeCount; ++m)
                li.best_time[m][k] = bestTimes[k * kCheckpointModeCount + m];
    }
    else
    {
        for (int32_t k = 0; k < kBestTimeCount; ++k)
            for (int32_t m = 0; m < kCheckpointModeCount; ++m)
                li.best_time[m][k] = modeHeld[m] ? i32() : kNoTime;
    }
    // Goals gained their modes at other versions than the times did: a version 22 file has best
    // times for mode 1 but no goals for it.
    const bool goalHeld[kCheckpointModeCount] = {true, has(27), has(31)};
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
        for (int32_t m = 0; m < kCheckpointModeCount; ++m)
            li.goal_unlocked[m][goal] = goalHeld[m] ? r.readBool() : false;
    const bool splitsHeld[kSplitTimeModes] = {has(10), has(22)};
    for (int32_t m = 0; m < kSplitTimeModes; ++m)
    {
        // Set before the version check so that a mode without stored splits ends up with none.
        li.checkpoint_count[m] = 0;
        if (!splitsHeld[m])
            continue;
        const uint32_t n = r.readU32();
        // A time is read while it starts inside the payload; those past the
        // row's 50 are read and dropped.
        const int64_t room = std::max<int64_t>(0, (int64_t(payloadEnd) - r.position + 3) / 4);
        // The count is limited first by the bytes left, then by the row. A count of 60 with 1000
        // bytes left gives room 250, stored 60 and kept 50, and the last 10 are read only to move
        // past them.
        const uint32_t stored = static_cast<uint32_t>(std::min<int64_t>(n, room));
        const uint32_t kept = std::min<uint32_t>(stored, kSplitTimeCount);
        r.readI32s(li.checkpoint_times[m], kept);
        li.checkpoint_count[m] = static_cast<int32_t>(kept);
        for (uint32_t i = kept; i < stored; ++i)
            r.readU32();
    }
    // Before version 19 there was no such flag, so an unlocked level counts as played once it has
    // a first-rank time in at least one mode.
    if (has(19))
        li.played = r.readBool();
    else
        li.played = li.unlocked && (li.best_time[0][0] != kNoTime || li.best_time[1][0] != kNoTime ||
                                    li.best_time[2][0] != kNoTime);
}

void PayloadReader::readLevels()
{
    const uint32_t count = r.readU32();
    int32_t kept = 0;
    level_info beyond; // records past the table's capacity are read and dropped
    for (uint32_t i = 0; i < count && morePayload(); ++i)
    {
        // Every entry starts fresh, whatever an earlier start left in it, so a
        // read of the backup gives what a normal start gives: the goals come
        // from initLevelGoals afterwards, for built-in levels only.
        level_info& entry = kept < ProgressTables::kLevelCapacity ? g.levels[kept++] : beyond;
        entry = level_info{};
        readLevelRecord(entry);
    }
    g.levels_count = kept;
}

void PayloadReader::readDownloadedLevels(bool recovery)
{
    // Summed in 64 bits, so the extra record cannot wrap a count of 0xFFFFFFFF to 0. initUserPrefs
    // asks for recovery on the backup when the main file ended in kUserPrefsBadText.
    const uint64_t count = static_cast<uint64_t>(r.readU32()) + (recovery ? 1 : 0);
    for (uint64_t i = 0; i < count && morePayload(); ++i)
    {
        DownloadedLevelEntry e = DownloadedLevelEntry::dictionary();
        e.set("id", sys::PlistValue::integer(i32()));
        e.set("ids", sys::PlistValue::string(text<kCodeLength>()));
        e.set("name", sys::PlistValue::string(text<kNameLength>()));
        e.set("difficulty", sys::PlistValue::integer(i32()));
        // Read as unsigned, unlike the id and the difficulty, so dates past the signed 32-bit
        // limit in 2038 stay positive.
        e.set("date_downloaded", sys::PlistValue::date(static_cast<double>(r.readU32())));
        g.addLevelToDownloadedList(e); // a full list refuses the rest
    }
}

bool PayloadReader::readAchievements()
{
    if (!has(7))
        return true;
    // Resets the records first, so that those an older file lacks keep their starting values;
    // files before version 25 hold three instead of five.
    g.initAchievements();
    const int32_t count = has(25) ? kFileAchievements : 3;
    for (int32_t i = 0; i < count; ++i)
    {
        bool valid = false;
        std::string identifier = text<kIdentifierLength>(&valid);
        // Stops at once: the percent and flags of this record stay unread, and the records set
        // before it remain in g.
        if (!valid)
            return false;
        float percent = r.readFloat();
        bool unlocked = r.readBool();
        bool submitted = r.readBool();
        g.setAchievement(identifier, unlocked, submitted, percent);
    }
    return true;
}

void PayloadReader::readGoldenKostrels()
{
    if (!has(32))
        return;
    // Versions 32 and 33 hold five and six records, and later ones the full table. If the table's
    // size changes, the old size has to be pinned here to its versions, or the tail would be read
    // from the wrong place.
    const int32_t count = v == 32 ? 5 : (v == 33 ? 6 : ProgressTables::kGoldenKostrelCount);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t luid = i32();
        bool unlocked = r.readBool();
        g.setGoldenKostrel(luid, unlocked);
    }
}

void PayloadReader::readTail()
{
    g.total_somecheckpoints_score_posted = has(8) ? i32() : 0;
    g.total_extracheckpoints_score_posted = has(23) ? i32() : 0;
    g.total_nocheckpoints_score_posted = has(30) ? i32() : 0;
    g.first_time_run = has(9) ? r.readBool() : false;
    g.debug_enviro_on = has(11) ? r.readBool() : false;
    if (has(20))
        for (int32_t i = 0; i < 9; ++i)
            r.readFloat(); // vehicle tuning, written only
    // Sensitivity, accelerometer and key settings have no fallback here: with an older file g
    // keeps the values it had before the read.
    if (has(21))
    {
        g.accelero_sensitivity = r.readFloat();
        g.accelerometer_on = i32();
    }
    if (has(35))
        for (uint16_t* key :
             {&g.key_accelerate, &g.key_brake, &g.key_lean_forward, &g.key_lean_backward, &g.key_restart})
            *key = r.readU16();
    if (has(37))
    {
        g.lastFeaturedLevelCode = text<kFeaturedCodeLength>();
        xt::logPrintf("lastFeaturedLevelCode %s\n", g.lastFeaturedLevelCode.c_str());
    }
    else
    {
        g.lastFeaturedLevelCode.clear();
    }
}

// The calls follow the file from start to end and cannot be reordered. A bad achievement text
// returns before the golden records and the tail, so those keep their earlier values;
// initUserPrefs resets the progress before it tries the backup.
int32_t PayloadReader::read(bool recovery)
{
    readSettingsAndStatistics();
    readSaveSlots();
    readLevels();
    readDownloadedLevels(recovery);
    if (!readAchievements())
        return kUserPrefsBadText;
    if (has(28))
        for (int32_t i = 0; i < kReservedRecords; ++i)
        {
            text<kIdentifierLength>();
            r.readBool();
        }
    readGoldenKostrels();
    readTail();
    return kUserPrefsRead;
}

} // namespace

// The reader must already stand at the first payload byte, where loadUserPrefs leaves it after
// openSaveFile succeeds.
int32_t readUserPrefsPayload(GameData& g, BinaryReader& r, uint32_t version, bool recovery)
{
    return PayloadReader(g, r, version).read(recovery);
}
