#pragma once
// A fresh GameData for the next start-up. The physics world outlives
// GameData on purpose, so the tests and benchmarks free it themselves.

#include <box2d/box2d.h>

#include "state/GameData.h"
#include "state/Preferences.h"

namespace gametest
{

inline void freshGameData()
{
    GameData& g = GameData::instance();
    delete g.myWorld;
    g.myWorld = nullptr;
    GameData::resetForTests();
}

// A stored preferences file of a player who has started the game before, so
// the next start-up stops at the main menu instead of loading the first level.
inline void storeReturningPlayerPrefs()
{
    GameData& g = GameData::instance();
    g.setStartValues();
    g.first_time_run = false;
    saveUserPrefs(g);
    freshGameData();
}

} // namespace gametest
