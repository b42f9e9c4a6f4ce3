/*
 * Draws the game's particles in two ways: flat sprites grouped by texture, and small debris models
 * for the types from 100 up. Both place a particle through the same matrix helper and read
 * positions straight from the game state. Sprites are tested against the screen outline and
 * counted as they are drawn; debris is neither tested nor counted.
 */
#include "assets/SpriteSlots.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/DrawMath.h"
#include "world/draw/ModelNodes.h"
#include "world/draw/WorldDraw.h"
#include "xt/base/Mat4.h"

namespace
{

using draw::Mat4;

struct SpriteGroup
{
    int32_t textureId;
    int32_t sprite; // slot of EngineContext::uiSprites
    int32_t effect;
};

// One pass per texture, so each group's quads close into one batch draw.
const SpriteGroup kGroups[5] = {
    {91, sprites::slot("dust01.png"), EffectAlphaTestAndBlendColorize},
    {93, sprites::slot("smoke02.png"), EffectAlphaTestAndBlendColorize},
    {92, sprites::slot("explosion03.png"), EffectAdditiveAlphaTestAndBlendColorize},
    {94, sprites::slot("Green-Light.tga"), EffectAlphaTestAndBlendColorize},
    {95, sprites::slot("Effect-GlowYellow.tga"), EffectAlphaTestAndBlendColorize},
};

// Physics units become drawing units at 100 to 1 with y flipped: (1.5, 2, 0) lands at (150, -200,
// 0). The angle arrives in radians.
Mat4 particleMatrix(const Mat4& view, const Vec3f& p, float angle)
{
    return draw::multiply(
        view, draw::placed(100.0f * p.x, -100.0f * p.y, 100.0f * p.z, float(draw::degrees(angle))));
}

void drawSprites(const WorldDraw& w, const float* corners, Tint tint)
{
    GameData& game = w.game;
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    for (const SpriteGroup& group : kGroups)
    {
        w.render.setEffect(group.effect);
        const TextureEntry* sprite = nullptr;
        int32_t kind = -1;
        for (int32_t i = 0; i < game.particle_count; ++i)
        {
            if (game.getParticleTextureId(i) != group.textureId)
                continue;
            const Vec3f p = game.getParticlePosition(i);
            const float at[2] = {100.0f * p.x, -100.0f * p.y};
            // Only the centre is tested, so a large sprite disappears as soon as its centre leaves
            // the outline. The corners must already be in drawing units, as the point is.
            if (!pointInPolygon(at, corners, 4))
                continue;
            ++game.drawn_particle_count;
            // The first visible particle sets the type for its whole group, and with it the tint
            // and depth of the rest. Particles that share a texture id therefore need to share a
            // type.
            if (kind < 0)
            {
                kind = game.getParticleType(i);
                sprite = w.engine.uiSprites[group.sprite];
            }
            const Mat4 m = particleMatrix(view, p, game.getParticleAngle(i));
            // A size of 0.05 gives a quad 50 units wide.
            const float q = 1000.0f * game.getParticleSize(i);
            const bool tinted = kind == 1;
            const float r = tinted ? float(tint.r) / 255.0f : 1.0f;
            const float g = tinted ? float(tint.g) / 255.0f : 1.0f;
            const float b = tinted ? float(tint.b) / 255.0f : 1.0f;
            drawSpriteQuad(w, sprite, m.m, -q / 2, q / 2, q, q, r, g, b, game.getParticleAlpha(i),
                           tinted ? -1.0f : 5.0f);
        }
    }
    // The debris drawn next sets no effect of its own, so the last group's blending must not carry
    // over to it.
    selectPassEffect(w);
}

void drawDebris(const WorldDraw& w, Tint tint)
{
    const GameData& game = w.game;
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    for (int32_t i = 0; i < game.particle_count; ++i)
    {
        const int32_t kind = game.getParticleType(i);
        // The type doubles as the model index: 103 picks debrisModels[3]. The upper bound keeps
        // larger types from reading past the array.
        if (kind < 100 || kind - 100 >= EngineContext::kDebrisCount)
            continue;
        const RenderModel* model = w.engine.debrisModels[kind - 100];
        if (!model)
            continue;
        const Mat4 m = particleMatrix(view, game.getParticlePosition(i), game.getParticleAngle(i));
        for (int32_t n = model->nodeCount(); n-- > 0;)
        {
            if (draw::nameHas(model->nodeNames[n], "lee_"))
                continue;
            const TextureEntry* texture = findSprite(w, model->textureNames[n].c_str());
            drawTinted(w, model->geometries[n], texture, m.m, tint);
        }
    }
}

} // namespace

void drawParticles(const WorldDraw& w, const float* screenCorners, Tint tint)
{
    // The count restarts on every call. A frame that draws the particles twice ends with the count
    // of the second call, not the sum.
    w.game.drawn_particle_count = 0;
    if (w.game.game_state != GameState::LevelSelect && w.game.game_state != GameState::UserLevels)
        drawSprites(w, screenCorners, tint);
    drawDebris(w, tint);
}
