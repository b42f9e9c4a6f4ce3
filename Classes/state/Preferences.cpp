#include "state/Preferences.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "state/BinaryStream.h"
#include "state/GameData.h"
#include "state/PreferencesFile.h"
#include "state/SaveFailures.h"
#include "state/SaveFileFormat.h"
#include "sys/Alert.h"
#include "sys/DataFolders.h"
#include "sys/KeepAside.h"
#include "sys/SignedStore.h"
#include "xt/base/Log.h"

namespace fs = std::filesystem;

namespace
{

// The first four levels of the Easy menu order, open from the first start.
constexpr int32_t kFirstLevels[] = {1, 2, 3, 29};

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// Brings the backup up to the main file when it does not hold the same bytes
// (missing, or left behind by crashes in a row), through the writer's save
// (temporary file, flushed, renamed), so a crash never leaves half a backup.
void refreshBackup(const std::string& mainPath, const std::string& backupPath)
{
    BinaryReader main(mainPath.c_str());
    if (!main.ok)
        return;
    BinaryReader backup(backupPath.c_str());
    if (backup.ok && backup.data.size == main.data.size &&
        std::memcmp(backup.data.bytes, main.data.bytes, static_cast<size_t>(main.data.size)) == 0)
        return;
    BinaryWriter copy;
    copy.data.append(main.data.bytes, main.data.size);
    copy.saveToFile(backupPath.c_str());
}

// Moves a file that cannot be read out of the way. True when nothing is left
// at path; otherwise error holds why.
bool keepAside(const std::string& path, int& error)
{
    if (!fileExists(path))
        return true;
    const std::string aside = sys::keepUnreadableAside(path, error);
    if (aside.empty())
    {
        xt::logPrintf("[ERROR] Could not keep the unreadable file %s aside: %s\n", path.c_str(),
                      std::strerror(error));
        return false;
    }
    xt::logPrintf("[INFO] Unreadable preferences kept as %s\n", aside.c_str());
    return true;
}

// After the player has seen the alert: both damaged files go aside and the
// fresh progress is saved. When one cannot be moved, saves keep waiting for
// the rest of the run rather than write over it, and the player hears that
// progress is not saved, as from any failed save.
void keepDamagedProgressAside(GameData& g)
{
    int error = 0;
    for (const std::string& path : {userPrefsPath(), userPrefsBackupPath()})
        if (!keepAside(path, error))
        {
            xt::logPrintf("[ERROR] The unreadable progress stays in %s; nothing is saved over it.\n",
                          g.unreadable_progress_folder.c_str());
            reportFailedSave(g, path, error);
            return;
        }
    g.unreadable_progress_folder.clear();
    saveUserPrefs(g);
}

void clearStatistics(GameData& g)
{
    for (int32_t* total :
         {&g.total_coins_collected, &g.total_pumpkins_collected, &g.total_time_spent, &g.total_backflips,
          &g.total_frontflips, &g.total_times_crashed, &g.total_times_exploded, &g.total_games_played,
          &g.total_time_in_air, &g.total_distance_driven, &g.total_times_finished,
          &g.total_front_wheelie_time, &g.total_back_wheelie_time})
        *total = 0;
}

// The progress of a first start, in memory. The player's own reset also
// deletes the replay files, resets the achievements on the leaderboard
// service and leaves the golden mascot records empty until the next start.
// After a failed read nothing outside memory is touched, and the golden
// mascots keep their level ids so that a backup read can still set them.
void clearProgress(GameData& g, bool playersReset)
{
    g.stars_unlocked = 0;
    g.stars_bank = 0;
    if (playersReset)
        g.resetLevelInfos();
    else
        g.levels_count = 0; // records past the count are dead: an append writes a fresh one
    for (int32_t luid : kFirstLevels)
    {
        g.unlockLevel(luid);
        level_info li = g.getLevelInfo(luid);
        ProgressTables::clearLevelResults(li);
        g.setLevelInfo(luid, li);
    }
    g.initLevelGoals();
    if (playersReset)
    {
        g.resetAchievements();
        g.resetGoldenKostrels();
    }
    else
    {
        g.clearAchievementRecords();
        g.initGoldenKostrels();
    }
    clearStatistics(g);
}

// The store's secret lives in the settings folder; without one the game runs
// without the store (a suspended race is then not kept).
void giveSignedStoreItsSecret(GameData& g)
{
    sys::SignedStore& store = sys::SignedStore::standard();
    const std::string settings = sys::dataFolders().settings;
    if (!store.hasSecret() && !settings.empty())
    {
        std::string secret = sys::SignedStore::loadOrCreateSecret(settings + kSignedStoreSecretFileName);
        if (!secret.empty())
            store.setSecret(secret);
    }
    g.prefs = store.hasSecret() ? &store : nullptr;
}

// Empty without a documents folder: a bare name would land in whatever folder
// the game was started from.
std::string inDocuments(const char* name)
{
    const std::string folder = sys::dataFolders().documents;
    return folder.empty() ? std::string() : folder + name;
}

} // namespace

