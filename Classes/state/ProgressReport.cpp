/*
 * Builds a comma-separated text table in memory, one row for each level record, and follows it
 * with the totals kept in the game data. Each row gets its level name by testing the id against
 * the built-in range, then the save slots, then the downloaded list. The header text and the row
 * builder must keep the same column order, since nothing else ties them together. Saving builds
 * the whole text first and then hands it to the atomic file writer in one piece.
 */
#include "state/ProgressReport.h"

#include <cmath>
#include <cstdio>

#include "state/GameData.h"
#include "sys/AtomicFile.h"

namespace
{

const char* yesNo(bool flag)
{
    return flag ? "YES" : "no";
}

// The result is cut at 127 characters, so pass only short numeric text through here; level names
// are joined as std::string instead.
std::string formatted(const char* fmt, auto... args)
{
    char text[128];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

// An id is 100 * difficulty + number, with numbers counted from 1: 203 is difficulty 2, number 3,
// while 200 gives number 0 and is refused. Ids below 1 must be turned away first, or a negative
// difficulty could index the counts table.
bool isBuiltinId(int32_t luid)
{
    if (luid < 1)
        return false;
    const int32_t difficulty = luid / 100;
    const int32_t number = luid - 100 * difficulty;
    return difficulty < kDifficultyCount && number >= 1 && number <= builtinLevelCounts[difficulty];
}

std::string levelTitle(const GameData& g, int32_t luid, BuiltinTitleLookup titles)
{
    if (isBuiltinId(luid))
    {
        // The lookup counts slots from 0, so id 203 asks for difficulty 2, slot 2. A null lookup
        // or title becomes empty text because a std::string can't be built from null.
        const char* title = titles ? titles(luid / 100, luid % 100 - 1) : nullptr;
        return title ? title : "";
    }
    // Save slot ids start at 401, so save_file_id 2 answers to 403. Unused slots are passed over.
    for (int32_t i = 0; i < g.save_slots_count && i < kSaveSlotCapacity; ++i)
        if (g.save_slots[i].used && g.save_slots[i].save_file_id + 401 == luid)
            return g.save_slots[i].level_name;
    for (int32_t i = 0; i < g.downloaded_levels_count && i < kDownloadedLevelCapacity; ++i)
    {
        const sys::PlistValue& entry = g.downloaded_levels[i];
        const sys::PlistValue* id = entry.find("id");
        const sys::PlistValue* name = entry.find("name");
        if (id && name && id->asInteger() == luid)
            return std::string(name->asString());
    }
    return {};
}

std::string bestTimes(const level_info& r)
{
    std::string text;
    for (int32_t mode = 0; mode < kCheckpointModeCount; ++mode)
    {
        if (mode > 0)
            text += "/";
        // Index 0 holds the fastest time, because addBestTime keeps each mode's list in ascending
        // order.
        const int32_t t = r.best_time[mode][0];
        text += t == kNoTime ? std::string("na") : GameData::intToTime(float(t));
    }
    return text;
}

std::string goalText(int32_t type, float value)
{
    switch (type)
    {
    case kGoalTime:
        return "beat time " + GameData::intToTime(value);
    case kGoalAllCoins:
        return "all coins";
    case kGoalBackflips:
        return formatted("%dx backflips", int32_t(value));
    case kGoalFrontflips:
        return formatted("%dx frontflips", int32_t(value));
    case kGoalNoCrash:
        return "no crash";
    case kGoalFinish:
        return "finish";
    case kGoalAllPumpkins:
        return "all pumpkins";
    default:
        return {};
    }
}

std::string levelLine(const GameData& g, const level_info& r, BuiltinTitleLookup titles)
{
    std::string line = formatted("%d, ", r.luid) + levelTitle(g, r.luid, titles) + ", " + yesNo(r.unlocked) +
                       ", " + bestTimes(r) + ", ";
    // A mode outside the three has no goals to show.
    const int32_t mode = g.player_checkpoints;
    const bool known = mode >= 0 && mode < kCheckpointModeCount;
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        line += known ? goalText(r.goal_type[mode][goal], r.goal_value[mode][goal]) : std::string();
        // These flags run through first index 1, 0, 2, whereas the best times run from 0 upwards,
        // so positions in the two slash groups don't correspond.
        line += std::string(", ") + yesNo(r.goal_unlocked[1][goal]) + "/" + yesNo(r.goal_unlocked[0][goal]) +
                "/" + yesNo(r.goal_unlocked[2][goal]) + ", ";
    }
    return line + "\n";
}

} // namespace

std::string progressReportText(const GameData& g, BuiltinTitleLookup titles)
{
    std::string text =
        "level id, level name, level unlocked, best time, goal type, unlocked, goal type, unlocked, goal "
        "type, unlocked,\n";
    for (int32_t i = 0; i < g.levels_count && i < ProgressTables::kLevelCapacity; ++i)
        text += levelLine(g, g.levels[i], titles);
    text += formatted("Stars collected: %d/%d \nStars bank: %d \n", g.stars_unlocked, g.stars_total,
                      g.stars_bank);
    text += "Time spent in game: " + GameData::secsToTime(float(g.total_time_spent)) + "\n";
    text += formatted("Total coins collected: %d\n", g.total_coins_collected);
    text += formatted("Total pumpkins collected: %d\n", g.total_pumpkins_collected);
    text += formatted("Total backflips: %d\n", g.total_backflips);
    text += formatted("Total frontflips: %d\n", g.total_frontflips);
    text += formatted("Total times crashed: %d\n", g.total_times_crashed);
    text += formatted("Total times exploded: %d\n", g.total_times_exploded);
    text += formatted("Total times finished: %d\n", g.total_times_finished);
    text += formatted("Total times re/started level: %d\n", g.total_games_played);
    // A stored distance of 1000000 comes out as 13.00 km.
    const float km = float(g.total_distance_driven) * 1.3f / 100.0f / 1000.0f;
    text += formatted("Total distance driven: %.2f km\n", double(km));
    // Air time is held in thirtieths of a second; a total of 100 is floored to 3 seconds.
    const float airSeconds = std::floor(float(g.total_time_in_air) / 30.0f);
    text += "Total \"air time\": " + GameData::secsToTime(airSeconds) + "\n";
    return text;
}

bool saveProgressInfo(const GameData& g, const std::string& path, BuiltinTitleLookup titles)
{
    const std::string text = progressReportText(g, titles);
    return sys::writeFileAtomically(path, text.data(), text.size());
}
