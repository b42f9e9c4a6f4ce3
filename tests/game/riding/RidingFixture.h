// A fresh game state, an engine block without sound and a physics world with
// a flat floor for each riding test, and the bike built on it.
#pragma once

#include "physics/Box2dAdapter.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "world/BikeRig.h"

#include <gtest/gtest.h>

namespace ridingtest
{

class RidingTest : public support::GameStateTest
{
  protected:
    // A test may start again from here.
    void SetUp() override
    {
        restart();
        EngineContext::destroy();
        ctx = &createEngine();
        game().player = new Player;
        game().myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
    }
    void TearDown() override
    {
        delete game().myWorld;
        game().myWorld = nullptr;
    }

    static b2World* world() { return game().myWorld; }

    // A flat floor whose top is the line x = 0 (x points up), tagged as the
    // world boundary.
    b2Body* addFloor(int tag = 1)
    {
        b2BodyDef def;
        b2Body* floor = world()->CreateBody(&def);
        b2PolygonShape shape;
        physics::setBox(shape, 0.5f, 50.0f, b2Vec2(-0.5f, 0.0f), 0.0f);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.userData.pointer = physics::tagUserData(tag);
        floor->CreateFixture(&fd);
        return floor;
    }

    // The bike standing on the floor.
    void buildBike()
    {
        addFloor();
        rig.createMotorbike(game(), 0.65f, 0.0f, 0.0f);
    }

    EngineContext* ctx = nullptr;
    BikeRig rig;
};

} // namespace ridingtest
