
/*
 * Poses and draws the rider, one model node at a time, from ten numbered body parts. A part's pose
 * comes from a recorded replay frame, from its ragdoll body after a crash, or from the joint
 * positions of the riding driver. The same pose code serves the visible rider and the matrices
 * handed out for the rider's shadows, so the two line up. Ghost and trail copies differ from the
 * plain rider only in effect, opacity and depth.
 */
#include <cmath>
#include <cstring>

#include "physics/Box2dAdapter.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/DrawMath.h"
#include "world/draw/WorldDraw.h"

namespace
{

using draw::Mat4;

// Ties a part number to its ragdoll body, its fields in a recorded frame and its depth offset.
// Member pointers let one routine serve every part.
struct PartRow
{
    b2Body* GameData::*ragdoll;
    bool quarterTurn; // of the ragdoll limb
    ReplayVec2 replay_position_frame::*pos;
    float replay_position_frame::*angle;
    float depth;
};

// The row order is the part numbering used by livePose and by the part kinds of the driver model:
// body, head, then upper and lower halves of the right arm, left arm, right leg and left leg.
// Reordering rows would pose the wrong limbs.
const PartRow kParts[10] = {
    {&GameData::ragdollBody, false, &replay_position_frame::driver_body_pos,
     &replay_position_frame::driver_body_angle, 0},
    {&GameData::ragdollHead, false, &replay_position_frame::driver_head_pos,
     &replay_position_frame::driver_head_angle, 0},
    {&GameData::ragdollArmR1, true, &replay_position_frame::driver_rarms1_pos,
     &replay_position_frame::driver_rarms1_angle, 22},
    {&GameData::ragdollArmR2, true, &replay_position_frame::driver_rarms2_pos,
     &replay_position_frame::driver_rarms2_angle, 22},
    {&GameData::ragdollArmL1, true, &replay_position_frame::driver_larms1_pos,
     &replay_position_frame::driver_larms1_angle, -22},
    {&GameData::ragdollArmL2, true, &replay_position_frame::driver_larms2_pos,
     &replay_position_frame::driver_larms2_angle, -22},
    {&GameData::ragdollLegR1, true, &replay_position_frame::driver_rlegs1_pos,
     &replay_position_frame::driver_rlegs1_angle, 12},
    {&GameData::ragdollLegR2, true, &replay_position_frame::driver_rlegs2_pos,
     &replay_position_frame::driver_rlegs2_angle, 14},
    {&GameData::ragdollLegL1, true, &replay_position_frame::driver_llegs1_pos,
     &replay_position_frame::driver_llegs1_angle, -12},
    {&GameData::ragdollLegL2, true, &replay_position_frame::driver_llegs2_pos,
     &replay_position_frame::driver_llegs2_angle, -14},
};

point midpoint(const point& a, const point& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The live pose of a part: physics position and angle in radians.
void livePose(const GameData& game, int32_t part, double* x, double* y, double* angle)
{
    point p;
    double a = 0;
    switch (part)
    {
    case 0:
        if (game.mainBody)
        {
            p = game.driver_pos;
            a = physics::bodyAngle(game.mainBody) + game.driver_angle;
        }
        break;
    case 1:
        p = game.head_pos;
        a = game.head_angle;
        break;
    // Left and right limbs share one set of joints, so parts 2 and 4 get the same pose here and
    // are told apart only by the depths 22 and -22 in the table.
    case 2:
    case 4:
        p = midpoint(game.armb, game.armm);
        a = game.driver_angle_arm_r_s1;
        break;
    case 3:
    case 5:
        p = midpoint(game.armm, game.arme);
        a = game.driver_angle_arm_r_s2;
        break;
    case 6:
    case 8:
        p = midpoint(game.legb, game.legm);
        // Leg angles need a quarter turn to match the model's limbs, while the arm angles above
        // are used as they are.
        a = double(game.driver_angle_leg_r_s1) + M_PI / 2;
        break;
    // Parts 7 and 9, the lower legs.
    default:
        p = midpoint(game.legm, game.lege);
        a = double(game.driver_angle_leg_r_s2) + M_PI / 2;
        break;
    }
    *x = p.x;
    *y = p.y;
    *angle = a;
}

// translate x rotate of one part from its pose source, z0 added to its depth.
Mat4 partTransform(const GameData& game, int32_t part, const replay_position_frame* frame, float z0)
{
    const PartRow& row = kParts[part];
    const float z = z0 + row.depth;
    // Recorded poses are already in the drawn orientation with angles in degrees, so they are only
    // scaled. They take priority over the ragdoll and the live pose.
    if (frame)
    {
        const ReplayVec2& pos = frame->*row.pos;
        return draw::placed(100.0f * pos.x, 100.0f * pos.y, z, frame->*row.angle);
    }
    double x, y, angle;
    const b2Body* body = game.*row.ragdoll;
    // All three conditions matter: until the ragdoll exists, or if this limb has no body, the part
    // falls back to the riding pose.
    if (game.isCrashed && game.driverCreated && body)
    {
        x = body->GetPosition().x;
        y = body->GetPosition().y;
        angle = double(physics::bodyAngle(body)) + (row.quarterTurn ? M_PI / 2 : 0.0);
    }
    else
        livePose(game, part, &x, &y, &angle);
    // Physics space is turned a quarter turn on the way to drawing space: physics (3, 2) becomes
    // (-200, 300).
    return draw::placed(float(-100.0 * y), float(100.0 * x), z, float(draw::degrees(angle)));
}

const float kTrailAlphas[4] = {1.0f, 25.0f / 255.0f, 15.0f / 255.0f, 5.0f / 255.0f};

} // namespace

// Writes 16 floats in world space, without the view matrix and with no ghost or trail depth added.
// A part outside 0 to 9 yields the identity.
void computeRiderPartTransforms(const GameData& game, int32_t part, float* out)
{
    Mat4 m = Mat4::identity();
    if (part >= 0 && part < 10)
    {
        replay_position_frame f;
        // The recorded frame is read only after the check that it exists; otherwise the live pose
        // is used.
        const bool replay = game.game_state == GameState::ReplayViewing && game.game_frame_count >= 1 &&
                            game.isGhostForFrame(game.game_frame_count);
        if (replay)
            f = game.getReplayFrame(game.game_frame_count);
        m = partTransform(game, part, replay ? &f : nullptr, 0);
    }
    std::memcpy(out, m.m, sizeof m.m);
}

// With ghost set, the pose comes from the recording and nothing is drawn when it has no frame for
// the current count. With replay also set, that recorded rider is drawn solid instead of as a
// faint ghost.
void drawRider(const WorldDraw& w, int32_t trailIndex, Tint tint, bool ghost, bool replay)
{
    const GameData& game = w.game;
    const RenderModel* model = w.engine.driverModel;
    if (!model)
        return;
    replay_position_frame f;
    const bool hasFrame = ghost && game.game_frame_count >= 1 && game.isGhostForFrame(game.game_frame_count);
    if (ghost && !hasFrame)
        return;
    if (hasFrame)
        f = game.getReplayFrame(game.game_frame_count);
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    const xt::Array<int32_t>& kinds = w.engine.driverPartKinds;
    for (int32_t n = 0; n < model->nodeCount() && n < kinds.count; ++n)
    {
        const int32_t kind = kinds[n];
        // Nodes that are not one of the ten parts have no pose and are skipped.
        if (kind < 0 || kind >= 10)
            continue;
        selectPassEffect(w);
        w.render.setLight(w.engine.light);
        w.render.setLightIntensity(1.0f);
        float alpha = 1.0f;
        float z0 = 0.0f;
        // Copy 2, for example, gets alpha 15/255 and sits 2 units back. Copy 0 stays solid at its
        // normal depth.
        if (trailIndex >= 1 && game.camera_mode)
        {
            w.render.setEffect(EffectAlphaTestAndBlendColorize);
            alpha = trailIndex <= 3 ? kTrailAlphas[trailIndex] : 1.0f;
            z0 = -float(trailIndex);
        }
        // This comes after the trail settings on purpose: a ghost copy drops the trail's alpha and
        // depth and always uses 80/255 and -20.
        if (ghost && !replay)
        {
            w.render.setEffect(EffectAlphaTestAndBlendColorizeWriteDepth);
            alpha = 80.0f / 255.0f;
            z0 = -20.0f;
        }
        const Mat4 m = draw::multiply(view, partTransform(game, kind, ghost ? &f : nullptr, z0));
        const TextureEntry* texture = findSprite(w, model->textureNames[n].c_str());
        drawTinted(w, model->geometries[n], texture, m.m, tint, alpha);
    }
}
