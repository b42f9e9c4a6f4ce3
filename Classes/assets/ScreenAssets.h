#pragma once
// The sets the screens load and drop as the player moves between them (main
// menu scene, level cards, tutorial pages, editor sprites), the list helpers
// the loaders share, and the card tilt tables. A sprite slot whose entry is
// removed goes back to the shared default entry. Main thread, GL current.

#include <cstdint>

#include "state/FixedString.h"
#include "state/ShadowCaster.h"
#include "xt/base/Array.h"

struct EngineContext;

// Menu atlases (the characters, the wheel and the scene atlas or its Low
// twin) and the menu scene model.
void loadMainMenuScene(EngineContext& ctx, bool lowRes);
// Releases the menu atlases and clears the menu model. The wheel atlas stays:
// the resident rider set draws its wheels from it.
void unloadMainMenuScene(EngineContext& ctx, bool lowRes);
void loadLevelCards(EngineContext& ctx, bool lowRes);
void unloadLevelCards(EngineContext& ctx, bool lowRes);
// The tutorial pictures' atlas.
extern const char* const kTutorialAtlas;
void loadTutorialScreens(EngineContext& ctx);
void unloadTutorialScreens(EngineContext& ctx);
// The editor atlas and sprites; entering the editor again loads nothing new.
void loadLevelEditorAssets(EngineContext& ctx);
// The editor sprites stay loaded.
inline void unloadLevelEditorAssets(EngineContext&) {}
inline void loadScreenshotTexture(EngineContext&, const char*) {}

// Reserve for the loaders' lists: capacity max(2 x old, minCount), at least
// 4, when it is below minCount; the count is not changed. Always true.
template <typename T> bool growIndexArray(xt::Array<T>& list, int32_t minCount)
{
    return list.reserve(minCount);
}
// Replaces the list by count empty names (no array for 0).
void resizeNameList(OwnedArray<FixedString<128>>& list, uint32_t count);
// Frees every record, last first, then the array.
void deleteShadowCasterArray(OwnedArray<ShadowCaster>& list);

// New card tilts: 1000 angles in [-pi/50, pi/50) and 1000 offsets in
// [-100, 100], from the standard random generator.
void fillJitterTables(EngineContext& ctx);

// The address of a vertex attribute inside a mesh's interleaved data.
inline const uint8_t* interleavedDataAt(const uint8_t* base, uintptr_t offset)
{
    return base + offset;
}
