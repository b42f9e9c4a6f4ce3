#pragma once
// The one fixture for tests of the game state: every test starts from a fresh,
// zeroed GameData in fresh data folders, with no engine block unless it asks
// for one, and leaves nothing behind for the next test.

#include <gtest/gtest.h>

#include "support/TempDataRoots.h"

class GameData;
struct EngineContext;

namespace support
{

class GameStateTest : public ::testing::Test
{
  protected:
    GameStateTest();
    ~GameStateTest() override;

    // The current instance (fresh when the test began).
    static GameData& game();
    // Throws the state away, as a restart of the program does, and returns the
    // fresh one. The engine block and the folders stay.
    static GameData& restart();
    // An engine block given the test's data folders, as the start-up makes it;
    // there must be none yet.
    static EngineContext& createEngine();

    // The documents, resources, cache and settings folders of this test.
    TempDataRoots roots;
};

} // namespace support
