/*
 * Fills one shadow record per element from the model of the element's type. Both entry points size
 * the record and visibility arrays by the prop count, then hand the element and its record to the
 * same loader. That loader leaves the record alone for a removed element, a type out of range or a
 * type without a model.
 */
#include "world/ElementShadowCasters.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "xt/resources/PodScene.h"

#include <cstring>

bool castsNoShadow(const EngineContext& engine, const std::string& name)
{
    for (uint32_t i = 0; i < engine.noShadowNames.count; ++i)
    {
        const char* part = engine.noShadowNames.data[i].c_str();
        // An empty entry has to be skipped, since find would match it in every name and no node
        // would cast.
        if (part[0] != '\0' && name.find(part) != std::string::npos)
            return true;
    }
    return false;
}

namespace
{

// Walks the type's mesh nodes from the last to the first, so the record
// ends with the first one that casts.
void loadCaster(const EngineContext& engine, const myElement& element, ShadowCaster& record)
{
    if (element.type < 1 || element.removed || element.type >= EngineContext::kElementTypeCount)
        return;
    const PodScene* pod = engine.objectPods[element.type];
    if (!pod)
        return;
    // The index is unsigned, so it is tested before it is lowered: 3 nodes are visited as 2, 1, 0.
    for (uint32_t i = pod->numMeshNodes; i-- > 0;)
        if (!castsNoShadow(engine, pod->nodes[i].name))
            record.loadFromPod(*pod, pod->nodes[i].name.c_str());
}

} // namespace

void prepareLevelShadows(GameData& game, EngineContext& engine)
{
    // Geometry is released while the old count still covers every record.
    for (uint32_t i = 0; i < engine.shadowCasters.count; ++i)
        engine.shadowCasters.data[i].releaseGeometry();
    const uint32_t count = game.propCount > 0 ? uint32_t(game.propCount) : 0;
    reallocShadowMeshArray(engine.shadowCasters, count);
    engine.visibleFlags.free();
    resizeByteArray(engine.visibleFlags, count);
    for (uint32_t i = 0; i < count; ++i)
        if (const myElement* element = game.getElement(int32_t(i)))
            loadCaster(engine, *element, engine.shadowCasters.data[i]);
}

void prepareLevelShadow(GameData& game, EngineContext& engine, int32_t uid)
{
    const uint32_t count = game.propCount > 0 ? uint32_t(game.propCount) : 0;
    resizeShadowMeshArray(engine.shadowCasters, count);
    resizeByteArray(engine.visibleFlags, count);
    const myElement* element = game.getElementById(uid);
    if (!element || count == 0)
        return;
    loadCaster(engine, *element, engine.shadowCasters.data[count - 1]);
}
