#pragma once
// The preferences file "user_prefs.dat" and its copy "user_prefs_backup.dat"
// in the documents folder: the settings, the progress of every level, the
// statistics, the save slots, the downloaded levels, the achievements and the
// golden mascots. Written always as version 37; read from every version 0 to
// 37, older files taking defaults for what they lack.
//
// A failed read never destroys anything: it keeps replay files and the
// leaderboard service's achievements. When neither file reads but one is
// there, the game starts afresh in memory and saves nothing until the title
// screen has told the player; answering that alert keeps both damaged files
// aside under names that say so, then the fresh progress is written.

#include <cstdint>
#include <functional>
#include <string>

class GameData;

inline constexpr const char* kUserPrefsFileName = "user_prefs.dat";
inline constexpr const char* kUserPrefsBackupFileName = "user_prefs_backup.dat";
// The signed store's secret, in the settings folder.
inline constexpr const char* kSignedStoreSecretFileName = "signed_store.secret";

// Results of loadUserPrefs.
enum UserPrefsResult : int32_t
{
    kUserPrefsRead = 0,
    kUserPrefsCannotOpen = -1,
    kUserPrefsBadMagic = -2,
    kUserPrefsBadCheck = -3, // version above 37, too short, or a check value differs
    kUserPrefsMissing = -4,
    kUserPrefsBadText = -5, // an achievement identifier is not UTF-8; what was read before stays
};

// The two files in the documents folder of sys::dataFolders(), which the
// start-up reads before the engine block exists; empty without that folder.
std::string userPrefsPath();
std::string userPrefsBackupPath();

// Start-up of the stored state: the signed store's secret, the file with its
// fallbacks to the backup and to the defaults, then goals and star counts.
void initUserPrefs(GameData& g);
// Reads one preferences file into g; recovery reads one downloaded level more
// than the file lists.
int32_t loadUserPrefs(GameData& g, const std::string& path, bool recovery);
// Writes the main file and, when that worked, the backup.
void saveUserPrefs(GameData& g);
// The title of the alert that tells the player the saved progress was lost.
inline constexpr const char* kUnreadableProgressTitle = "Saved progress could not be read";
// Whether the start-up found the saved progress unreadable and the player
// has not been shown the alert yet.
bool unreadableProgressToAnnounce(const GameData& g);
// Shows that alert once, naming the folder that keeps the damaged files.
// Its OK keeps them aside, lets the saves through and saves; then, or at
// once when nothing is owed, `then` runs.
void announceUnreadableProgress(GameData& g, std::function<void()> then = {});
// The defaults of the stored settings and statistics.
void init_user_prefs(GameData& g);
// Back to a first start's progress (levels, stars, achievements, golden
// mascots, statistics), then saves.
void resetGameProgress(GameData& g);
