// A small level that stands in for the level loader in the snapshot tests and
// benchmark: checkpoints, coins and crates with square outlines, the world
// boundary, the prop bodies, the rig at the player's position, the race reset
// and a two-frame ghost of the level's own.
#pragma once

#include "state/Animations.h"
#include "state/GameData.h"
#include "world/BikeRig.h"
#include "world/PropBodies.h"

namespace snapshottest
{

inline constexpr int32_t kCheckpoints = 3;
inline constexpr int32_t kCoins = 4;

inline myElement* addTestElement(GameData& g, int32_t type, const char* name, float x, float y, int32_t tag)
{
    auto* e = new myElement();
    e->type = type;
    e->name = name;
    e->translation = {x, y, 0.0f};
    e->user_data = tag;
    e->dynamic = type == 20;
    e->edge_count = 4;
    e->initEdge(16);
    const float h = 0.2f;
    e->setEdge(0, -h, -h, h, -h);
    e->setEdge(1, h, -h, h, h);
    e->setEdge(2, h, h, -h, h);
    e->setEdge(3, -h, h, -h, -h);
    g.addElement(e);
    return e;
}

// Empties the world (and the rig handles with it) and builds the level.
inline int32_t buildTestLevel(GameData& g, int32_t crates, bool addDynamic)
{
    for (b2Body* b = g.myWorld->GetBodyList(); b;)
    {
        b2Body* next = b->GetNext();
        g.myWorld->DestroyBody(b);
        b = next;
    }
    for (b2Body** handle : {&g.mainBody, &g.frontWheelBody, &g.backWheelBody, &g.driverCollisionBody,
                            &g.driverPickupBody, &g.kostrelBody, &g.edgeBody})
        *handle = nullptr;
    g.motor_front = nullptr;
    g.motor_back = nullptr;
    g.clearElements();
    g.clearCheckpoints();
    g.edgeBody = props::createWorldBoundary(g.myWorld);
    for (int32_t i = 0; i < kCheckpoints; ++i)
        addTestElement(g, 11, "le_checkpoint", 300.0f + 400.0f * float(i), 60.0f, 6);
    for (int32_t i = 0; i < kCoins; ++i)
        addTestElement(g, 15, "le_coin", 200.0f + 150.0f * float(i), 80.0f, 7);
    for (int32_t i = 0; i < crates; ++i)
        addTestElement(g, 20, "le_crate", 100.0f + 120.0f * float(i % 100), 60.0f + 130.0f * float(i / 100),
                       10);
    for (int32_t i = 0; i < g.propCount; ++i)
        if (g.elements[i]->type == 11)
            g.addCheckpoint(point{0.01 * g.elements[i]->translation.x, 0.01 * g.elements[i]->translation.y},
                            0.0f, g.elements[i]->uid, 11);
    props::addPropEdges(g, addDynamic);
    if (!g.player)
        g.player = new Player();
    BikeRig().createMotorbike(g, g.player->pos_x, g.player->pos_y, g.player->angle);
    g.isCrashed = false;
    g.driverCreated = false;
    g.isFinished = false;
    g.race_countdown = true;
    g.removed_coins_count = 0;
    g.removed_coins_queue_count = 0;
    g.nitro_fuel_amount = 0.0f;
    g.game_frame_count = 0;
    g.replay_ghost_position_frames_count = 2;
    g.replay_ghost_position[0].frame_time = 1;
    g.replay_ghost_position[1].frame_time = 2;
    g.ghost_replay_time = 4321;
    g.replay_position_frames_count = 0;
    g.replay_sfx_frames_count = 0;
    g.game_state = GameState::Race;
    g.animator->initAnimations();
    return 0;
}

} // namespace snapshottest
