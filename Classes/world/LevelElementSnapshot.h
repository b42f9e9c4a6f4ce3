// The element snapshot that restarts and the editor go back to: taken when a
// level is loaded or a test ride starts, put back when the ride restarts or
// returns to the editor. Main thread only.
#pragma once

class GameData;

// Replaces the snapshot with a deep copy of the element table.
void saveLevelState(GameData& g);

// Replaces the element table with copies of the snapshot (same uids, no
// bodies, not visible) and counts them in the catalogue; the snapshot stays.
void restoreLevelState(GameData& g);
