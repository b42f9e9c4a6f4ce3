
/*
 * Places the level's elements and draws them with their editor marks. drawLevelElements passes the
 * visible ones to drawElement, which gets a position from place, then picks texture, effect and
 * colour node by node. computeElementModelMatrix goes through place too, so other users of the
 * matrix see the same movement. The effect is render state and later choices override earlier
 * ones, so the order of the tests in drawElement decides the look.
 */
#include <cmath>
#include <cstring>

#include "assets/SpriteSlots.h"
#include "physics/Box2dAdapter.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/DrawMath.h"
#include "world/draw/ModelNodes.h"
#include "world/draw/WorldDraw.h"
#include "xt/gles2/Texture.h"

namespace
{

using draw::Mat4;

// x and y are in render units, 100 to one physics unit.
struct Placement
{
    double x = 0;
    double y = 0;
    float z = 0;
    float angle = 0; // degrees
};

// Types that are drawn with material sprite 4, whatever texture the element itself names.
bool isDynamicProp(int32_t type)
{
    return type == 20 || type == 21 || type == 22 || type == 53 || type == 54 || type == 55;
}

// The element's position and angle, following its body or the replay.
Placement place(const GameData& game, const myElement& e, int32_t index, bool drawing, bool* snapped)
{
    Placement p{e.translation.x, e.translation.y, e.translation.z, e.angle};
    const GameState state = game.game_state;
    bool follow = false;
    double bx = 0, by = 0, theta = 0;
    // When drawing, a hidden or removed element doesn't follow its body; a caller that only wants
    // the matrix still gets the body's pose.
    if (e.dynamic && (state == GameState::Race || state == GameState::Paused) && e.bBody &&
        (!drawing || (e.visible && !e.removed)))
    {
        follow = true;
        bx = e.bBody->GetPosition().x;
        by = e.bBody->GetPosition().y;
        theta = physics::bodyAngle(e.bBody);
    }
    else if (e.dynamic && state == GameState::ReplayViewing && (!drawing || !e.removed))
    {
        const replay_dynamic_frame f = game.getDynamicReplayFrame(game.game_frame_count, e.uid);
        follow = true;
        bx = f.position.x;
        by = f.position.y;
        theta = f.angle;
    }
    if (follow)
    {
        // Bodies and replay frames use physics axes, so a body at (3, -2) puts the element at
        // render (200, 300).
        p.x = -100.0 * by;
        p.y = 100.0 * bx;
        // The half turn in placementMatrix reverses the sense of a mirrored element's angle, so
        // the body's turn is subtracted. At angle 10 with the body turned by 30 the result is -20,
        // which shows as +20, 30 on from where it began.
        p.angle = float(e.mirrored ? double(e.angle) - draw::degrees(theta)
                                   : double(e.angle) + draw::degrees(theta));
    }
    *snapped = (state == GameState::LevelEditor || state == GameState::EditorMenu) && game.le_snap_on &&
               index == game.le_selected_element;
    if (*snapped)
    {
        // The snap fields hold differences to take away, not a target: x 105 with a difference of
        // 5 is shown at 100.
        p.x -= game.le_selected_element_snap_position.x;
        p.y -= game.le_selected_element_snap_position.y;
        p.angle -= game.le_selected_element_snap_angle;
    }
    return p;
}

// The rightmost step acts first on the model: turn about z, then the half turn about y for a
// mirrored element, then the move. Swapping the two turns would reverse the visible angle of
// mirrored elements.
Mat4 placementMatrix(const Placement& p, float z, bool mirrored, bool rotate)
{
    Mat4 m = draw::translation(float(p.x), float(p.y), z);
    if (mirrored)
        m = draw::multiply(m, draw::rotation(1, 180.0f));
    if (rotate)
        m = draw::multiply(m, draw::rotation(2, p.angle));
    return m;
}

// Adds the night light around the bike's lamp to one channel.
void nightLight(const GameData& game, const Placement& p, int32_t* rgb)
{
    const GameState state = game.game_state;
    if (!game.is_night || !game.mainBody || state == GameState::LevelEditor ||
        state == GameState::EditorMenu || !game.player)
        return;
    const double beta = physics::bodyAngle(game.mainBody);
    // The lamp sits at (220, 100) in the bike's own frame; that offset is turned by the body's
    // angle and added to the player's render position.
    const double lx = -100.0 * game.player->pos_y + 220.0 * std::cos(beta) - 100.0 * std::sin(beta);
    const double ly = 100.0 * game.player->pos_x + 100.0 * std::cos(beta) + 220.0 * std::sin(beta);
    // Halving the distance lets the light reach 510 units. An element 200 away gains 155, so a
    // channel at 150 would reach 305 and is held at 255.
    const float d = std::sqrt(float((p.x - lx) * (p.x - lx) + (p.y - ly) * (p.y - ly))) * 0.5f;
    const float add = d < 255.0f ? 255.0f - d : 0.0f;
    for (int c = 0; c < 3; ++c)
    {
        const int32_t v = int32_t(float(rgb[c]) + add);
        rgb[c] = v > 255 ? 255 : v;
    }
}

void drawHalos(const WorldDraw& w, const myElement& e, const Placement& p, float z)
{
    const GameData& game = w.game;
    const float k0 = game.le_cam_type == 2 ? 1.6470588f : game.le_cam_type == 3 ? 0.5882353f : 1.0f;
    float s = k0 * (e.bs_radius / 240.0f) * 1.3f;
    // The size follows the element's radius only within narrow limits, before the camera factor:
    // radius 240 gives 1.3, radius 120 is raised from 0.65 to 1.2, and radius 480 is cut from 2.6
    // to 1.35.
    s = s < 1.2f * k0 ? 1.2f * k0 : s > 1.35f * k0 ? 1.35f * k0 : s;
    // No half turn is applied here, so a mirrored element's angle is negated to match the way it
    // looks.
    const Mat4 h = draw::multiply(draw::fromFloats(w.scene.viewMatrix),
                                  draw::placed(float(p.x), float(p.y), z, e.mirrored ? -p.angle : p.angle));
    struct Halo
    {
        int32_t sprite;
        bool down;
        float z;
    };
    const Halo halos[2] = {{sprites::slot("le_halo3_norotate.png"), game.le_move_down, 10.1f},
                           {sprites::slot("le_halo3.png"), game.le_rotate_down, 10.0f}};
    // Types 8 and 15 get only the first halo, the one lit by moving and not by rotating.
    const int count = e.type == 8 || e.type == 15 ? 1 : 2;
    for (int i = 0; i < count; ++i)
    {
        const TextureEntry* sprite = w.engine.uiSprites[halos[i].sprite];
        if (!sprite)
            continue;
        const float width = float(int32_t(2.0f * s * float(sprite->width)));
        const float height = float(int32_t(2.0f * s * float(sprite->height)));
        w.render.setEffect(EffectAlphaTestAndBlendColorize);
        drawSpriteQuad(w, sprite, h.m, -width / 2, height / 2, width, height, 1, 1, 1,
                       halos[i].down ? 1.0f : 100.0f / 255.0f, halos[i].z);
        // The blending effect would otherwise carry over to whatever is drawn next.
        selectPassEffect(w);
    }
}

// Draws the line from a checkpoint to its end point as a quad centred between them, reaching half
// the length either way.
void drawBeam(const WorldDraw& w, const myElement& e)
{
    const GameData& game = w.game;
    int32_t index = -1;
    const checkpoint c = game.getCheckpointByPropUid(e.uid, &index);
    double sx = 100.0 * c.position.x, sy = 100.0 * c.position.y;
    float angle = c.angle;
    const myElement* selected =
        game.le_selected_element >= 0 ? game.getElement(game.le_selected_element) : nullptr;
    // While the checkpoint's own element is being snapped, the beam's start takes the same shift
    // as the element, so the two stay joined. The end point doesn't move.
    if (game.le_snap_on && selected && selected->uid == c.prop_id)
    {
        sx -= game.le_selected_element_snap_position.x;
        sy -= game.le_selected_element_snap_position.y;
        angle -= game.le_selected_element_snap_angle;
    }
    const double dx = 100.0 * c.end_point.x - sx, dy = 100.0 * c.end_point.y - sy;
    double length = std::sqrt(dx * dx + dy * dy);
    // A checkpoint that ends where it starts still gets a quad one unit long.
    if (length == 0.0)
        length = 1.0;
    const Mat4 b = draw::multiply(draw::fromFloats(w.scene.viewMatrix),
                                  draw::placed(float(sx + dx / 2), float(sy + dy / 2), -50.0f, angle));
    w.render.setEffect(EffectAlphaTestAndBlendColorize);
    drawSpriteQuad(w, w.engine.uiSprites[sprites::slot("le_checkpoint_beam.tga")], b.m, -30,
                   float(length / 2), 60, float(length), 1, 1, 1, 0.5f, 20);
    selectPassEffect(w);
}

// Gives null for an index outside the table, and drawElement then leaves the node out.
const TextureEntry* tableSprite(const xt::Array<TextureEntry*>& table, int32_t index)
{
    return index >= 0 && index < table.count ? table[index] : nullptr;
}

void drawElement(const WorldDraw& w, int32_t i, const myElement& e, Tint tint)
{
    const GameData& game = w.game;
    const GameState state = game.game_state;
    const bool editor = state == GameState::LevelEditor || state == GameState::EditorMenu;
    const RenderModel* model =
        e.type >= 0 && e.type < EngineContext::kElementTypeCount ? w.engine.objectModels[e.type] : nullptr;
    bool snapped = false;
    const Placement p = place(game, e, i, true, &snapped);
    if (!model)
        return;
    // A small step by index separates elements at the same depth, so that they don't flicker
    // through each other. Element 7 moves by 0.21; the steps repeat after 100 elements.
    const float z = p.z + float(i % 100) * 0.03f;
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    const Mat4 m = placementMatrix(p, z, e.mirrored, true);
    const uint32_t frame = uint32_t(game.ianimator ? game.ianimator->getFrame() : 0);
    // Five degrees a frame makes a full turn in 72 frames; the 30 degrees per index keep
    // neighbours out of step.
    const float spin = 30.0f * float(i) + 5.0f * float(frame);
    Mat4 mv = draw::multiply(view, m);
    if (e.type == 15 || e.type == 17)
        mv = draw::multiply(mv, draw::rotation(1, spin));
    Mat4 glow;
    // The glow of type 59 is tipped by 90 degrees before it spins, so it needs a matrix apart from
    // the rest of the element.
    if (e.type == 59)
        glow = draw::multiply(draw::multiply(draw::multiply(view, m), draw::rotation(0, 90.0f)),
                              draw::rotation(1, spin));
    const bool checkpoint = e.type == 11 || e.type == 58;
    int32_t k = 0;
    // k is the checkpoint's animation frame and stays 0 until it has been checked; it picks both
    // the lights and the node pose below.
    if (checkpoint && game.isCheckpointCheckedByPropUid(e.uid))
        k = game.getCheckpointFrameByPropUid(e.uid);
    const bool selected = editor && e.material_id >= 0 && i == game.le_selected_element;

    bool first = true;
    for (int32_t n = model->nodeCount(); n-- > 0;)
    {
        const xt::String& name = model->nodeNames[n];
        if (draw::nameHas(name, "lee_"))
            continue;
        const TextureEntry* t = w.engine.uiSprites[sprites::slot("white01.png")];
        // Start every node from the pass's effect, so that a choice made for the previous node
        // doesn't linger.
        selectPassEffect(w);
        bool drawn = true;
        if (e.type == 7 || e.type == 8)
        {
            w.render.setEffect(EffectAlphaTestAndBlendColorize);
            if (e.type == 8)
            {
                selectPassEffect(w);
                t = findSprite(w, model->textureNames[n].c_str());
            }
        }
        else if (!e.can_change_texture)
        {
            t = findSprite(w, model->textureNames[n].c_str());
            if (checkpoint && draw::nameHas(name, "le_checkpoint_active_light_01"))
            {
                // At frame 0 only the second light shows, and at positive frames only the first.
                drawn = k != 0;
                w.render.setEffect(EffectAlphaTestAndBlendColorize);
            }
            else if (checkpoint && draw::nameHas(name, "le_checkpoint_active_light_02"))
            {
                drawn = k <= 0;
                w.render.setEffect(EffectAlphaTestAndBlendColorize);
            }
            if (e.type == 10 && e.exploded)
                t = w.engine.uiSprites[sprites::slot("le_barrel_01_destroyed.png")];
            if (e.type == 28 && e.exploded)
                t = w.engine.uiSprites[sprites::slot("le_bomb_01_destroyed.png")];
        }
        else if (e.type == 16)
        {
            if (draw::nameHas(name, "le_sign_wood"))
                t = findSprite(w, model->textureNames[n].c_str());
            else
            {
                t = tableSprite(w.engine.signSprites, e.texture_id);
                w.render.setEffect(EffectAlphaTestAndBlendColorize);
            }
        }
        else
            t = tableSprite(w.engine.materialSprites, e.texture_id);

        // Type 7 has no visible surface of its own, but its halos are still drawn below.
        if (e.type != 7 && drawn)
        {
            int32_t rgb[3] = {tint.r, tint.g, tint.b};
            nightLight(game, p, rgb);
            // The highlight replaces the tint and the night light instead of mixing with them.
            if (selected)
            {
                w.render.setEffect(EffectOpaqueColorize);
                rgb[0] = 60, rgb[1] = 200, rgb[2] = 240;
            }
            if (isDynamicProp(e.type))
                t = tableSprite(w.engine.materialSprites, 4);
            // Coming after the highlight, this fixed grey also covers a selected element of these
            // types.
            if (e.type == 27 || e.type == 52)
            {
                w.render.setEffect(EffectOpaqueColorize);
                rgb[0] = rgb[1] = rgb[2] = 200;
            }
            if (e.type == 57 && e.to_remove)
            {
                w.render.setEffect(EffectOpaqueColorize);
                // The lower limit keeps the division finite as the timer runs out. The phase is 10
                // / timer squared, so the flashing speeds up towards the end; green and blue stay
                // between 55 and 255, and a timer of 1 gives 209.
                const float timer = e.remove_timer > 0.1f ? e.remove_timer : 0.1f;
                const float inv = 1.0f / timer;
                const int32_t c = 155 - int32_t(std::sin(inv * inv * 10.0f) * 100.0f);
                rgb[0] = 255, rgb[1] = c, rgb[2] = c;
            }
            Mat4 node = mv;
            // Checkpoint nodes have poses of their own for each frame; other nodes take the
            // element's matrix as it is.
            if (checkpoint)
                node = draw::multiply(node, draw::frameMatrix(*model, n, k));
            if (e.type == 59 && draw::nameHas(name, "Glow"))
            {
                node = glow;
                w.render.setEffect(EffectAlphaTestAndBlendColorize);
            }
            if (e.type == 17 && draw::nameHas(name, "le_jetpack_01-submesh1"))
                w.render.setEffect(EffectAlphaTestAndBlendColorize);
            if (t)
            {
                w.render.setColor(float(rgb[0]) / 255.0f, float(rgb[1]) / 255.0f, float(rgb[2]) / 255.0f,
                                  1.0f);
                w.render.drawGeometry(model->geometries[n], t, node.m);
            }
        }
        // Halos and beam belong to the whole element, so they are drawn once, after the first node
        // that isn't skipped by name.
        if (first)
        {
            first = false;
            if (selected)
                drawHalos(w, e, p, z);
            if (editor && checkpoint)
                drawBeam(w, e);
        }
    }
}

} // namespace

