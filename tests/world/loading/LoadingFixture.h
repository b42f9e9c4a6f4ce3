// A game state with the prop catalogue's fixture templates, a physics world,
// the data folders and asset steps that only record what they were asked,
// for calling the level operations as the frame driver does.
#pragma once

#include "tests/world/levels/LevelFixture.h"

#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "sys/Alert.h"
#include "world/LevelLoading.h"
#include "world/LevelLoadingAssets.h"
#include "world/PhysicsDebugView.h"

#include <box2d/box2d.h>

#include <string>
#include <vector>

namespace loading
{

using levels::addGroup;
using sys::PlistValue;

// A level with its markers and the given start (metres) and start angle.
inline PlistValue levelWithStart(double sx, double sy, double angle = 0.0, int theme = 0)
{
    PlistValue d = PlistValue::dictionary();
    // Element positions are in hundredths of a metre while the level_ keys are in metres. A start
    // at x = 2 puts the markers at 200 and 2200, matching a finish at 22.
    addGroup(d, 0, 7, sx * 100, sy * 100);
    addGroup(d, 1, 8, sx * 100 + 2000, sy * 100);
    d.set("elements_count", PlistValue::integer(2));
    d.set("level_start_x", PlistValue::real(sx));
    d.set("level_start_y", PlistValue::real(sy));
    d.set("level_start_angle", PlistValue::real(angle));
    d.set("level_finish_x", PlistValue::real(sx + 20));
    d.set("level_finish_y", PlistValue::real(sy));
    d.set("level_theme", PlistValue::integer(theme));
    d.set("level_editor_version", PlistValue::integer(6));
    return d;
}

inline void append(PlistValue& d, int type, double x, double y, double a = 0, int t = 0)
{
    // The count doubles as the next free index, so elements stay numbered without gaps. The
    // dictionary must already hold elements_count, since the result of find is used unchecked.
    const int n = int(d.find("elements_count")->asInteger());
    addGroup(d, n, type, x, y, a, t);
    d.set("elements_count", PlistValue::integer(n + 1));
}

// Builds a world around the level fixture and swaps the asset steps for ones that only note their
// names, so a test can load levels without graphics or sound and then check what was asked for.
class LoadingTest : public levels::LevelTest
{
  protected:
    void SetUp() override
    {
        levels::LevelTest::SetUp();
        g->setStartValues();
        g->player_checkpoints = 0;
        engine->resourcePath.assign(roots.resources().c_str());
        // Gravity pulls along negative x because the physics frame is turned against the screen.
        g->myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        sys::AlertCenter::instance().clear();
        LevelAssetSteps& steps = levelAssetSteps();
        // The steps are shared by the whole process and capture this fixture, so they must not
        // outlive it; TearDown puts the defaults back.
        steps.loadLevelScene = [this](EngineContext&, int32_t theme, int32_t rider)
        { calls.push_back("scene " + std::to_string(theme) + " " + std::to_string(rider)); };
        steps.unloadLevelScene = [this](EngineContext&, int32_t theme)
        { calls.push_back("unload scene " + std::to_string(theme)); };
        steps.loadTutorialScreens = [this](EngineContext&) { calls.push_back("tutorials"); };
        steps.unloadTutorialScreens = [this](EngineContext&) { calls.push_back("unload tutorials"); };
        steps.loadLevelCards = [this](EngineContext&, bool) { calls.push_back("cards"); };
        steps.loadLevelEditorAssets = [this](EngineContext&) { calls.push_back("editor"); };
        steps.loadMainMenuScene = [this](EngineContext&, bool) { calls.push_back("main menu"); };
        steps.fillJitterTables = [this](EngineContext&) { calls.push_back("jitter"); };
        steps.playMenuMusic = [this](EngineContext&) { calls.push_back("menu music"); };
    }
    void TearDown() override
    {
        levelAssetSteps() = defaultLevelAssetSteps();
        sys::AlertCenter::instance().clear();
        // Detach the view before the delete, as it may still hold on to the world.
        physicsDebugView().detach(*g->myWorld);
        delete g->myWorld;
        g->myWorld = nullptr;
        levels::LevelTest::TearDown();
    }

    b2World& world() { return *g->myWorld; }
    int32_t bodyCount() { return world().GetBodyCount(); }
    // Usable only once a race has been loaded or the test has set a player itself.
    Player& player() { return *g->player; }

    bool called(const std::string& step) const
    {
        // The whole entry has to match, so the scene step is found only with its numbers, as in
        // "unload scene 0".
        return std::find(calls.begin(), calls.end(), step) != calls.end();
    }

    // Loads a dictionary written to the documents folder as a race.
    int32_t race(const PlistValue& level, bool addDynamic = true, const std::string& name = "level.dat")
    {
        // Without another name each call overwrites the same file. The true makes the rider begin
        // at the level's start and not at the player's stored place.
        return loadLevel(*g, *engine, writeLevel(level, name), true, addDynamic);
    }

    // Entries stay in call order and pile up over several loads until a test clears them.
    std::vector<std::string> calls;
};

// Every handle the world operations must leave empty when the world is.
inline bool noRigHandles(const GameData& g)
{
    // Bodies and other handles have different pointer types; as void pointers they fit one array,
    // and they are only compared with null. A handle added to the rig needs an entry here to be
    // covered.
    const void* handles[] = {
        g.edgeBody,         g.mainBody,     g.frontWheelBody, g.backWheelBody, g.driverCollisionBody,
        g.driverPickupBody, g.motor_front,  g.motor_back,     g.ragdollBody,   g.ragdollHead,
        g.ragdollArmR1,     g.ragdollArmL2, g.ragdollLegR1,   g.ragdollLegL2,  g.ragdollArmR,
        g.ragdollArmL,      g.kostrelBody};
    for (const void* h : handles)
        if (h)
            return false;
    return true;
}

} // namespace loading
