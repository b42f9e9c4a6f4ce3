/*
 * Prepares and queues the stencil shadow volumes of the rider, the bike, the mascot and the
 * level's elements. Casters are loaded from model scenes, extruded along the light direction into
 * volumes, and queued with a model-view matrix. Static elements are extruded once on a build call
 * and then only queued, moving elements and the rig are extruded again each frame, and the mascot
 * is extruded whenever it is queued. Queueing also grows the screen area that the overlay's
 * darkening covers, so the view, projection and viewport of the frame must be set first.
 */
#include <cstring>

#include "assets/SpriteSlots.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/ShadowCaster.h"
#include "world/ElementShadowCasters.h"
#include "world/ShadowCasterDraw.h"
#include "world/ShadowCasterGeometry.h"
#include "world/ShadowReach.h"
#include "world/draw/BikePlacement.h"
#include "world/draw/DrawMath.h"
#include "world/draw/WorldDraw.h"
#include "xt/resources/PodScene.h"

namespace
{

using draw::Mat4;

// Indexed by rider part number, so the order has to match the part table used to pose the rider.
const char* const kRiderCasterNodes[EngineContext::kRiderCasterCount] = {
    "driver_body",        "driver_head_01",     "driver_arm_right_s1", "driver_arm_right_s2",
    "driver_arm_left_s1", "driver_arm_left_s2", "driver_leg_right_s1", "driver_leg_right_s2",
    "driver_leg_left_s1", "driver_leg_left_s2",
};
// Indexed by bike part kind: 0 is the frame, 1 the front wheel, 2 the back wheel.
const char* const kBikeCasterNodes[3] = {"bike_body", "bike_front_wheel", "bike_back_wheel"};

bool castsNoMovingShadow(int32_t type)
{
    return type == 28 || type == 31 || type == 56 || type == 57 || type == 60;
}

// The unsigned cast turns a negative index into a huge one, so a single comparison rejects both
// ends. An element beyond the flags counts as not visible.
bool visible(const EngineContext& engine, int32_t i)
{
    return uint32_t(i) < engine.visibleFlags.count && engine.visibleFlags.data[i];
}

ShadowCaster* elementCaster(const EngineContext& engine, int32_t i)
{
    return uint32_t(i) < engine.shadowCasters.count ? &engine.shadowCasters.data[i] : nullptr;
}

// Type 0 and types past the table have no scene, which makes callers skip the element.
const PodScene* typePod(const EngineContext& engine, const myElement& e)
{
    return e.type >= 1 && e.type < EngineContext::kElementTypeCount ? engine.objectPods[e.type] : nullptr;
}

// The filter shared by extruding and drawing. Both have to agree, or a volume would be drawn that
// was not extruded for this frame.
bool movingElement(const myElement* e)
{
    return e && e->type >= 1 && e->dynamic && !e->removed && !castsNoMovingShadow(e->type);
}

// Whether the bike part has a volume now: the frame and wheels, while their
// bodies exist or, in replay viewing, while the ghost run has a frame.
bool bikeBodyExists(const GameData& game, int32_t kind)
{
    BikePartPlacement unused;
    if (game.game_state == GameState::ReplayViewing)
        return kind >= 0 && kind <= 2 && replayBikePlacement(game, kind, &unused);
    switch (kind)
    {
    case 0:
        return game.mainBody != nullptr;
    case 1:
        return game.frontWheelBody != nullptr;
    case 2:
        return game.backWheelBody != nullptr;
    default:
        return false;
    }
}

Mat4 bikeCasterMatrix(const GameData& game, int32_t kind)
{
    BikePartPlacement p;
    // Outside replay viewing, or when the recording has no placement for this part, the live
    // bodies give the pose.
    if (game.game_state != GameState::ReplayViewing || !replayBikePlacement(game, kind, &p))
        liveBikePlacement(game, kind, &p);
    return bikePartMatrix(p, kind);
}

// Whether no node before n casts.
bool lastCaster(const EngineContext& engine, const PodScene& pod, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        if (!castsNoShadow(engine, pod.nodes[k].name))
            return false;
    return true;
}

// Calls f(kind) once for every kind in [0, limit) that some node of the model
// has. A part drawn from several nodes (a frame and its fittings, a wheel and
// its hub) has one caster, so it loads, extrudes and draws once.
template <typename F> void forEachPartKind(const xt::Array<int32_t>& kinds, int32_t limit, F f)
{
    // One bit per kind already handled. Kinds {2, -1, 2, 5} with a limit of 10 call f(2) and f(5).
    // The limit must stay within the 32 bits of the mask, which the assertion checks for the
    // rider.
    uint32_t seen = 0;
    static_assert(EngineContext::kRiderCasterCount <= 32);
    for (int32_t n = 0; n < kinds.count; ++n)
    {
        const int32_t k = kinds[n];
        if (k < 0 || k >= limit || (seen & (1u << k)))
            continue;
        seen |= 1u << k;
        f(k);
    }
}

// Calls f(caster, model matrix) for every rider part of the driver model and
// every bike part whose body exists.
template <typename F> void forEachRigPart(const WorldDraw& w, F f)
{
    EngineContext& engine = w.engine;
    const GameData& game = w.game;
    // One buffer is reused for all parts; each matrix is copied out before the callback gets it.
    float m[16];
    forEachPartKind(engine.driverPartKinds, EngineContext::kRiderCasterCount,
                    [&](int32_t k)
                    {
                        computeRiderPartTransforms(game, k, m);
                        f(engine.riderCasters[k], draw::fromFloats(m));
                    });
    forEachPartKind(engine.bikePartKinds, 3,
                    [&](int32_t k)
                    {
                        if (bikeBodyExists(game, k))
                            f(engine.bikeCasters[k], bikeCasterMatrix(game, k));
                    });
}

const TextureEntry* red(const WorldDraw& w)
{
    return w.engine.uiSprites[sprites::slot("red01.png")];
}

// The rectangle the volume covers on screen is added to the stencil area. A volume drawn without
// this step could leave shadow outside the area that gets darkened.
void queue(const WorldDraw& w, const ShadowCaster& caster, const Mat4& modelView)
{
    drawShadowCaster(caster, w.render, red(w), modelView.m);
    w.render.growStencilArea(
        shadowVolumeRect(caster, modelView.m, w.scene.projectionMatrix, w.scene.viewport));
}

// The part's own caster node ("<part>_caster", never drawn) when the model
// has one, else the part's drawn node.
void loadRigCaster(ShadowCaster& caster, const PodScene& pod, const char* part)
{
    const std::string own = std::string(part) + "_caster";
    for (uint32_t n = 0; n < pod.numMeshNodes; ++n)
        if (pod.nodes[n].name == own)
            return caster.loadFromPod(pod, own.c_str());
    caster.loadFromPod(pod, part);
}

} // namespace