// Takes the angle in radians; out must have room for 16 floats.
void makeModelMatrix(float x, float y, float z, float angle, float* out)
{
    const Mat4 m = draw::placed(x, y, z, float(draw::degrees(angle)));
    std::memcpy(out, m.m, sizeof m.m);
}

void computeElementModelMatrix(const GameData& game, int32_t index, float* out)
{
    const myElement* e = game.getElement(index);
    // An index without an element yields the identity.
    Mat4 m = Mat4::identity();
    if (e)
    {
        bool snapped = false;
        const Placement p = place(game, *e, index, false, &snapped);
        // The depth step used for drawing is added only while the element is snapped; otherwise
        // the plain depth is returned.
        const float z = snapped ? p.z + float(index % 100) * 0.03f : p.z;
        m = placementMatrix(p, z, e->mirrored, std::fabs(p.angle) > 0.0001f);
    }
    std::memcpy(out, m.m, sizeof m.m);
}

void drawLevelElements(const WorldDraw& w, Tint tint)
{
    // In the level editor the bike is drawn here, at the level start and ahead of the elements.
    if (w.game.game_state == GameState::LevelEditor)
        drawBike(w, tint, false, false);
    for (int32_t i = 0; i < w.game.propCount; ++i)
    {
        const myElement* e = w.game.getElement(i);
        if (e && e->visible && !e->removed)
            drawElement(w, i, *e, tint);
    }
}
