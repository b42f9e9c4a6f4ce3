#pragma once
// A fresh, zeroed game for one fixture: the shared GameData is reset when the
// guard is built and again when it goes. Declared before a member that keeps
// the game (the frame driver), that member is built on the fresh game and
// gone before the game is thrown away.

#include "state/GameData.h"

namespace support
{

struct FreshGame
{
    FreshGame() { GameData::resetForTests(); }
    ~FreshGame() { GameData::resetForTests(); }
    FreshGame(const FreshGame&) = delete;
    FreshGame& operator=(const FreshGame&) = delete;
};

} // namespace support
