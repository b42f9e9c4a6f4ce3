#pragma once
// Replay files: a recorded run in the documents folder, in the save-file frame
// shared with the preferences (plain header, scrambled payload, four check
// values). GameData::saveReplay and GameData::loadReplay read and write them.

#include <cstdint>
#include <string>

// Results of loadReplay.
enum ReplayLoadResult : int32_t
{
    kReplayLoaded = 1,
    kReplayCannotOpen = -1,
    kReplayBadMagic = -2,
    kReplayBadFile = -3, // newer version, too short, counts beyond the file, or a check value differs
    kReplayOtherLevel = -4,
};

// "level_replay_%d.dat" for a level id of 0 or more, "level_replay_latest.dat"
// for a negative one.
std::string replayFileName(int32_t levelId);
// The file name in the documents folder of the engine block; empty while there
// is no engine block or it has no documents folder.
std::string replayFilePath(int32_t levelId);
