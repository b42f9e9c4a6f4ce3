// Opening a save slot in the editor. Main thread only.
#pragma once

#include <cstdint>

class GameData;
struct EngineContext;

// Results of editLevel besides the level reader's (0, -1, -2).
inline constexpr int32_t kEditSlotOutOfRange = -3; // no save slot has that number
inline constexpr int32_t kEditNoFreeSlot = -4;     // every slot or every file number is taken

// Opens save slot `slot` (1-based) in the editor: its level file when the
// slot is in use, else (and for slot 0) a new level (start at (0, 1), finish
// at (15, 1)) in the next free slot with the smallest free file number. The
// game ends in GameState::LevelEditor with no physics body. A slot number outside 0 to 1000
// and a new level without a free slot or file number are refused before
// anything changes; an unreadable slot file gives the reader's code.
int32_t editLevel(GameData& g, EngineContext& engine, int32_t slot);
