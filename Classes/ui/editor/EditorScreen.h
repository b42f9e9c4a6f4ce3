#pragma once
// The level editor's tools over the 3D view of the level being edited: the
// palette of placeable kinds down the left edge (each its own spinning model,
// with a badge of how many more may be placed), its backing strip and scroll
// bar, the tool buttons, the delete and texture buttons of the selected
// element and, on a level that is still empty, two help pictures. The whole
// layer fades out while an element is being moved. Drawn from the game state
// alone; the level and the selection ring are the world drawing's.

#include <cstdint>
#include <vector>

#include "ui/editor/EditorLayout.h"

class GameData;
struct EngineContext;

// The overlay pass's call while game_state is GameState::LevelEditor.
void drawEditorHud(GameData& g, EngineContext& ctx);

namespace editor
{

// One sprite of the layer, by its slot in EngineContext::uiSprites.
struct HudSprite
{
    int32_t slot = 0;
    Rect rect;
    float alpha = 1.0f;
    float z = 0.0f;
};

// One palette entry: where its model stands and what its badge says.
struct PaletteItem
{
    int32_t entry = 0; // index among the palette entries
    int32_t type = 0;
    float x = 0, y = 0; // the model's origin (pixels, y up)
    float alpha = 1.0f; // dim once the kind is used up
    bool badge = false; // the kind is limited
    int32_t left = 0;   // how many more may be placed (never below 0)
};

// What one frame of the layer shows, in drawing order: the sprites before
// the palette, the palette, then the sprites after it.
struct HudPlan
{
    float alpha = 1.0f; // the fade of the whole layer
    std::vector<HudSprite> before;
    std::vector<PaletteItem> palette;
    std::vector<HudSprite> after;
};

// touchX, touchY: the current touch (touch units, y up) for the pressed look.
HudPlan planEditorHud(const GameData& g, const EngineContext& ctx, float W, float H, float S, double touchX,
                      double touchY);

// Draws the palette's models and badges (EditorPalette.cpp).
void drawPalette(const GameData& g, EngineContext& ctx, const HudPlan& plan, float S, float lineHeight);

} // namespace editor
