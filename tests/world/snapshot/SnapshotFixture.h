// A suspended race or editor, saved and restored across a simulated restart:
// a temporary documents and settings folder, a signed store kept in a file,
// a headless Box2D world, and the small test level in place of the level
// loader.
#pragma once

#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/TempDataRoots.h"
#include "sys/SignedStore.h"
#include "world/BikeRig.h"
#include "world/LevelLoadingAssets.h"
#include "world/OnlineLevelServices.h"
#include "world/PropBodies.h"
#include "world/Snapshot.h"

#include "SnapshotTestLevel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace snapshottest
{

inline constexpr int32_t kLevelId = 7; // easy level 7: tab 0, slot 6

class SnapshotTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        storePath = roots.config() + "store.kv";
        start();
    }
    void TearDown() override { stop(); }

    GameData& game() { return GameData::instance(); }

    // The program starts: a fresh game state, world and engine block, and
    // the store read back from its file.
    void start()
    {
        GameData::resetForTests();
        GameData& g = game();
        g.setStartValues();
        g.first_time_run = false;
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        EngineContext& ctx = EngineContext::create();
        ctx.documentsPath.assign(roots.documents().c_str());
        store = std::make_unique<sys::SignedStore>(storePath);
        store->setSecret("snapshot test secret");
        g.prefs = store.get();
        services = makeServices();
        onlineLevelServices().openLevel = [this](GameData&, EngineContext&, int32_t id, bool edit)
        {
            openedOnline.push_back(id);
            EXPECT_FALSE(edit);
        };
        levelAssetSteps().loadMainMenuScene = [this](EngineContext&, bool) { ++mainMenuScenes; };
    }

    void stop()
    {
        onlineLevelServices().openLevel = nullptr;
        levelAssetSteps() = defaultLevelAssetSteps();
        GameData& g = game();
        g.clearElements();
        delete g.myWorld;
        g.myWorld = nullptr;
        g.prefs = nullptr;
        store.reset();
        EngineContext::destroy();
        GameData::resetForTests();
    }

    void restart()
    {
        stop();
        start();
    }

    SnapshotServices makeServices()
    {
        SnapshotServices s;
        s.loadLevel = [this](const std::string& path, bool, bool addDynamic)
        {
            loadedPaths.push_back(path);
            return levelMissing ? -1 : loadTestLevel(addDynamic);
        };
        s.processLevelFileError = [this](int32_t code)
        {
            levelErrors.push_back(code);
            game().game_state = GameState::MainMenu;
        };
        s.getFullLevelPath = [](int32_t difficulty, int32_t number)
        { return "Levels/" + std::to_string(difficulty) + "_" + std::to_string(number) + ".dat"; };
        s.getLocalLevelName = [](int32_t difficulty, int32_t slot)
        { return "TITLE " + std::to_string(difficulty) + "/" + std::to_string(slot); };
        s.saveUserPrefs = [this] { ++prefsSaves; };
        s.showEditorTextFields = [this](const std::string& name) { shownLevelName = name; };
        return s;
    }

    int32_t loadTestLevel(bool addDynamic) { return buildTestLevel(game(), crates, addDynamic); }

    // A race of the test level as the player left it: riding, some way in.
    void startRace()
    {
        GameData& g = game();
        g.menu_levels_tab = 0;
        g.menu_levels_slot = kLevelId - 1;
        g.actual_luid = kLevelId;
        g.player = new Player();
        g.player->pos_x = 0.8f;
        g.player->pos_y = -2.0f;
        ASSERT_EQ(loadTestLevel(true), 0);
    }

    // Every body the world holds, by its kind.
    int32_t bodiesNamed(const char* name)
    {
        int32_t n = 0;
        for (b2Body* b = game().myWorld->GetBodyList(); b; b = b->GetNext())
            if (const char* bn = physics::bodyName(b); bn && std::string(bn) == name)
                ++n;
        return n;
    }

    support::TempDataRoots roots;
    std::string storePath;
    std::unique_ptr<sys::SignedStore> store;
    SnapshotServices services;
    int32_t crates = 6;
    bool levelMissing = false;
    std::vector<std::string> loadedPaths;
    std::vector<int32_t> levelErrors;
    std::vector<int32_t> openedOnline;
    int32_t mainMenuScenes = 0;
    int32_t prefsSaves = 0;
    std::string shownLevelName;
};

} // namespace snapshottest
