// The records of the level being raced, and the one place that asks whether
// the raced level is the one its id names here: only then may the race see
// that id's records (a race that keeps none reads each of them as a level that
// has none and every write is dropped) or show that built-in level's tutorial.

#include "state/GameData.h"
#include "state/LeaderboardPosting.h"
#include "state/LevelProgress.h"

namespace
{

// A built-in or editor level is the level its id names, and so is a
// downloaded one numbered past them; a downloaded level of a built-in or
// editor id is someone else's track under that number.
bool racedLevelOwnsItsId(const GameData& g)
{
    return g.online_level == 0 || g.actual_luid >= kFirstDownloadedLevelId;
}

} // namespace

bool raceKeepsNoRecords(const GameData& g)
{
    return !racedLevelOwnsItsId(g);
}

StartHint racedLevelStartHint(const GameData& g)
{
    const int32_t luid = g.actual_luid;
    if (!racedLevelOwnsItsId(g) || !((luid >= 1 && luid <= 3) || luid == 29))
        return StartHint::None;
    return luid <= 3 ? StartHint::OverStillControls : StartHint::Shown;
}

level_info GameData::getActualLevelInfo()
{
    const int32_t i = raceKeepsNoRecords(*this) ? -1 : findLastOrAppend(actual_luid);
    return i >= 0 ? levels[i] : freshLevelInfo(actual_luid);
}

level_info GameData::peekActualLevelInfo() const
{
    return raceKeepsNoRecords(*this) ? freshLevelInfo(actual_luid) : getLevelInfo(actual_luid);
}

void GameData::setActualLevelInfo(level_info info)
{
    if (!raceKeepsNoRecords(*this))
        setLevelInfo(actual_luid, info);
}

void GameData::addBestTime(int32_t time)
{
    const int32_t mode = player_checkpoints;
    if (actual_luid < 0 || mode < 0 || mode >= kCheckpointModeCount || raceKeepsNoRecords(*this))
        return;
    const int32_t i = findLastOrAppend(actual_luid);
    if (i < 0)
        return;
    int32_t* times = levels[i].best_time[mode];
    int32_t p = 0;
    while (p < kBestTimeCount && times[p] <= time)
        ++p;
    if (p == kBestTimeCount)
        return;
    for (int32_t k = kBestTimeCount - 1; k > p; --k)
        times[k] = times[k - 1];
    times[p] = time;
}

bool GameData::isActualGoldenKostrelUnlocked() const
{
    return !raceKeepsNoRecords(*this) && isGoldenKostrelUnlocked(actual_luid);
}

void GameData::unlockActualGoldenKostrel()
{
    if (!raceKeepsNoRecords(*this))
        setGoldenKostrel(actual_luid, true);
}

bool GameData::actualLevelKeepsCheckpointsInModeTwo() const
{
    if (raceKeepsNoRecords(*this))
        return false;
    for (int32_t luid : checkpointKeepingLevels)
        if (luid == actual_luid)
            return true;
    return false;
}

bool GameData::loadActualGhost()
{
    if (raceKeepsNoRecords(*this))
        return false;
    loadReplay(actual_luid, true);
    return true;
}

void GameData::keepRunAsGhost(int32_t time)
{
    if (raceKeepsNoRecords(*this))
        return;
    saveReplay(actual_luid);
    save_ghost_replay = true;
    resetReplay();
    save_ghost_replay = false;
    ghost_replay_time = time;
}

void GameData::postRaceScores()
{
    if (raceKeepsNoRecords(*this))
        return;
    postOverallScore(*this);
    if (actual_luid >= 1 && actual_luid <= 399)
        postLevelTime(*this, actual_luid);
    syncAchievements(*this);
}
