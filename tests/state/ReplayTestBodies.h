#pragma once
// Bodies for the replay tests: a small circle at a pose, in the given world.

#include <box2d/box2d.h>

inline b2Body* makeReplayTestBody(b2World& world, float x, float y, float angle,
                                  b2BodyType type = b2_dynamicBody)
{
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    def.angle = angle;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 0.3f;
    body->CreateFixture(&shape, 1.0f);
    return body;
}
