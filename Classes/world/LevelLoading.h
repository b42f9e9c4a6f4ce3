// Loading a level file into a race ready to start: the world emptied and
// walled, the file read (a built-in level checked against its stored
// checksum), theme, scene, prop bodies, the rig at the start, the ghost, the
// snapshot a restart goes back to, and the countdown armed in GameState::Race.
// Main thread only, between frames.
#pragma once

#include <cstdint>
#include <string>

class GameData;
struct EngineContext;

// Results of loadLevel besides the level reader's 0, -1 and -2.
inline constexpr int32_t kLevelCorrupted = -5; // a built-in level file failed its checksum

// Loads the level at path. With initPosition the rider starts at the level's
// start; without it at the player record's position and angle (a resumed
// race). addDynamic also builds the dynamic props' bodies.
int32_t loadLevel(GameData& g, EngineContext& engine, const std::string& path, bool initPosition,
                  bool addDynamic);

// After a failed load or editor opening: back to the main menu and, for the
// known codes, the "Level Load Failed" alert. 0 does nothing.
void processLevelFileError(GameData& g, EngineContext& engine, int32_t code);

// The path the next level-load fade loads.
void set_loadlevel_a_file_path(GameData& g, const std::string& path);
