// A fresh game state and physics world for each rig test, and small readers
// of what the rig built.
#pragma once

#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "world/BikeRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace rigtest
{

inline constexpr float kStep = 1.0f / 30.0f;

class RigTest : public support::GameStateTest
{
  protected:
    void SetUp() override { freshWorld(); }
    void TearDown() override
    {
        delete game().myWorld;
        game().myWorld = nullptr;
    }

    static b2World* world() { return game().myWorld; }

    // Throws the state and the world away and starts again.
    void freshWorld()
    {
        delete game().myWorld;
        restart().myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
    }

    // A flat floor whose top is the line x = 0 (x points up).
    b2Body* addFloor()
    {
        b2BodyDef def;
        b2Body* floor = world()->CreateBody(&def);
        b2PolygonShape shape;
        physics::setBox(shape, 0.5f, 50.0f, b2Vec2(-0.5f, 0.0f), 0.0f);
        floor->CreateFixture(&shape, 0.0f);
        return floor;
    }

    void step(int count, int iterations = 15)
    {
        for (int i = 0; i < count; ++i)
        {
            physics::stepWorld(world(), kStep, iterations, iterations);
        }
    }

    static int bodiesNamed(const char* name)
    {
        int n = 0;
        for (b2Body* b = world()->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            const char* bodyName = physics::bodyName(b);
            n += bodyName != nullptr && std::strcmp(bodyName, name) == 0;
        }
        return n;
    }

    static bool inWorld(const b2Body* body)
    {
        for (b2Body* b = world()->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b == body)
            {
                return true;
            }
        }
        return false;
    }

    static int jointsOfType(b2JointType type)
    {
        int n = 0;
        for (b2Joint* j = world()->GetJointList(); j != nullptr; j = j->GetNext())
        {
            n += j->GetType() == type;
        }
        return n;
    }

    static std::vector<b2Fixture*> fixturesInOrder(b2Body* body)
    {
        // Box2D keeps a body's fixtures newest first.
        std::vector<b2Fixture*> out;
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            out.insert(out.begin(), f);
        }
        return out;
    }

    // Half extents of an axis-aligned box fixture (as built, centre and turn aside).
    static b2Vec2 boxHalfExtents(const b2Fixture* fixture)
    {
        const auto* shape = static_cast<const b2PolygonShape*>(fixture->GetShape());
        b2Vec2 lo = shape->m_vertices[0], hi = shape->m_vertices[0];
        for (int i = 1; i < shape->m_count; ++i)
        {
            lo = b2Min(lo, shape->m_vertices[i]);
            hi = b2Max(hi, shape->m_vertices[i]);
        }
        return 0.5f * (hi - lo);
    }

    BikeRig rig;
};

} // namespace rigtest
