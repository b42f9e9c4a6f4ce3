// The title screen's pictures on Mesa with the bundle's own sprites: the main
// menu drawn over a scene right in front of the camera, the settings panel's
// knobs where their values put them, and the credits roll starting over.
#include <algorithm>
#include <cfloat>
#include <string>
#include <utility>

#include "MainMenuGlFixture.h"
#include "game/Camera.h"
#include "ui/OverlayPass.h"
#include "ui/menu/TitleLayout.h"
#include "ui/menu/TitleScreen.h"
#include "xt/resources/PodScene.h"

namespace
{

using uitest::brightness;
using uitest::near;
using uitest::Rgba;

class TitleGlTest : public uitest::MainMenuGlTest
{
  protected:
    void SetUp() override
    {
        uitest::MainMenuGlTest::SetUp();
        if (HasFatalFailure())
            return;
        game().level_difficulty_buttons_offset = 0.49f;
    }
    // Grey, with the depth of a scene surface nearer than any sprite.
    void sceneInFront()
    {
        const float c[4] = {0.5f, 0.5f, 0.5f, 1};
        xt::RenderDevice::clear(1, c, 1, 1, 0x80, 0.0f);
    }
    bool grey(const Rgba& c) const { return near(c, {128, 128, 128, 255}, 8); }
};

TEST_F(TitleGlTest, TheMainMenuCoversTheSceneEvenWhereItLiesCloseToTheCamera)
{
    GameData& g = game();
    sceneInFront();
    in2D([&] { drawOverlay(g, *engine); });
    // The options button at the top left (30 x 30 pixels from (16, 238)),
    // the bar under the tabs along the bottom, the selector in the middle.
    EXPECT_FALSE(grey(at(31, 222))) << "options button";
    EXPECT_FALSE(grey(at(160, 3))) << "tab bar";
    EXPECT_FALSE(grey(at(160, 70))) << "checkpoint selector";
    // The chooser's title is not on the menu; the right half stays the scene.
    EXPECT_TRUE(grey(at(300, 230)));

    // With the settings panel open the menu gives way to it.
    sceneInFront();
    g.settings_menu_on = true;
    in2D([&] { drawOverlay(g, *engine); });
    EXPECT_FALSE(grey(at(160, 3)));
    EXPECT_LT(brightness(at(1, 120)), 200); // the scene beside the panel, dimmed from 384
}

// The chosen rider and his bike, seen through the chooser's camera at rest:
// the box on the screen, in overlay pixels, that their meshes cover.
ScreenRect chosenRiderOnScreen(const GameData& g, const EngineContext& ctx, const PodScene& scene)
{
    const char* const markers[6] = {"YoungOrvaldSelected", "OrvaldOrvaldSelected", "RaruvurSelected",
                                    "RavedSelected",       "VuvedaviSelected",     "ZuZuvuSelected"};
    // The scene's offset once the camera has come to rest in the chooser.
    const float offset[3] = {15.220428f, -8.382464f, 0.0f};
    float left = FLT_MAX, right = -FLT_MAX, bottom = FLT_MAX, top = -FLT_MAX;
    for (uint32_t n = 0; n < scene.numMeshNodes; ++n)
    {
        const SPODNode& node = scene.nodes[n];
        const std::string rider = markers[g.player_character];
        if (node.nIdx < 0 || (node.name != rider + "-Driver" && node.name != rider + "-Bike" &&
                              node.name != rider + "-Wheels"))
            continue;
        const SPODMesh& mesh = scene.meshes[size_t(node.nIdx)];
        const xt::Matrix4 world = scene.worldMatrix(n);
        for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
        {
            const uint8_t* p = podVertexElement(mesh, mesh.sVertex, v);
            float at[4] = {0, 0, 0, 1};
            for (int r = 0; r < 3; ++r)
                at[r] = world.m[12 + r] + offset[r];
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    at[r] += world.m[4 * c + r] * podComponent(mesh.sVertex.eType, p, uint32_t(c));
            float eye[4] = {}, clip[4] = {};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    eye[r] += g.m_view[4 * c + r] * at[c];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    clip[r] += ctx.projection[4 * c + r] * eye[c];
            const float x = (clip[0] / clip[3] + 1.0f) / 2.0f * float(g.screen_max_x);
            const float y = (clip[1] / clip[3] + 1.0f) / 2.0f * float(g.screen_max_y);
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    return {left, top, right - left, top - bottom};
}

bool apart(const ScreenRect& a, const ScreenRect& b)
{
    return a.x >= b.x + b.w || b.x >= a.x + a.w || a.y - a.h >= b.y || b.y - b.h >= a.y;
}

std::string text(const ScreenRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.w) + " x " +
           std::to_string(r.h);
}

// Whole on the screen and clear of BACK, the carousel and the description at
// 16:9, 4:3, 3:2 and 5:4; below 16:9, where the carousel leaves less room, the
// six riders together fill that room but for a small margin each side.
TEST_F(TitleGlTest, TheChosenRiderStandsWholeOnTheScreenClearOfTheOverlay)
{
    const std::string path = support::builtBundle() + "main_menu_scene_normals.pod";
    PodScene scene;
    ASSERT_TRUE(scene.readFromFile(path.c_str())) << path;
    GameData& g = game();
    float view[16], unscaled[16], unrotated[16], plane[16];
    g.m_view = view;
    g.m_view_unscaled = unscaled;
    g.m_unrotated_view = unrotated;
    g.m_unrotated_plane_projection = plane;
    g.character_menu_on = true; // at rest: no fade, no camera move
    g.character_menu_fading = 0;
    g.le_cam_change_timer = 0;
    g.le_cam_pos = g.menu_pod_center;
    const std::pair<int, int> sizes[] = {{1280, 720}, {1024, 768}, {1080, 720}, {1280, 1024}};
    for (const auto& [W, H] : sizes)
    {
        g.screen_max_x = W;
        g.screen_max_y = H;
        const TitleLayout l = titleLayout(g, *engine);
        ASSERT_GT(l.back.w, 0.0f);
        float left = FLT_MAX, right = -FLT_MAX;
        for (int32_t rider = 0; rider < 6; ++rider)
        {
            SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H) + ", rider " + std::to_string(rider));
            g.player_character = rider;
            camera::updateCamera(g, *engine);
            if (W == 1280 && H == 720)
            {
                EXPECT_FLOAT_EQ(g.le_view_angle, 30.0f) << "16:9 keeps the chooser's own view";
                EXPECT_EQ(engine->projection[8], 0.0f);
                EXPECT_EQ(engine->projection[9], 0.0f);
            }
            const ScreenRect box = chosenRiderOnScreen(g, *engine, scene);
            ASSERT_GT(box.w, 0.0f);
            EXPECT_GE(box.x, 0.0f) << "past the left edge";
            EXPECT_LE(box.x + box.w, float(W));
            EXPECT_GE(box.y - box.h, 0.0f) << "below the bottom edge";
            EXPECT_LE(box.y, float(H));
            EXPECT_TRUE(apart(box, l.back)) << "BACK " << text(l.back) << " over the rider " << text(box);
            EXPECT_TRUE(apart(box, l.carouselClip))
                << "the carousel " << text(l.carouselClip) << " over the rider " << text(box);
            EXPECT_TRUE(apart(box, l.description))
                << "the description " << text(l.description) << " over the rider " << text(box);
            left = std::min(left, box.x);
            right = std::max(right, box.x + box.w);
        }
        if (W * 9 < H * 16)
        {
            EXPECT_LT(left, 0.03f * float(H)) << W << " x " << H << ": room left of the riders";
            EXPECT_LT(l.carouselClip.x - right, 0.03f * float(H))
                << W << " x " << H << ": room right of them";
        }
    }
    g.m_view = g.m_view_unscaled = g.m_unrotated_view = g.m_unrotated_plane_projection = nullptr;
}

