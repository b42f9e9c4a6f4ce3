
/*
 * Finds where the parts of the bike and its rider stand, and draws them. drawBike takes each pose
 * from a recorded ghost frame, from the level start in the editor, or from the physics bodies; a
 * BikePartPlacement carries it to bikePartMatrix. Physics poses use radians and their own axes,
 * with render x = -100 * y and render y = 100 * x, while recorded frames and the level start
 * already follow the render axes and use degrees.
 */
#include <cmath>

#include "physics/Box2dAdapter.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/BikePlacement.h"
#include "world/draw/DrawMath.h"
#include "world/draw/ModelNodes.h"
#include "world/draw/WorldDraw.h"

namespace
{

using draw::Mat4;

// On false the output is left unfilled, so callers must test the result before reading the frame.
bool ghostFrame(const GameData& game, replay_position_frame* out)
{
    if (game.game_frame_count < 1 || !game.isGhostForFrame(game.game_frame_count))
        return false;
    *out = game.getReplayFrame(game.game_frame_count);
    return true;
}

// Turns a recorded pose back into physics axes and radians, so that it can share the code for live
// bodies. A frame at (2, 5) becomes (5, -2), which drawing maps to render (200, 500).
void framePose(const replay_position_frame& f, float p[2], float* a)
{
    p[0] = f.bike_body_pos.y;
    p[1] = -f.bike_body_pos.x;
    *a = float(double(f.bike_body_angle) / 180.0 * M_PI);
}

// A part placed from a ghost frame: position and angle of the pose it follows.
bool ghostPlacement(const replay_position_frame& f, int32_t kind, float d, BikePartPlacement* out)
{
    const ReplayVec2* pos = nullptr;
    float angle = f.bike_body_angle;
    switch (kind)
    {
    case 0:
        pos = &f.bike_body_pos;
        break;
    case 1:
    case 5:
        pos = &f.bike_fwheel_pos;
        angle = f.bike_fwheel_angle;
        break;
    case 2:
    case 6:
        pos = &f.bike_bwheel_pos;
        angle = f.bike_bwheel_angle;
        break;
    // Kinds 3 and 4 stand at a wheel but keep the body's angle, so they don't spin with it.
    case 3:
        pos = &f.bike_fwheel_pos;
        break;
    case 4:
        pos = &f.bike_bwheel_pos;
        break;
    default:
        return false;
    }
    *out = {100.0f * pos->x, 100.0f * pos->y, d, angle};
    return true;
}

// Builds the pose from the level start alone, without physics bodies. The wheel offsets are fixed
// distances turned by the start angle: with the start at (2, 3) and angle 0, kind 1 lands at
// render (253, 264.02).
bool editorPlacement(const GameData& game, int32_t kind, BikePartPlacement* out)
{
    const double sx = game.level_start.x, sy = game.level_start.y;
    const float t = game.level_start_angle;
    const double c = std::cos(double(t) * M_PI / 180.0), s = std::sin(double(t) * M_PI / 180.0);
    double x = sx, y = sy;
    if (kind == 1 || kind == 3 || kind == 5)
    {
        x = sx + 0.53 * c + 0.35980764 * s;
        y = sy - 0.35980764 * c + 0.53 * s;
    }
    else if (kind == 2 || kind == 4 || kind == 6)
    {
        x = sx - 0.55 * c + 0.35980764 * s;
        y = sy - 0.35980764 * c - 0.55 * s;
    }
    else if (kind != 0)
        return false;
    *out = {float(100.0 * x), float(100.0 * y), 0, t};
    return true;
}

// Shift of each kind in render units, applied by bikePartMatrix in the part's own turned frame.
const float kLocalOffsets[7][2] = {{-5, 0}, {0, 0}, {0, 0}, {-11, 23}, {30, 10}, {0, 0}, {0, 0}};
const float kCopyAlphas[4] = {1.0f, 25.0f / 255.0f, 15.0f / 255.0f, 5.0f / 255.0f};

} // namespace

