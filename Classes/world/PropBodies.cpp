/*
 * Builds the Box2D bodies of a level: a static boundary and one body per placed prop, with a
 * circle or a decomposed outline as its collision shape. addPropEdges walks the element table,
 * sorts each prop into a bomb, big pumpkin, other dynamic or fixed case, and tags its fixtures.
 * Bodies point to records kept in a static map, while elements point back to their bodies through
 * bBody. The world must not be in the middle of a step when bodies are made or torn loose.
 */
#include "world/PropBodies.h"

#include "state/GameData.h"
#include "world/ConvexDecomposition.h"
#include "world/PropCatalogue.h"
#include "xt/base/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace props
{

namespace
{

// The record's name points into text of the same object, so a NamedRecord must stay at its address
// once filled. Twelve bytes hold the longest int32_t, "-2147483648", with its terminator.
struct NamedRecord
{
    physics::BodyRecord record;
    char text[12] = {};
};

constexpr float kToMetres = 0.01f;

bool startsWithLe(const std::string& name)
{
    return name.size() >= 3 && name.compare(0, 3, "le_") == 0;
}

bool changeableTexture(const myElement& e, int32_t texture)
{
    // Signs are excluded because their texture_id must not be read as a material: a sign with
    // texture 4 stays fixed.
    return e.type != kTypeSign && e.can_change_texture && e.texture_id == texture;
}

// A tag outside 1..16 (an element that never met the catalogue) is read as a
// solid prop, the catalogue's answer for a type it does not know.
std::uintptr_t tagData(int32_t tag)
{
    if (tag < physics::kMinFixtureTag || tag > physics::kMaxFixtureTag)
    {
        tag = kTagSolid;
    }
    return physics::tagUserData(tag);
}

b2FixtureDef baseFixture()
{
    b2FixtureDef def;
    def.friction = 0.2f;
    def.restitution = 0.0f;
    def.density = 0.0f;
    def.filter.categoryBits = 0x0001;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    def.isSensor = false;
    return def;
}

void addBoundaryBox(b2Body* body, float hx, float hy, const b2Vec2& centre)
{
    b2PolygonShape shape;
    [[maybe_unused]] const bool ok = physics::setBox(shape, hx, hy, centre, 0.0f);
    assert(ok);
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = 7.0f;
    def.density = 0.0f;
    def.restitution = 0.0f;
    def.isSensor = false;
    def.userData.pointer = physics::tagUserData(kTagBoundary);
    // CreateFixture clones the shape, so the local one may go out of scope here.
    body->CreateFixture(&def);
}

// One circle of the given radius centred on the body; nothing for a radius
// that is not positive or too large for its mass to stay finite.
bool addCircle(b2Body* body, b2FixtureDef def, float radius)
{
    // Written as negated comparisons so that a NaN radius is refused too.
    if (!(radius > 0.0f) || !(radius <= physics::kMaxShapeExtent))
    {
        return false;
    }
    b2CircleShape circle;
    circle.m_radius = radius;
    def.shape = &circle;
    body->CreateFixture(&def);
    return true;
}

void addOutline(const myElement& e, b2Body* body, const b2FixtureDef& def)
{
    // A segment takes four floats, so the stored data caps the count: an edge_count of 10 with 32
    // floats gives 8 segments.
    const int32_t segments = std::min<int32_t>(e.edge_count, static_cast<int32_t>(e.edge.size() / 4));
    if (segments < 3)
    {
        // Fewer than three points enclose no area; the body then stays without a fixture.
        return;
    }
    std::vector<b2Vec2> points(static_cast<size_t>(segments));
    const int32_t n = propOutline(e, points.data(), segments);
    const convex::DecomposeResult result =
        convex::DecomposeToFixtures(convex::b2Polygon(points.data(), n), body, def);
    if (result.tooLong)
    {
        xt::logPrintf("[ERROR] addPropEdges: the outline of element %d (%s) has %d points, more than %d; it "
                      "collides with nothing.\n",
                      e.uid, e.name.c_str(), n, convex::kMaxOutlineVertices);
    }
    if (result.collapsed > 0)
    {
        xt::logPrintf("[INFO] addPropEdges: %d collision pieces of element %d (%s) are too small to "
                      "collide and were left out.\n",
                      result.collapsed, e.uid, e.name.c_str());
    }
}

b2Body* createPropBody(b2World* world, const myElement& e, bool dynamic)
{
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    // The quarter turn from the render frame into the physics frame.
    def.position.Set(kToMetres * e.translation.y, -kToMetres * e.translation.x);
    // The prop's own angle is already turned into the outline points by propOutline; setting it
    // here as well would turn the prop twice.
    def.angle = 0.0f;
    // A sleeping body is not simulated until something wakes it, so loose props rest where the
    // level placed them.
    def.awake = false;
    def.allowSleep = true;
    def.linearDamping = 0.0f;
    def.angularDamping = 0.0f;
    // Angular damping slows the spin of the two types that get a circle; other bodies keep zero.
    if (dynamic && e.type == kTypeBomb)
    {
        def.angularDamping = 2.0f;
    }
    else if (dynamic && e.type == kTypeBigPumpkin)
    {
        def.angularDamping = 0.75f;
    }
    def.userData.pointer = physics::recordUserData(propBodyRecord(e.uid));
    return world->CreateBody(&def);
}

} // namespace

bool isDynamicKind(const myElement& e)
{
    // A prop is dynamic by its type or by texture 4, so a fixed type such as 41 becomes dynamic
    // when that texture is chosen.
    return isDynamicTemplateType(e.type) || changeableTexture(e, kTextureDynamic);
}

bool isCrumblingKind(const myElement& e)
{
    // A dynamic type with texture 3 also answers true here, but addPropEdges tests for dynamic
    // first and tags it as such.
    return changeableTexture(e, kTextureCrumbling);
}

bool isSensorKind(const myElement& e)
{
    // Sensors report overlaps without pushing back. By the catalogue these are checkpoints, coin,
    // sign, jet-pack, pillar, backwalls and golden kostrel. Only the fixed case of addPropEdges
    // asks, so a backwall with texture 4 becomes a solid dynamic body.
    switch (e.type)
    {
    case 11:
    case 15:
    case 16:
    case 17:
    case 25:
    case 27:
    case 52:
    case 58:
    case 59:
        return true;
    default:
        return false;
    }
}

b2Body* createWorldBoundary(b2World* world)
{
    assert(world != nullptr && !world->IsLocked());
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0.0f, 0.0f);
    def.angle = 0.0f;
    def.userData.pointer = physics::recordUserData(&kEdgeBody);
    b2Body* body = world->CreateBody(&def);
    addBoundaryBox(body, 1.0f, 2000.0f, b2Vec2(-1.0f, -1000.0f));
    // Half extents 50 and 3 around y = 2400 put the wall's inner face at y = 2397, reaching from x
    // = -51 to 49; the other wall mirrors it at y = -2397.
    addBoundaryBox(body, 50.0f, 3.0f, b2Vec2(-1.0f, 2400.0f));
    addBoundaryBox(body, 50.0f, 3.0f, b2Vec2(-1.0f, -2400.0f));
    return body;
}

