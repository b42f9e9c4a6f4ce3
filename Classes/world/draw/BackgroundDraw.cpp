/*
 * Draws a level's scenery as two sets of model nodes repeated sideways: the strips, then the
 * decorations, some of which sway. Both passes pair node i with entry i of the engine's arrays,
 * snap a base position to a multiple of the piece's width near the camera, and draw copies from a
 * start index up to a bound from the theme's table. The draw layer is render state that is changed
 * on the way and set back to the default at the end.
 */
#include <cmath>

#include "render/DrawQueue.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/DrawMath.h"
#include "world/draw/ModelNodes.h"
#include "world/draw/WorldDraw.h"

namespace
{

using draw::Mat4;

// Copies per theme: scene layers 0-5, decoration groups 0-4.
const int32_t kSceneCounts[6][6] = {
    {3, 5, 3, 2, 2, 0}, {2, 5, 3, 3, 3, 2}, {2, 5, 3, 3, 3, 2},
    {2, 5, 4, 3, 3, 2}, {2, 5, 4, 3, 3, 2}, {2, 5, 4, 3, 3, 2},
};
// These numbers are the exclusive end of the copy index, so an earlier start adds copies: a 3 with
// a start of -1 draws copies -1, 0, 1 and 2.
const int32_t kGroupCounts[6][5] = {
    {3, 4, 3, 2, 2}, {3, 4, 3, 3, 3}, {0, 0, 2, 2, 5}, {0, 0, 0, 0, 4}, {0, 0, 0, 2, 4}, {0, 0, 0, 2, 4},
};

// How the theme's pieces cover one another on screen, front to back: the
// foreground strip, then the props, the bike and the rider (the default
// layer) standing on the track, the track, the two near hill strips, the
// decorations standing among them and the two far strips. The opaque draws
// go layer by layer, so each piece's hidden pixels are mostly not shaded.
constexpr uint8_t kStripDrawLayers[6] = {0, 2, 3, 3, 5, 5}; // by the strip's layer 0-5
constexpr uint8_t kDecorationDrawLayer = 4;
// The strip and decoration layers above leave 1 free for the bike and props; a different default
// would break that order, so it stops the build.
static_assert(kDrawLayerDefault == 1);

struct Group
{
    bool blended;
    float sway;
};
const Group kGroups[5] = {{true, 1.0f}, {false, 0.9f}, {false, 0.2f}, {false, 0.0f}, {true, 0.0f}};

void drawStrips(const WorldDraw& w, float cameraX, Tint tint, int32_t theme)
{
    const EngineContext& engine = w.engine;
    const RenderModel* model = engine.themeModel;
    if (!model)
        return;
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    for (int32_t i = 0; i < model->nodeCount(); ++i)
    {
        // The arrays may be shorter than the model's node list; nodes beyond either of them have
        // no layer or width.
        if (i >= engine.tileLayers.count || i >= engine.tileWidths.count)
            break;
        const uint32_t layer = engine.tileLayers[i];
        const float width = engine.tileWidths[i];
        // The layer indexes tables of six, and the width divides cameraX below; the negated test
        // also turns away NaN.
        if (layer >= 6 || !(width > 0.0f))
            continue;
        const int32_t n = kSceneCounts[theme][layer];
        int32_t j0 = i > 1 ? -1 : 0;
        if (w.game.isCrashed)
            j0 -= 2;
        // Whole widths keep the pieces fixed in the world while the set of copies moves with the
        // camera. With cameraX -250 and width 100 the base is -300.
        const float base = width * std::floor(cameraX / width);
        const TextureEntry* texture = findSprite(w, model->textureNames[i].c_str());
        const Mat4 node = draw::frameMatrix(*model, i, 0);
        w.render.setDrawLayer(kStripDrawLayers[layer]);
        for (int32_t j = j0; j < n; ++j)
        {
            const Mat4 m =
                draw::multiply(draw::multiply(view, draw::translation(base + float(j) * width, 0,
                                                                      10.0f * float(i) - engine.edgeDepth)),
                               node);
            selectPassEffect(w);
            drawTinted(w, model->geometries[i], texture, m.m, tint);
        }
    }
}

void drawDecorations(const WorldDraw& w, float cameraX, Tint tint, int32_t theme)
{
    const EngineContext& engine = w.engine;
    const GameData& game = w.game;
    const RenderModel* model = engine.elementsModel;
    if (!model)
        return;
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    const float frame = float(game.ianimator ? game.ianimator->getFrame() : 0);
    // The bound allows for getSwayOffset(i + 1) below, which reads one entry past the node's own
    // index.
    for (int32_t i = 0; i < model->nodeCount() && i + 1 < GameData::kSwayOffsetCount; ++i)
    {
        if (i >= engine.elementGroups.count)
            break;
        const uint32_t g = engine.elementGroups[i];
        if (g >= 5 || int32_t(g) >= engine.groupWidths.count)
            continue;
        float width = engine.groupWidths[g];
        // Group 3 is spaced slightly closer than its width, so neighbours overlap a little: pieces
        // 1000 wide stand 999 apart.
        if (g == 3)
            width *= 0.999f;
        if (!(width > 0.0f))
            continue;
        selectPassEffect(w);
        if (kGroups[g].blended)
            w.render.setEffect(EffectAlphaTestAndBlendColorize);
        int32_t j0 = g == 3 || (g == 2 && theme == 1) ? -1 : 0;
        if (game.isCrashed)
            j0 -= 1;
        if (game.le_can_edit && game.le_cam_type == 2)
            j0 -= 1;
        const int32_t n = kGroupCounts[theme][g];
        const float base = width * std::floor(cameraX / width);
        const TextureEntry* texture = findSprite(w, model->textureNames[i].c_str());
        const Mat4 node = draw::frameMatrix(*model, i, 0);
        for (int32_t j = j0; j < n; ++j)
        {
            Mat4 shear = Mat4::identity();
            // Element 4 adds a share of y to x, so a piece leans while its points at height 0 stay
            // put. With sway 1 the share is at most 0.1, which moves a point at height 200 by up
            // to 20; with sway 0 the matrix stays the identity.
            shear.m[4] = kGroups[g].sway * std::sin(frame * 0.1f + game.getSwayOffset(i + 1)) * 0.1f;
            const Mat4 m =
                draw::multiply(draw::multiply(draw::multiply(view, draw::translation(base + float(j) * width,
                                                                                     0, -engine.podCenter)),
                                              shear),
                               node);
            drawTinted(w, model->geometries[i], texture, m.m, tint);
        }
    }
}

} // namespace

void drawBackgroundLayers(const WorldDraw& w, const float camera[2], Tint tint)
{
    const int32_t theme = w.game.level_theme;
    // The theme picks a row in both count tables, which have rows 0 to 5.
    if (!showsLevel(w.game.game_state) || theme < 0 || theme > 5)
        return;
    // Render x is -100 times the physics y, so a camera[1] of 3 gives -300.
    const float cameraX = -100.0f * camera[1];
    drawStrips(w, cameraX, tint, theme);
    w.render.setDrawLayer(kDecorationDrawLayer);
    drawDecorations(w, cameraX, tint, theme);
    w.render.setDrawLayer(kDrawLayerDefault);
}