// The mascot is picked here from the current character and skull flag, so a later change of either
// shows in the shadow only after loading again.
void loadRigShadowCasters(const WorldDraw& w)
{
    EngineContext& engine = w.engine;
    const GameData& game = w.game;
    if (engine.driverPod)
        forEachPartKind(engine.driverPartKinds, EngineContext::kRiderCasterCount,
                        [&](int32_t k)
                        { loadRigCaster(engine.riderCasters[k], *engine.driverPod, kRiderCasterNodes[k]); });
    if (engine.bikePod)
        forEachPartKind(engine.bikePartKinds, 3,
                        [&](int32_t k)
                        { loadRigCaster(engine.bikeCasters[k], *engine.bikePod, kBikeCasterNodes[k]); });
    // The scene index and the node name are chosen by the same tests and must stay in step: the
    // skull wins over any character, character 1 uses scene 0, and the rest use scene 1. If the
    // chosen scene is absent, the mascot caster is left as it was.
    const int32_t scene = game.is_skull ? 2 : game.player_character == 1 ? 0 : 1;
    const char* node = game.is_skull ? "Skull" : game.player_character == 1 ? "Kostrel" : "YoungKostrel";
    if (engine.mascotPods[scene])
        engine.mascotCaster.loadFromPod(*engine.mascotPods[scene], node);
}

// Extrudes the volumes that change with the pose. It has to run before the volumes are queued and
// after the rig casters are loaded.
void buildMovingShadowVolumes(const WorldDraw& w)
{
    EngineContext& engine = w.engine;
    const GameData& game = w.game;
    const float* light = engine.lightDirection;
    forEachRigPart(w,
                   [light, &game](ShadowCaster& caster, const Mat4& m) {
                       // Rig volumes are given a reach worked out against the physics world; the
                       // element volumes below are extruded without one.
                       extrudeShadowCaster(caster, m.m, light, shadowReach(game.myWorld, caster, m.m, light));
                   });
    float m[16];
    for (int32_t i = 0; i < game.propCount; ++i)
    {
        const myElement* e = game.getElement(i);
        ShadowCaster* caster = elementCaster(engine, i);
        if (!visible(engine, i) || !movingElement(e) || !caster)
            continue;
        const PodScene* pod = typePod(engine, *e);
        if (!pod)
            continue;
        // Every node would extrude the same matrix again: once gives the same volume.
        bool casts = false;
        // One node without "lee_" in its name is enough for the element to cast.
        for (uint32_t n = 0; n < pod->numMeshNodes && !casts; ++n)
            casts = pod->nodes[n].name.find("lee_") == std::string::npos;
        if (!casts)
            continue;
        computeElementModelMatrix(game, i, m);
        extrudeShadowCaster(*caster, m, light);
    }
}

