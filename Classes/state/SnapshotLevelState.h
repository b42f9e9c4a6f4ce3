#pragma once
// The element snapshot (elements_saved, propCountSaved): a deep copy of the
// element table that a suspended editor is stored from. Until the level
// editing code takes this over, the snapshot writer refreshes it here.

class GameData;

// Replaces the snapshot by copies of the first propCount elements: every
// field but visible and bBody, with an outline of its own.
void saveLevelState(GameData& g);
