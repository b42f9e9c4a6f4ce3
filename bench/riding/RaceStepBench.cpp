// One race frame without drawing: drive, physics step with the contact rules,
// player record, lean, rider pose and camera, on a level of 300 props along
// the floor with the throttle held. The argument is the number of loose
// crates among them (the rest are solid blocks); on the loose props' thicker
// skin resting crates fall asleep, as they do in a level.
#include "game/Camera.h"
#include "game/Drive.h"
#include "game/RiderPose.h"
#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/BikeRig.h"
#include "world/ContactListener.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// Race builds a complete world inside the GameData singleton, and its destructor takes that world
// down again, so only one Race may exist at a time. The constructor lays the floor and the props
// through addBox, then adds the bike and sets the state of a running race. Each call of frame()
// advances that shared state by one tick, and BM_RaceStep times those calls, replacing the Race
// after a crash or 600 frames.
struct Race
{
    // Bodies keep the raw address of their record, so each record is held by pointer and stays put
    // when the vector grows.
    std::vector<std::unique_ptr<physics::BodyRecord>> records;
    std::unique_ptr<myContactListener> listener;
    BikeRig rig;

    explicit Race(int looseCount)
    {
        GameData::resetForTests();
        GameData& g = GameData::instance();
        if (EngineContext::instance() == nullptr)
            EngineContext::create();
        g.player = new Player;
        g.animator = new Animations();
        g.ianimator = new Animations();
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        listener = std::make_unique<myContactListener>(g, EngineContext::instance());
        g.myWorld->SetContactListener(listener.get());
        addBox(b2_staticBody, contact::kBoundary, 0, b2Vec2(-0.5f, -1000.0f), b2Vec2(0.5f, 1100.0f));
        for (int i = 0; i < 300; ++i)
        {
            // The integer division gives the spacing: 50 makes every sixth prop loose (i = 0, 6,
            // ... 294), exactly 50. A count that does not divide 300 comes out differently: 40
            // gives a spacing of 7 and 43 crates.
            const bool loose = looseCount > 0 && i % (300 / looseCount) == 0;
            const float y = -4.0f - 3.0f * float(i);
            // Gravity pulls along -x, so x is height: the floor's top face lies at x = 0, and each
            // centre equals its half height, which sets the box right on it. Uid 0 is the floor's,
            // hence i + 1.
            addBox(loose ? b2_dynamicBody : b2_staticBody,
                   loose ? contact::kDynamicProp : contact::kSolidProp, i + 1,
                   b2Vec2(loose ? 0.3f : 0.05f, y), b2Vec2(loose ? 0.3f : 0.05f, 0.6f));
        }
        rig.createMotorbike(g, 0.65f, 0.0f, 0.0f);
        g.game_state = GameState::Race;
        g.controls_enabled = true;
        g.acc_down = true;
        g.screen_max_x = 480;
        g.screen_max_y = 320;
    }

    ~Race()
    {
        GameData& g = GameData::instance();
        // The world goes first, while the listener and the records its bodies point to are still
        // alive; those members are destroyed only after this body ends.
        delete g.myWorld;
        g.myWorld = nullptr;
        EngineContext::destroy();
        GameData::resetForTests();
    }

    void addBox(b2BodyType type, int tag, int32_t uid, b2Vec2 centre, b2Vec2 half)
    {
        b2BodyDef def;
        def.type = type;
        def.position = centre;
        records.push_back(std::make_unique<physics::BodyRecord>(physics::BodyKind::Prop, uid, nullptr));
        def.userData.pointer = physics::recordUserData(records.back().get());
        b2Body* body = GameData::instance().myWorld->CreateBody(&def);
        b2PolygonShape shape;
        physics::setBox(shape, half.x, half.y);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.userData.pointer = physics::tagUserData(tag);
        body->CreateFixture(&fd);
        // The skin belongs to the polygon shape, so it can be set only once the fixture exists.
        if (type == b2_dynamicBody)
            physics::setPolygonSkin(body, physics::kLoosePropPolygonRadius);
    }

    void frame()
    {
        GameData& g = GameData::instance();
        EngineContext& ctx = *EngineContext::instance();
        g.animator->incrementBy(1);
        g.ianimator->incrementBy(1);
        ++g.game_frame_count;
        if (g.back_wheel_down_life > 0)
            --g.back_wheel_down_life;
        if (g.front_wheel_down_life > 0)
            --g.front_wheel_down_life;
        g.clearContacts();
        drive::spinTorqueInAir(g);
        drive::countDownBrakeDelay(g);
        drive::driveWheels(g, ctx);
        drive::prepareStep(g);
        drive::stepPhysics(g);
        drive::updatePlayerRecord(g);
        drive::applyLean(g);
        pose::poseRider(g);
        camera::tickPushTimer(g);
        camera::tickChangeTimer(g);
        camera::updateCamera(g, ctx);
    }
};

void BM_RaceStep(benchmark::State& state)
{
    const int loose = int(state.range(0));
    auto race = std::make_unique<Race>(loose);
    int frames = 0;
    int restarts = 0;
    for (auto _ : state)
    {
        race->frame();
        if (++frames == 600 || GameData::instance().isCrashed)
        {
            // A fresh run from the start, outside the measurement.
            state.PauseTiming();
            // The old race must be gone before the next is built. Assigning directly would run the
            // new constructor first, and the old destructor would then delete the new world
            // through GameData.
            race.reset();
            race = std::make_unique<Race>(loose);
            frames = 0;
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["restarts"] = restarts;
    int awake = 0;
    // Counts the awake dynamic bodies of the last race only, as they stand when timing ends,
    // whereas restarts adds up over the whole run.
    for (b2Body* b = GameData::instance().myWorld->GetBodyList(); b != nullptr; b = b->GetNext())
        awake += b->IsAwake() && b->GetType() == b2_dynamicBody;
    state.counters["awake"] = awake;
    state.counters["contacts"] = GameData::instance().myWorld->GetContactCount();
}

} // namespace

BENCHMARK(BM_RaceStep)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);