const physics::BodyRecord* propBodyRecord(int32_t uid)
{
    // Each record is allocated on its own, so growth of the map never moves one that a body points
    // to. Records are not erased.
    static std::unordered_map<int32_t, std::unique_ptr<NamedRecord>> records;
    std::unique_ptr<NamedRecord>& slot = records[uid];
    if (!slot)
    {
        slot = std::make_unique<NamedRecord>();
        std::snprintf(slot->text, sizeof slot->text, "%d", uid);
        slot->record = physics::BodyRecord{physics::BodyKind::Prop, uid, slot->text};
    }
    return &slot->record;
}

int32_t propOutline(const myElement& e, b2Vec2* points, int32_t capacity)
{
    const int32_t segments = std::min<int32_t>(e.edge_count, static_cast<int32_t>(e.edge.size() / 4));
    const int32_t n = std::min(segments, capacity);
    const float alpha = e.angle * b2_pi / 180.0f;
    const float c = std::cos(alpha);
    const float s = std::sin(alpha);
    for (int32_t k = 0; k < n; ++k)
    {
        const float ex = e.getEdge(4 * k);
        const float ey = e.getEdge(4 * k + 1);
        // The turn comes first and the mirroring after it: at 90 degrees the point (1, 0) becomes
        // (0, 1), and (0, -1) when mirrored.
        const float vy = ex * s + ey * c;
        points[k].Set(ex * c - ey * s, e.mirrored ? -vy : vy);
    }
    // A negative edge_count or capacity skips the loop and is returned as 0.
    return std::max(n, 0);
}

