// Any bytes as a level file: parsed as a property list and, when that works,
// read into the game state, which must stay within its tables.

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/PropertyListXml.h"
#include "world/LevelFile.h"
#include "world/LevelPackage.h"
#include "world/PropCatalogue.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{

// The game's catalogue with a one-segment template for every row.
void registerCatalogue(GameData& g)
{
    for (const PropCatalogueRow& row : propCatalogueRows())
    {
        PropModelLoaders loaders;
        loaders.loadPodToElement = [](const std::string&)
        {
            myElement e;
            e.name = "le_fuzz";
            e.initEdge(4);
            e.edge_count = 1;
            return e;
        };
        addLeObject(g, loaders, row.type, row.visible, row.model, row.name, row.tag, row.canChangeTexture,
                    row.maxCount);
    }
    g.le_start = new myElement;
    g.le_start->name = "le_start";
    g.le_finish = new myElement;
    g.le_finish->name = "le_finish";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GameData& g = []() -> GameData&
    {
        GameData& game = GameData::instance();
        registerCatalogue(game);
        EngineContext::create();
        return game;
    }();
    EngineContext& engine = *EngineContext::instance();
    if (size > kMaxLevelFileBytes)
        return 0;
    const auto level = sys::parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!level)
        return 0;
    // Vary the rules that depend on the game's state with the input itself.
    g.le_can_edit = size & 1;
    g.player_checkpoints = int32_t(size % 3);
    g.clearElements();
    const int32_t r = loadLevelDictionary(g, engine, *level);
    assert(r == kLevelFileLoaded || r == kLevelFileUnreadable || r == kLevelFileTooNew);
    assert(g.propCount <= ElementTables::kElementCapacity);
    assert(g.checkpoint_count <= CheckpointTables::kCheckpointCapacity);
    assert(r == kLevelFileLoaded || g.propCount == 0);
    // What was read writes again and reads back.
    if (r == kLevelFileLoaded)
    {
        const auto again = sys::parsePropertyList(sys::formatPropertyList(makeLevelDictionary(g, engine)));
        assert(again && again->isDictionary());
    }
    return 0;
}