bool liveBikePlacement(const GameData& game, int32_t kind, BikePartPlacement* out)
{
    const b2Body* wheel = nullptr;
    switch (kind)
    {
    case 0:
    {
        // Position comes from the player and angle from the main body, and either falls back to
        // zero by itself.
        const float px = game.player ? game.player->pos_x : 0.0f;
        const float py = game.player ? game.player->pos_y : 0.0f;
        const float angle = game.mainBody ? float(draw::degrees(physics::bodyAngle(game.mainBody))) : 0.0f;
        *out = {-100.0f * py, 100.0f * px, 0, angle};
        return true;
    }
    case 1:
    case 3:
    case 5:
        wheel = game.frontWheelBody;
        break;
    case 2:
    case 4:
    case 6:
        wheel = game.backWheelBody;
        break;
    default:
        return false;
    }
    // A wheel whose body is gone is not drawn, rather than left at the origin.
    if (!wheel)
        return false;
    *out = {};
    // The axes swap here: a wheel at physics (3, -2) is drawn at render (200, 300).
    out->x = -100.0f * wheel->GetPosition().y;
    out->y = 100.0f * wheel->GetPosition().x;
    out->angle = float(draw::degrees(physics::bodyAngle(wheel)));
    if (kind == 3 || kind == 4)
        out->angle = game.mainBody ? float(draw::degrees(physics::bodyAngle(game.mainBody))) : 0.0f;
    return true;
}

bool replayBikePlacement(const GameData& game, int32_t kind, BikePartPlacement* out)
{
    replay_position_frame f;
    // The frame is read only after ghostFrame has filled it.
    return ghostFrame(game, &f) && ghostPlacement(f, kind, 0.0f, out);
}

Mat4 bikePartMatrix(const BikePartPlacement& p, int32_t kind)
{
    Mat4 m = draw::placed(p.x, p.y, p.z, p.angle);
    // Multiplying on the right makes the offset turn with the part; the range test guards the
    // table against other kinds.
    if (kind >= 0 && kind < 7 && (kLocalOffsets[kind][0] != 0 || kLocalOffsets[kind][1] != 0))
        m = draw::multiply(m, draw::translation(kLocalOffsets[kind][0], kLocalOffsets[kind][1], 0));
    return m;
}

void computeBikeTransform(const GameData& game, float outPosition[2], float* outAngle)
{
    float p[2] = {0, 0};
    float a = 0;
    if (game.game_state == GameState::ReplayViewing)
    {
        if (game.replay_ghost_position_frames_count > 0)
            framePose(game.getReplayFrame(game.game_frame_count), p, &a);
    }
    else if (game.mainBody)
    {
        p[0] = game.mainBody->GetPosition().x;
        p[1] = game.mainBody->GetPosition().y;
        a = physics::bodyAngle(game.mainBody);
    }
    outPosition[0] = p[0] + 0.3f * std::cos(a) - 0.6f * std::sin(a);
    outPosition[1] = p[1] + 0.3f * std::sin(a) + 0.6f * std::cos(a);
    *outAngle = a;
}

void drawMascotModel(const WorldDraw& w, Tint tint, bool ghost, float x, float y, float z, float angle)
{
    const GameData& game = w.game;
    // The skull takes precedence over the chosen character. The index is not the character number:
    // character 1 uses model 0 and the others use model 1.
    const int32_t index = game.is_skull ? 2 : game.player_character == 1 ? 0 : 1;
    const RenderModel* model = w.engine.mascotModels[index];
    selectPassEffect(w);
    if (!model)
        return;
    // The angle arrives in radians, while draw::placed expects degrees.
    const Mat4 m = draw::multiply(draw::fromFloats(w.scene.viewMatrix),
                                  draw::placed(x, y, z, float(draw::degrees(angle))));
    for (int32_t n = model->nodeCount(); n-- > 0;)
    {
        if (draw::nameHas(model->nodeNames[n], "lee_"))
            continue;
        const TextureEntry* texture = findSprite(w, model->textureNames[n].c_str());
        if (ghost)
            w.render.setEffect(EffectAlphaTestAndBlendColorizeWriteDepth);
        else
            selectPassEffect(w);
        drawTinted(w, model->geometries[n], texture, m.m, tint, ghost ? 0.2f : 1.0f);
    }
}