void setOutline(myElement& e, const b2Vec2* points, int32_t n)
{
    n = std::max(n, 0);
    e.initEdge(4 * n);
    e.edge_count = n;
    for (int32_t k = 0; k < n; ++k)
    {
        const b2Vec2& a = points[k];
        // The modulo closes the polygon: with n = 4 the last segment runs from point 3 back to
        // point 0. With n = 0 the loop is skipped, so there is no division by zero.
        const b2Vec2& b = points[(k + 1) % n];
        // setEdge takes the segment's index, whereas getEdge in propOutline takes the index of a
        // single float.
        e.setEdge(k, a.x, a.y, b.x, b.y);
    }
}

int32_t addPropEdges(GameData& g, bool includeDynamic)
{
    b2World* world = g.myWorld;
    assert(world != nullptr && !world->IsLocked());
    int32_t made = 0;
    // Limits the walk to the table's capacity, whatever propCount says.
    const int32_t count = std::min(g.propCount, ElementTables::kElementCapacity);
    for (int32_t i = 0; i < count; ++i)
    {
        myElement* e = g.getElement(i);
        if (e == nullptr || e->removed || !startsWithLe(e->name))
        {
            continue;
        }
        const bool dynamic = isDynamicKind(*e);
        if (dynamic && !includeDynamic)
        {
            continue;
        }
        // A NaN or infinite place would spread through the solver to other bodies, so such an
        // element is skipped before its body is made.
        if (!std::isfinite(e->translation.x) || !std::isfinite(e->translation.y) || !std::isfinite(e->angle))
        {
            xt::logPrintf("[ERROR] addPropEdges: element %d has no finite place; it gets no body.\n", e->uid);
            continue;
        }

        b2Body* body = createPropBody(world, *e, dynamic);
        b2FixtureDef def = baseFixture();
        if (dynamic && e->type == kTypeBomb)
        {
            def.density = 1.0f;
            def.friction = 1.0f;
            def.restitution = 0.25f;
            def.userData.pointer = tagData(kTagBomb);
            // Half of bs_radius, in metres: 60 gives a circle of 0.3.
            addCircle(body, def, 0.5f * e->bs_radius * kToMetres);
            e->user_data = kTagBomb;
        }
        else if (dynamic && e->type == kTypeBigPumpkin)
        {
            def.density = 0.25f;
            def.friction = 1.0f;
            def.restitution = 0.25f;
            def.userData.pointer = tagData(kTagDynamic);
            // The divisor leaves about 57 percent of bs_radius: 70 gives 0.4 metres.
            addCircle(body, def, e->bs_radius / 1.75f * kToMetres);
            e->user_data = kTagDynamic;
        }
        else if (dynamic)
        {
            def.density = e->type == kTypeBigTube ? 0.1f : 0.5f;
            def.friction = 0.35f;
            def.restitution = 0.0f;
            // These two types keep the tag stored in the element, so contact rules can tell them
            // from other loose props, which share kTagDynamic.
            const bool ownTag = e->type == kTypePumpkin || e->type == kTypeBombkin;
            def.userData.pointer = tagData(ownTag ? e->user_data : kTagDynamic);
            addOutline(*e, body, def);
            physics::setPolygonSkin(body, physics::kLoosePropPolygonRadius);
        }
        else
        {
            def.density = 0.0f;
            def.friction = 7.0f;
            def.restitution = 0.0f;
            def.isSensor = isSensorKind(*e);
            // Box2D never lets two fixtures of the same negative group collide, so sensors ignore
            // anything else in group -1; zero leaves the choice to the filter bits.
            def.filter.groupIndex = def.isSensor ? -1 : 0;
            def.userData.pointer = tagData(isCrumblingKind(*e) ? kTagCrumbling : e->user_data);
            addOutline(*e, body, def);
        }
        // The pointer is overwritten without destroying an earlier body, so bodies from a previous
        // run must be removed first. A body counts as made even if its outline gave no fixture.
        e->bBody = body;
        ++made;
    }
    return made;
}

void tearLoose(b2Body* body)
{
    assert(body != nullptr && !body->GetWorld()->IsLocked());
    // The type changes first, because Box2D gives a static body no mass, whatever its fixtures
    // weigh.
    body->SetType(b2_dynamicBody);
    if (b2Fixture* first = body->GetFixtureList())
    {
        // Fixed props are built with density 0, so the mass comes from this one piece, the head of
        // the fixture list.
        first->SetDensity(0.3f);
    }
    physics::setPolygonSkin(body, physics::kLoosePropPolygonRadius);
    // SetDensity does not update the body's mass; this call does, so it must follow.
    body->ResetMassData();
    body->SetAwake(true);
}

} // namespace props
