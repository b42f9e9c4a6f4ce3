#pragma once
// The shadow casters of a level's elements: one record per element index in
// EngineContext::shadowCasters, each loaded from the POD scene of the
// element's type. The caster is the first mesh node of the model whose name
// holds none of EngineContext::noShadowNames; a type with no such node casts
// no shadow.

#include <cstdint>
#include <string>

class GameData;
struct EngineContext;

// Rebuilds every element's record (after a level load or opening a level in
// the editor).
void prepareLevelShadows(GameData& game, EngineContext& engine);
// Builds the record of one element the editor has just added, taken to be
// the last of the table.
void prepareLevelShadow(GameData& game, EngineContext& engine, int32_t uid);
// Whether a mesh node of that name casts no static shadow: it holds one of
// EngineContext::noShadowNames.
bool castsNoShadow(const EngineContext& engine, const std::string& name);
