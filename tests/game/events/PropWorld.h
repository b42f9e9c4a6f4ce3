#pragma once
// A small physics world of level props for the pickup and explosion rules:
// each prop an element with one box body that names its uid, as the level's
// prop bodies do.

#include <box2d/box2d.h>

#include "RaceFixture.h"
#include "physics/Box2dAdapter.h"
#include "world/PropBodies.h"

class PropWorldFixture : public RaceFixture
{
  protected:
    PropWorldFixture()
    {
        g.myWorld = &world;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        g.mainBody = world.CreateBody(&def);
    }
    ~PropWorldFixture() override
    {
        for (int32_t i = 0; i < g.propCount; ++i)
            if (myElement* e = g.getElement(i))
                e->bBody = nullptr;
        g.mainBody = nullptr;
        g.myWorld = nullptr;
    }

    // A prop of the type at physics (x, y); a box of 1 kg when dynamic.
    myElement& prop(int32_t type, float x, float y, bool dynamic = false, int tag = props::kTagSolid)
    {
        myElement* e = new myElement;
        e->type = type;
        const int32_t uid = g.addElement(e);
        EXPECT_NE(uid, 0);
        b2BodyDef def;
        def.type = dynamic ? b2_dynamicBody : b2_staticBody;
        def.position.Set(x, y);
        def.userData.pointer = physics::recordUserData(props::propBodyRecord(uid));
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 1.0f;
        fd.userData.pointer = physics::tagUserData(tag);
        body->CreateFixture(&fd);
        e->bBody = body;
        return *e;
    }
    int bodyCount() const { return world.GetBodyCount(); }

    b2World world{b2Vec2(0.0f, 0.0f)};
};
