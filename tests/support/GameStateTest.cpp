/*
 * Clears the engine block and the shared game state on both sides of each test, and hands tests
 * the current or a restarted game.
 */
#include "support/GameStateTest.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/DataFolders.h"

namespace support
{

GameStateTest::GameStateTest()
{
    EngineContext::destroy();
    GameData::resetForTests();
}

GameStateTest::~GameStateTest()
{
    // Runs before the roots member is destroyed, so the folders outlive the engine block.
    EngineContext::destroy();
    GameData::resetForTests();
}

GameData& GameStateTest::game()
{
    return GameData::instance();
}

GameData& GameStateTest::restart()
{
    GameData::resetForTests();
    return GameData::instance();
}

EngineContext& GameStateTest::createEngine()
{
    EngineContext& engine = EngineContext::create();
    engine.useDataFolders(sys::dataFolders());
    return engine;
}

} // namespace support