TEST_F(TitleGlTest, TheRiderBannerIsDrawnOverTheSceneWhereItsRectangleLies)
{
    GameData& g = game();
    const TitleLayout l = titleLayout(g, *engine);
    const MenuRect& b = l.riderBanner;
    const int x = int(b.x + b.w / 2), y = int(b.y - b.h / 2);
    // Without the menu scene's pictures there is no banner, and nothing else there.
    sceneInFront();
    in2D([&] { drawOverlay(g, *engine); });
    EXPECT_TRUE(grey(at(x, y)));

    resources->loadAtlas("20/MainMenuSceneAtlas", {});
    sceneInFront();
    in2D([&] { drawOverlay(g, *engine); });
    EXPECT_FALSE(grey(at(x, y))) << "the middle of the banner";
    EXPECT_FALSE(grey(at(int(b.x + 0.1f * b.w), y))) << "its left end";
    EXPECT_FALSE(grey(at(int(b.x + 0.9f * b.w), y))) << "its right end";
    EXPECT_TRUE(grey(at(int(b.x - 3), y))) << "beside it";
    EXPECT_TRUE(grey(at(x, int(b.y + 3)))) << "above it";
    // Faded with the menu as the chooser opens.
    g.character_menu_on = true;
    g.le_cam_change_duration = 20;
    g.le_cam_change_timer = 15; // the menu at half its alpha
    sceneInFront();
    in2D([&] { drawOverlay(g, *engine); });
    const Rgba half = at(x, y);
    EXPECT_FALSE(grey(half));
    g.le_cam_change_timer = 10; // the menu gone, the chooser not yet in
    sceneInFront();
    in2D([&] { drawOverlay(g, *engine); });
    EXPECT_TRUE(grey(at(x, y)));
}

