// A built-in level of each of the six themes loaded from the bundle through
// the asset loader, the catalogue and the level reader, then drawn in a race
// frame with stencil shadows: no GL error and no complaint in the log.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../../assets/LoaderFixture.h"
#include "assets/SceneLoader.h"
#include "assets/SpriteSlots.h"
#include "assets/Zandrel.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "world/ElementShadowCasters.h"
#include "world/ElementTemplate.h"
#include "world/LevelFile.h"
#include "world/PropCatalogue.h"
#include "world/draw/WorldDraw.h"
#include "xt/base/Mat4.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/RenderDevice.h"

namespace
{

// Draws real bundled levels, one per theme, and checks the GL state and the log afterwards. Start,
// finish and prop templates are registered first, because the level reader builds its elements
// from them. levelsByTheme then loads candidates into the shared GameData only to learn their
// theme, and the test loads each chosen file again before drawing it. Log text from the
// registration and from each theme's pass gathers in one string that is judged at the end.
class ThemeLevels : public support::LoaderTest
{
  protected:
    // The shadow volumes are released through ctx(), so this has to run before the base fixture
    // takes its own state down.
    void TearDown() override
    {
        releaseShadowVolumes(ctx());
        GameData::instance().clearElements();
        GameData::resetForTests();
        support::LoaderTest::TearDown();
    }

    // The first built-in level of every theme, by the theme its file names.
    std::map<int32_t, std::string> levelsByTheme(GameData& g)
    {
        std::map<int32_t, std::string> found;
        for (const auto& f : std::filesystem::directory_iterator(support::builtBundle() + "Levels"))
        {
            // Each candidate is loaded into the same element table, so the previous one is cleared
            // first. Files that do not load are passed over. Directory order is unspecified, so
            // which level stands for a theme can differ between systems.
            g.clearElements();
            if (loadLevelFile(g, ctx(), f.path().string()) == kLevelFileLoaded && !found.count(g.level_theme))
                found[g.level_theme] = f.path().string();
            if (found.size() == 6)
                break;
        }
        g.clearElements();
        return found;
    }
};

TEST_F(ThemeLevels, ALevelOfEachThemeDrawsWithoutComplaint)
{
    start();
    ASSERT_TRUE(initResult);
    GameData::resetForTests();
    GameData& g = GameData::instance();
    EngineContext& c = ctx();
    Zandrel& loader = *Zandrel::instance();
    g.player = new Player();
    g.le_start = loadPodToElement(c, "Constant/le_start.pod");
    g.le_finish = loadPodToElement(c, "Constant/le_finish_02.pod");
    PropModelLoaders loaders;
    loaders.loadPodToElement = [&c](const std::string& path)
    {
        // The lambda returns an element by value: *e is copied before the unique_ptr deletes the
        // loaded original.
        std::unique_ptr<myElement> e(loadPodToElement(c, path.c_str()));
        return *e;
    };
    loaders.addLeObject = [&](int32_t type, const std::string& path)
    { loader.addLeObject(type, path.c_str()); };
    loaders.loadStartFinish = [&] { loader.loadStartFinish(); };
    std::string log = logOf([&] { registerLeObjects(g, loaders); });
    loadCharacter(c, 1);

    const std::map<int32_t, std::string> levels = levelsByTheme(g);
    // The loop below visits only what was found, so a theme without a loadable level would
    // otherwise go unnoticed.
    ASSERT_EQ(levels.size(), 6u);
    c.shadowsOn = 1;
    SceneRenderer scene;
    initSceneRenderer(scene);
    const xt::Matrix4 projection = xt::perspectiveMatrix(45.0f, 4.0f / 3.0f, 10.0f, 100000.0f, 1.0f, 1.0f);
    for (const auto& [theme, path] : levels)
    {
        SCOPED_TRACE(path);
        g.clearElements();
        ASSERT_EQ(loadLevelFile(g, c, path), kLevelFileLoaded);
        log += logOf(
            [&]
            {
                loadLevelScene(c, theme, 1);
                prepareLevelShadows(g, c);
                c.buildShadowCasters = 1;
                g.game_state = GameState::Race;
                g.first_run = false;
                // The camera over the level start.
                g.player->pos_x = float(g.level_start.y);
                g.player->pos_y = float(-g.level_start.x);
                g.driver_pos = {g.level_start.y, -g.level_start.x};
                g.screen_tl = {g.level_start.x - 8, g.level_start.y + 6};
                g.screen_bl = {g.level_start.x - 8, g.level_start.y - 6};
                g.screen_br = {g.level_start.x + 8, g.level_start.y - 6};
                g.screen_tr = {g.level_start.x + 8, g.level_start.y + 6};
                g.updateVisibleElements();
                xt::Matrix4 view = xt::Matrix4::identity();
                // Levels count metres and the scene 100 units to a metre, so a start at (12, 3) is
                // shifted by (-1200, -300) to the view's centre.
                view.m[12] = float(-100.0 * g.level_start.x);
                view.m[13] = float(-100.0 * g.level_start.y);
                view.m[14] = -1200.0f;
                // The second frame draws with the state the first one left behind.
                for (int frame = 0; frame < 2; ++frame)
                {
                    c.renderContext->begin3D();
                    drawScene(scene, g, c, view.m, projection.m, 0, view.m);
                    c.renderContext->end3D();
                }
                EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
                EXPECT_EQ(c.buildShadowCasters, 0);
                // The overlay's sprites leave depth alone after a shadowed
                // scene, or they would hide the text drawn beneath them.
                c.renderContext->begin2D();
                c.renderContext->setEffect(EffectDepthlessAlphaBlendColorize);
                drawSpriteQuad(*c.renderContext, c.uiSprites[sprites::slot("white01.png")], nullptr, 0, 10,
                               10, 10, 1, 1, 1, 1, 1);
                c.renderContext->end2D();
                // Starts as GL_TRUE so that a query that writes nothing fails the check.
                GLboolean depthWrites = GL_TRUE;
                glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
                EXPECT_EQ(depthWrites, GL_FALSE);
                unloadLevelScene(c, theme);
            });
        // The start and finish markers alone would make two, so a level that lost its props fails
        // here.
        EXPECT_GT(g.propCount, 10);
    }
    EXPECT_EQ(support::complaints(log), "");
}

} // namespace