void drawBike(const WorldDraw& w, Tint tint, bool ghost, bool replay)
{
    const GameData& game = w.game;
    const GameState state = game.game_state;
    replay_position_frame f;
    // A ghost without a frame for this moment draws nothing: the rider is skipped by the test
    // below and the parts by the early return, so f is never read unfilled.
    const bool hasFrame = ghost && ghostFrame(game, &f);

    float p[2] = {0, 0};
    float a = 0;
    if (hasFrame)
        framePose(f, p, &a);
    else if (state == GameState::LevelEditor)
    {
        p[0] = float(game.level_start.y);
        p[1] = float(-game.level_start.x);
        a = float(double(game.level_start_angle) / 180.0 * M_PI);
    }
    else if (game.mainBody)
    {
        p[0] = game.mainBody->GetPosition().x;
        p[1] = game.mainBody->GetPosition().y;
        a = physics::bodyAngle(game.mainBody);
    }
    if ((game.player_character == 0 || game.player_character == 1) && (!ghost || hasFrame))
    {
        float s[2] = {p[0] + 0.3f * std::cos(a) - 0.6f * std::sin(a),
                      p[1] + 0.3f * std::sin(a) + 0.6f * std::cos(a)};
        // After a crash the rider has a body of its own, so its position replaces the seat point
        // and the offsets are not added.
        if (!ghost && game.isCrashed && game.driverCreated && game.kostrelBody)
        {
            s[0] = game.kostrelBody->GetPosition().x;
            s[1] = game.kostrelBody->GetPosition().y;
            a = physics::bodyAngle(game.kostrelBody);
        }
        // In a replay the recorded bike is the main subject and is drawn solid at depth 0;
        // otherwise it is a faint ghost set back to -20.
        const bool ghostLook = ghost && !replay;
        drawMascotModel(w, tint, ghostLook, -100.0f * s[1], 100.0f * s[0], ghostLook ? -20.0f : 0.0f, a);
    }

    const RenderModel* model = w.engine.bikeModel;
    if (!model || (ghost && !hasFrame))
        return;
    const xt::Array<int32_t>& kinds = w.engine.bikePartKinds;
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    // Camera mode adds three fainter copies, with alphas from kCopyAlphas; copy 0 stays solid.
    const int32_t copies = game.camera_mode ? 4 : 1;
    for (int32_t c = 0; c < copies; ++c)
        for (int32_t n = 0; n < model->nodeCount() && n < kinds.count; ++n)
        {
            const int32_t kind = kinds[n];
            if (kind < 0 || kind >= 7)
                continue;
            if (kind == 5 || kind == 6)
                w.render.setEffect(EffectAlphaTestAndBlendColorize);
            else
                selectPassEffect(w);
            float alpha = 1.0f;
            float d = 0.0f;
            if (c >= 1)
            {
                w.render.setEffect(EffectAlphaTestAndBlendColorize);
                alpha = kCopyAlphas[c];
                d = -float(c);
            }
            // This comes after the copy settings because the ghost look must replace their effect,
            // alpha and depth.
            if (ghost && !replay)
            {
                w.render.setEffect(EffectAlphaTestAndBlendColorizeWriteDepth);
                alpha = 80.0f / 255.0f;
                d = -20.0f;
            }
            BikePartPlacement placement;
            const bool suspension = kind == 3 || kind == 4;
            const b2Body* sideWheel = kind == 3 ? game.frontWheelBody : game.backWheelBody;
            // Kinds 3 and 4 need their wheel's live body and an uncrashed bike, even when the
            // position comes from a ghost frame. Failing that, they are drawn only in the level
            // editor, from the level start.
            const bool suspensionLive = suspension && sideWheel && !game.isCrashed;
            bool ok;
            if (suspension && !suspensionLive)
                ok = !ghost && state == GameState::LevelEditor && editorPlacement(game, kind, &placement);
            else if (ghost)
                ok = ghostPlacement(f, kind, d, &placement);
            else if (state == GameState::LevelEditor && !suspension)
                ok = editorPlacement(game, kind, &placement);
            else
                ok = liveBikePlacement(game, kind, &placement);
            if (!ok)
                continue;
            const Mat4 m = draw::multiply(view, bikePartMatrix(placement, kind));
            const TextureEntry* texture = findSprite(w, model->textureNames[n].c_str());
            drawTinted(w, model->geometries[n], texture, m.m, tint, alpha);
        }
}