TEST_F(TitleGlTest, LeaderboardLinesStayInsideTheirPanel)
{
    GameData& g = game();
    g.gc_available = true;
    g.player_checkpoints = 1; // "EXTRA CHECKPOINTS", the longest title
    g.topTenGlobalCount = 3;
    g.topTenFriendsCount = 5;
    for (int32_t i = 0; i < 5; ++i)
    {
        // Names cut to their 18 widest letters and "..".
        const std::string name(24, 'W');
        if (i < 3)
        {
            g.topTenGlobalRank[i] = i + 2;
            g.topTenGlobal[i] = name;
        }
        g.topTenFriendsRank[i] = i + 2;
        g.topTenFriends[i] = name;
    }
    sceneInFront();
    in2D([&] { drawOverlay(g, *engine); });
    // The panel is 0.4 H wide from W - 0.45 H; past it lies the scene.
    const int H = uitest::kHeight, W = uitest::kWidth;
    const int right = int(float(W) - 0.05f * float(H));
    int outside = 0, inside = 0;
    for (int y = int(0.2f * float(H)); y < int(0.9f * float(H)); ++y)
    {
        for (int x = right + 1; x < W; ++x)
            outside += brightness(at(x, y)) > 600 ? 1 : 0; // white, not the grey scene
        for (int x = right - int(0.38f * float(H)); x < right; ++x)
            inside += brightness(at(x, y)) > 600 ? 1 : 0;
    }
    EXPECT_GT(inside, 100) << "the lines are drawn";
    EXPECT_EQ(outside, 0) << "white letters past the panel's right edge";
}

TEST_F(TitleGlTest, AKnobStandsFromFiveToNinetyFivePercentOfItsBar)
{
    GameData& g = game();
    g.settings_menu_on = true;
    // Effects bar: 141 pixels from x 96, knob centre at 103 for 0, 230 for 1,
    // its row 196 down to 179.
    auto knobSpot = [&](float value)
    {
        g.sfx_volume = value;
        clearTo(0.5f);
        in2D([&] { drawOverlay(g, *engine); });
        return at(103, 188);
    };
    const Rgba atLeft = knobSpot(0.0f);
    const Rgba atRight = knobSpot(1.0f);
    EXPECT_FALSE(near(atLeft, atRight, 20)) << "the knob left the left end";
    EXPECT_TRUE(near(knobSpot(1.0f), atRight, 2));
    EXPECT_FALSE(near(at(230, 188), atRight, 20)); // it went to the right end
}

TEST_F(TitleGlTest, TheCreditsRollStartsOverOnceItHasRunPastItsEnd)
{
    GameData& g = game();
    g.settings_menu_on = true;
    g.about_on = true;
    struct Case
    {
        bool retina;
        int32_t frame;
        int32_t after;
    };
    // 5.55 screen heights (1332 pixels at 240) of roll, two pixels a frame
    // on a high-density screen.
    const Case cases[] = {
        {false, 1332, 1332}, {false, 1333, 0}, {true, 666, 666}, {true, 667, 0}, {false, 40, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        g.iRetina = c.retina;
        clock.setFrame(c.frame);
        in2D([&] { drawOverlay(g, *engine); });
        EXPECT_EQ(clock.getFrame(), c.after);
        in2D([&] { drawOverlay(g, *engine); }); // drawn again: nothing more
        EXPECT_EQ(clock.getFrame(), c.after);
    }
}

} // namespace
