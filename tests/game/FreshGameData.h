#pragma once
// A fresh GameData for the next start-up. The physics world outlives
// GameData on purpose, so the tests and benchmarks free it themselves.

#include <box2d/box2d.h>

#include "state/GameData.h"

namespace gametest
{

inline void freshGameData()
{
    GameData& g = GameData::instance();
    delete g.myWorld;
    g.myWorld = nullptr;
    GameData::resetForTests();
}

} // namespace gametest