std::string userPrefsPath()
{
    return inDocuments(kUserPrefsFileName);
}

std::string userPrefsBackupPath()
{
    return inDocuments(kUserPrefsBackupFileName);
}

void init_user_prefs(GameData& g)
{
    g.setStoredSettingDefaults();
    g.stars_unlocked = 0;
    g.stars_bank = 0;
    g.shutting_down = false;
    g.save_slots_count = 0;
    g.levels_count = 0;
    g.downloaded_levels_count = 0;
    clearStatistics(g);
    g.total_somecheckpoints_score_posted = 0;
    g.total_extracheckpoints_score_posted = 0;
    g.total_nocheckpoints_score_posted = 0;
}

void saveUserPrefs(GameData& g)
{
    const std::string folder = sys::dataFolders().documents;
    if (folder.empty())
        return;
    if (!g.unreadable_progress_folder.empty())
    {
        xt::logPrintf("[INFO] Not saved: the unreadable progress is still in place.\n");
        return;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);

    // A save is about as large as the last one: room for it at once instead
    // of growing from one byte (main thread only, as every save is).
    static int32_t lastSize = 0;
    BinaryWriter w;
    w.data.reserve(lastSize + lastSize / 8);
    beginSaveFile(w);
    writeUserPrefsPayload(g, w);
    endSaveFile(w);
    lastSize = w.data.size;
    // The backup only follows a main file that was written whole.
    const std::string mainPath = userPrefsPath();
    if (!w.saveToFile(mainPath.c_str()))
    {
        // A folder that could not be made says why better than the file.
        reportFailedSave(g, mainPath, ec ? ec.value() : errno);
        return;
    }
    const std::string backupPath = userPrefsBackupPath();
    if (!w.saveToFile(backupPath.c_str()))
        reportFailedSave(g, backupPath, errno);
}

int32_t loadUserPrefs(GameData& g, const std::string& path, bool recovery)
{
    xt::logPrintf("[INFO] Loading user prefs.\n");
    int32_t result = kUserPrefsMissing;
    if (fileExists(path))
    {
        BinaryReader r(path.c_str());
        uint32_t version = 0;
        result = openSaveFile(r, version);
        if (result == kSaveFileOk)
            return readUserPrefsPayload(g, r, version, recovery);
    }
    clearProgress(g, false);
    init_user_prefs(g);
    return result;
}

void resetGameProgress(GameData& g)
{
    clearProgress(g, true);
    saveUserPrefs(g);
}

void initUserPrefs(GameData& g)
{
    giveSignedStoreItsSecret(g);

    g.levels_count = 0;
    g.initAchievements();
    g.initGoldenKostrels();

    const std::string mainPath = userPrefsPath();
    const std::string backupPath = userPrefsBackupPath();
    int32_t r = loadUserPrefs(g, mainPath, false);
    if (r != kUserPrefsRead)
    {
        clearProgress(g, false);
        init_user_prefs(g);
        int32_t b = loadUserPrefs(g, backupPath, r == kUserPrefsBadText);
        if (b != kUserPrefsRead)
        {
            // Neither file reads: start over in memory. Replays and the
            // service's achievements stay.
            clearProgress(g, false);
            const bool firstStart = !fileExists(mainPath) && !fileExists(backupPath);
            if (firstStart)
                saveUserPrefs(g); // both files, with the first levels open
            init_user_prefs(g);
            if (!firstStart)
            {
                // Progress was there and is lost: the files stay as they are
                // until the player has been told, and a player who has been
                // here before starts on the title screen, not the first level.
                xt::logPrintf("[INFO] Saved progress could not be read; the game starts afresh.\n");
                g.unreadable_progress_folder = sys::dataFolders().documents;
                g.first_time_run = false;
            }
        }
    }
    if (r == kUserPrefsRead)
        refreshBackup(mainPath, backupPath);

    g.debug_on = false;
    g.initLevelGoals();
    g.countStarsUnlocked(g.player_checkpoints);
}

bool unreadableProgressToAnnounce(const GameData& g)
{
    return !g.unreadable_progress_folder.empty() && !g.unreadable_progress_announced;
}

void announceUnreadableProgress(GameData& g, std::function<void()> then)
{
    if (!unreadableProgressToAnnounce(g))
    {
        if (then)
            then();
        return;
    }
    g.unreadable_progress_announced = true;
    std::string folder = g.unreadable_progress_folder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string message = "The game starts afresh. The damaged files are kept in\n" +
                                shortFolderName(folder) + "\nwith \"unreadable\" in their names.";
    sys::AlertCenter::instance().show({kUnreadableProgressTitle,
                                       message,
                                       {"OK"},
                                       [then = std::move(then)](int32_t)
                                       {
                                           GameData& gd = GameData::instance();
                                           gd.ui_alert_action = -1;
                                           keepDamagedProgressAside(gd);
                                           if (then)
                                               then();
                                       }});
}