// One walk serves two jobs, so building and drawing apply the same element filter and the same
// matrices. With build set it extrudes, otherwise it queues.
void updateStaticShadowVolumes(const WorldDraw& w, bool build)
{
    EngineContext& engine = w.engine;
    const GameData& game = w.game;
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    float e4[16];
    for (int32_t i = 0; i < game.propCount; ++i)
    {
        // Building ignores visibility so that an element scrolled into view later already has its
        // volume.
        if (!build && !visible(engine, i))
            continue;
        const myElement* e = game.getElement(i);
        ShadowCaster* caster = elementCaster(engine, i);
        if (!e || e->type < 1 || e->dynamic || e->removed || !caster)
            continue;
        const PodScene* pod = typePod(engine, *e);
        if (!pod)
            continue;
        computeElementModelMatrix(game, i, e4);
        const Mat4 element = draw::fromFloats(e4);
        // For these two types each node's own world matrix is applied as well; for the others all
        // nodes share the element's matrix.
        const bool checkpoint = e->type == 11 || e->type == 58;
        // Each extrusion replaces the last, so building needs only the walk's
        // last node (the first that casts); drawing queues every node's copy.
        for (uint32_t n = pod->numMeshNodes; n-- > 0;)
        {
            if (castsNoShadow(engine, pod->nodes[n].name))
                continue;
            // The view matrix is left out when building because the volume is extruded in world
            // terms and has to stay valid while the camera moves.
            Mat4 m = build ? element : draw::multiply(view, element);
            if (checkpoint)
                m = draw::multiply(m, pod->worldMatrix(n));
            if (!build)
                queue(w, *caster, m);
            else if (lastCaster(engine, *pod, n))
                extrudeShadowCaster(*caster, m.m, engine.lightDirection);
        }
    }
}

void drawRigShadowVolumes(const WorldDraw& w)
{
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    forEachRigPart(w, [&w, &view](ShadowCaster& caster, const Mat4& m)
                   { queue(w, caster, draw::multiply(view, m)); });
}

// The pose comes in from the caller, so the volume is extruded right here. The front and back face
// runs of one frame pass the same pose and so get the same volume.
void drawMascotShadowVolume(const WorldDraw& w, float x, float y, float z, float angle)
{
    float m[16];
    makeModelMatrix(x, y, z, angle, m);
    const float* light = w.engine.lightDirection;
    extrudeShadowCaster(w.engine.mascotCaster, m, light,
                        shadowReach(w.game.myWorld, w.engine.mascotCaster, m, light));
    queue(w, w.engine.mascotCaster,
          draw::multiply(draw::fromFloats(w.scene.viewMatrix), draw::fromFloats(m)));
}

void drawDynamicShadowVolumes(const WorldDraw& w)
{
    const EngineContext& engine = w.engine;
    const GameData& game = w.game;
    const Mat4 view = draw::fromFloats(w.scene.viewMatrix);
    float m[16];
    for (int32_t i = 0; i < game.propCount; ++i)
    {
        const myElement* e = game.getElement(i);
        const ShadowCaster* caster = elementCaster(engine, i);
        // These are the same conditions as in buildMovingShadowVolumes.
        if (!visible(engine, i) || !movingElement(e) || !caster)
            continue;
        const PodScene* pod = typePod(engine, *e);
        if (!pod)
            continue;
        computeElementModelMatrix(game, i, m);
        const Mat4 mv = draw::multiply(view, draw::fromFloats(m));
        // An element with three casting nodes queues its volume three times. That counts three up
        // and three down, so lit pixels still return to the base value.
        for (uint32_t n = pod->numMeshNodes; n-- > 0;)
            if (pod->nodes[n].name.find("lee_") == std::string::npos)
                queue(w, *caster, mv);
    }
}

// Frees the geometry of the element, rider, bike and mascot casters. The caster objects themselves
// stay in the engine context.
void releaseShadowVolumes(EngineContext& engine)
{
    for (uint32_t i = 0; i < engine.shadowCasters.count; ++i)
        engine.shadowCasters.data[i].releaseGeometry();
    for (ShadowCaster& c : engine.riderCasters)
        c.releaseGeometry();
    for (ShadowCaster& c : engine.bikeCasters)
        c.releaseGeometry();
    engine.mascotCaster.releaseGeometry();
}
