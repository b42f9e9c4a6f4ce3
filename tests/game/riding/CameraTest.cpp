/*
 * Checks the camera from the game state it reads to the matrices it writes. Tests set the game
 * mode, the blend timer with its duration, and the bike or rider bodies. They then read eye,
 * look-at point, field of view and shift from camera::computeView, or run camera::updateCamera,
 * which also fills the view and projection matrices. The camera's point eases towards its target
 * over several frames, so tests that need the resting picture go through settle(). Local arrays
 * lent to the game state as matrices are taken out again before a test ends.
 */
#include "RidingFixture.h"

#include "game/Camera.h"
#include "render/Light.h"
#include "state/Animations.h"
#include "xt/base/Mat4.h"

#include <cmath>

namespace
{

using ridingtest::RidingTest;

class CameraTest : public RidingTest
{
  protected:
    void SetUp() override
    {
        // The base comes first, because game() and ctx are used right after it. The 480 by 320
        // screen gives the aspect of 1.5 that the projection test expects.
        RidingTest::SetUp();
        game().ianimator = new Animations();
        game().game_state = GameState::Race;
        game().screen_max_x = 480;
        game().screen_max_y = 320;
    }

    // Runs the camera until its point has settled on its target.
    camera::View settle()
    {
        // The hard landing test shows a step that closes 1/2.5 of the gap. At that rate 80 steps
        // leave 0.6 to the power of 80, about 2e-18 of it, far below the 1e-9 allowed in the tests
        // of the riding view.
        for (int i = 0; i < 80; ++i)
            camera::updateCamera(game(), *ctx);
        return camera::computeView(game());
    }
};

TEST_F(CameraTest, BikeAtRestOnAPhoneSettlesOnTheRidingView)
{
    const camera::View v = settle();
    EXPECT_NEAR(v.look[0], 2.75, 1e-9);
    EXPECT_NEAR(v.look[1], 0.2, 1e-9);
    EXPECT_NEAR(v.look[2], 0.0, 1e-9);
    EXPECT_NEAR(v.eye[0], -0.25, 1e-9);
    EXPECT_NEAR(v.eye[1], 2.6, 1e-9);
    EXPECT_NEAR(v.eye[2], 5.85, 1e-9);
    EXPECT_FLOAT_EQ(game().le_view_angle, 55.0f);

    // The sway moves only the look-at point's side and height.
    game().ianimator->setFrame(100);
    // Frame 100 gives sin(2.0), about 0.909, so the sway advances by 0.02 a frame. Here it moves
    // the look-at point by about 0.044 sideways and 0.034 in height.
    const camera::View swayed = camera::computeView(game());
    EXPECT_NEAR(swayed.look[0], 2.75 + std::sin(2.0) * 1.213 * 0.04, 1e-9);
    EXPECT_NEAR(swayed.look[1], 0.2 + std::sin(2.0) * 0.932 * 0.04, 1e-9);
}

TEST_F(CameraTest, ViewsAndLightAreBuiltFromEyeAndLook)
{
    Light light;
    ctx->light = &light;
    float view[16], unscaled[16], unrotated[16], plane[16];
    game().m_view = view;
    game().m_view_unscaled = unscaled;
    game().m_unrotated_view = unrotated;
    game().m_unrotated_plane_projection = plane;
    const camera::View v = settle();
    const float eye[3] = {float(v.eye[0]), float(v.eye[1]), float(v.eye[2])};
    const float look[3] = {float(v.look[0]), float(v.look[1]), float(v.look[2])};
    const float up[3] = {0, 1, 0};
    xt::Matrix4 expected = mat4LookAt(eye, look, up);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(unscaled[i], expected.m[i]) << i;
    // The second view also scales by 0.01, because elements are placed in hundredths of a world
    // unit. The unscaled view serves points that are already in world units.
    mat4Multiply(expected.data(), mat4Scale(0.01f).data());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(view[i], expected.m[i]) << i;
    const xt::Matrix4 projection = xt::perspectiveMatrix(55.0f, 1.5f, 1.0f, 550.0f, 1.0f, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(ctx->projection[i], projection.m[i]) << i;
    // The light stands 10 units off the eye, and its direction is its own position minus the
    // look-at point, so it follows the camera.
    EXPECT_FLOAT_EQ(light.position[0], eye[0] + 10.0f);
    EXPECT_FLOAT_EQ(light.direction[1], eye[1] + 10.0f - look[1]);
    // The game state frees the matrices it holds, so these local arrays must be out of it before
    // it is torn down.
    game().m_view = game().m_view_unscaled = game().m_unrotated_view = game().m_unrotated_plane_projection =
        nullptr;
}

TEST_F(CameraTest, BlendRunsAlongAHalfCosineAndEditorZoomBlendsFromThePreviousType)
{
    game().le_cam_change_duration = 40.0f;
    const struct
    {
        float timer;
        // The factor falls with the timer: 1 while it is full, 0 when it has run out, and held at
        // 0 when it is below zero.
        double t;
    } cases[] = {{40.0f, 1.0}, {20.0f, 0.5}, {0.0f, 0.0}, {-1.0f, 0.0}};
    for (const auto& c : cases)
    {
        game().le_cam_change_timer = c.timer;
        EXPECT_NEAR(camera::blendFactor(game()), c.t, 1e-12) << c.timer;
    }
    // Type 2 at the start of its blend: the eye z of type 1 (8.5), times the
    // phone's distance factor; at the end its own 14.
    game().game_state = GameState::LevelEditor;
    game().le_cam_type = 2;
    game().le_cam_change_timer = 40.0f;
    // 8.5 * 3 = 25.5 at the start of the blend and 14 * 3 = 42 at its end, so the phone's factor
    // applies to both ends.
    EXPECT_NEAR(camera::computeView(game()).eye[2], 8.5 * 3.0, 1e-9);
    game().le_cam_change_timer = 0.0f;
    EXPECT_NEAR(camera::computeView(game()).eye[2], 14.0 * 3.0, 1e-9);
    EXPECT_FLOAT_EQ(camera::computeView(game()).fieldOfView, 20.0f);
}

TEST_F(CameraTest, HardLandingDipsTheTargetAndTheDipShrinks)
{
    game().push_cam = true;
    game().push_cam_timer = 10.0f;
    const camera::View v = camera::computeView(game());
    // From 0 towards -1 by 1/2.5 of the way gives -0.4.
    EXPECT_NEAR(v.position.y, -1.0 / 2.5, 1e-9); // eased a first step toward -1
    camera::tickPushTimer(game());
    // A tick takes 0.25 off the timer. From 0.1 it would fall below zero, so that tick ends the
    // dip instead: the flag goes off and both timers are set to exactly 0.
    EXPECT_FLOAT_EQ(game().push_cam_timer, 9.75f);
    game().push_cam_timer = 0.1f;
    camera::tickPushTimer(game());
    EXPECT_FALSE(game().push_cam);
    EXPECT_EQ(game().push_cam_timer, 0.0f);
    EXPECT_EQ(game().push_cam_timer_full, 0.0f);
}

TEST_F(CameraTest, ChooserOpeningNarrowsTheFieldOfViewOverTwentyFrames)
{
    game().screen_max_x = 1280; // the window the chooser's view is framed for
    game().screen_max_y = 720;
    game().game_state = GameState::MainMenu;
    game().character_menu_on = true;
    game().character_menu_fading = 20;
    game().le_cam_change_duration = 20.0f;
    game().le_cam_change_timer = 20.0f;
    EXPECT_FLOAT_EQ(camera::computeView(game()).fieldOfView, 55.0f);
    game().le_cam_change_timer = 10.0f;
    // Halfway between 55 and 30: 55 - 25 * 0.5 = 42.5.
    EXPECT_NEAR(camera::computeView(game()).fieldOfView, 42.5f, 1e-4f);
    game().le_cam_change_timer = 0.0f;
    game().character_menu_fading = 0;
    EXPECT_FLOAT_EQ(camera::computeView(game()).fieldOfView, 30.0f);
    // A wider window sees as high a picture.
    game().screen_max_x = 2560;
    game().screen_max_y = 1080;
    EXPECT_FLOAT_EQ(camera::computeView(game()).fieldOfView, 30.0f);
    // At 16:9 or wider the chooser's picture stays centred; the next test covers the narrow window
    // where it does not.
    EXPECT_EQ(camera::computeView(game()).shift[0], 0.0);
}

// A window narrower than 16:9 leaves the chooser's rider less room: the
// chooser alone widens its view and moves its picture off centre, blended in
// and out with the opening and closing; the menu, the race and the user
// levels keep a centred projection.
TEST_F(CameraTest, OnANarrowWindowOnlyTheChooserMovesItsPictureOffCentre)
{
    float plane[16];
    game().m_unrotated_plane_projection = plane;
    game().screen_max_x = 1024;
    game().screen_max_y = 768;
    game().le_cam_change_duration = 20.0f;
    struct Case
    {
        const char* what;
        GameState state;
        bool chooserOn;
        int32_t fading;
        float timer;
        double share; // of the chooser's own shift and widening
    };
    // The timer runs down in both directions, but the share goes up from 0 to 1 while opening and
    // down from 1 to 0 while closing. The same timer of 20 therefore means 0 with the chooser on
    // and 1 with it off. In the race and the user levels the chooser flag is left on to show that
    // it has no effect there.
    const Case cases[] = {
        {"chooser at rest", GameState::MainMenu, true, 0, 0.0f, 1.0},
        {"chooser opening", GameState::MainMenu, true, 20, 20.0f, 0.0},
        {"chooser half open", GameState::MainMenu, true, 20, 10.0f, 0.5},
        {"chooser closing", GameState::MainMenu, false, 20, 20.0f, 1.0},
        {"chooser closed", GameState::MainMenu, false, 20, 0.0f, 0.0},
        {"main menu", GameState::MainMenu, false, 0, 0.0f, 0.0},
        {"race", GameState::Race, true, 0, 0.0f, 0.0},
        {"user levels", GameState::UserLevels, true, 0, 0.0f, 0.0},
    };
    game().game_state = GameState::MainMenu;
    game().character_menu_on = true;
    game().character_menu_fading = 0;
    game().le_cam_change_timer = 0.0f;
    // The chooser at rest is the measure for the cases below, which expect a share of its shift
    // and widening. The exact amounts are not fixed here, just their direction.
    const camera::View chooser = camera::computeView(game());
    EXPECT_GT(chooser.fieldOfView, 30.0f);
    EXPECT_LT(chooser.shift[0], 0.0) << "the picture moves left";
    EXPECT_LT(chooser.shift[1], 0.0) << "and down";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        game().game_state = c.state;
        game().character_menu_on = c.chooserOn;
        game().character_menu_fading = c.fading;
        game().le_cam_change_timer = c.timer;
        camera::updateCamera(game(), *ctx);
        // A share of 0.5 gives the middle between 55 and the chooser's own angle. Outside the main
        // menu the angle stays at 55.
        const float fov =
            c.state == GameState::MainMenu ? float(55.0 + (chooser.fieldOfView - 55.0) * c.share) : 55.0f;
        EXPECT_NEAR(game().le_view_angle, fov, 1e-4);
        // The projection's third column carries the move across the screen.
        EXPECT_NEAR(ctx->projection[8], -chooser.shift[0] * c.share, 1e-6);
        // Clip w is minus the view's z, so after the division an entry in this column moves the
        // picture by its negative. A shift to the left or down, which is negative, therefore shows
        // up here as a positive entry.
        EXPECT_NEAR(ctx->projection[9], -chooser.shift[1] * c.share, 1e-6);
        EXPECT_EQ(plane[8], ctx->projection[8]) << "touches see the picture where it is drawn";
        EXPECT_EQ(plane[9], ctx->projection[9]);
    }
    game().m_unrotated_plane_projection = nullptr;
}

TEST_F(CameraTest, TabletShiftFadesWithTheCrashBlend)
{
    game().iPad = true;
    game().isCrashed = true;
    game().le_cam_change_duration = 120.0f;
    game().le_cam_change_timer = 120.0f;
    const double start = camera::computeView(game()).look[0];
    game().le_cam_change_timer = 0.0f;
    const double end = camera::computeView(game()).look[0];
    // Look x at t = 1 is the riding offset 2.75 plus the shift; at t = 0 the close 0.25.
    EXPECT_NEAR(start, 2.75 + 2.3, 1e-9);
    EXPECT_NEAR(end, 0.25, 1e-9);
}

// Where a world point shows in the picture, -1 to 1 across and up.
struct Shown
{
    double x, y;
};
// Follows a vertex by hand: the point is taken to hundredths because m_view scales by 0.01, then
// goes through view and projection, stored column by column (column * 4 + row), and is divided by
// w. The result means something only for a point in front of the camera, where w is positive.
Shown project(const GameData& g, const EngineContext& ctx, point at)
{
    const float p[4] = {float(at.x) * 100.0f, float(at.y) * 100.0f, 0.0f, 1.0f};
    float eye[4] = {}, clip[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            eye[r] += g.m_view[c * 4 + r] * p[c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            clip[r] += ctx.projection[c * 4 + r] * eye[c];
    return {clip[0] / clip[3], clip[1] / clip[3]};
}

TEST_F(CameraTest, WhileTheCrashPlateShowsTheRiderAndTheBikeStayInThePicture)
{
    GameData& g = game();
    g.m_view = new float[16](); // the game state frees it
    g.isCrashed = true;
    g.driverCreated = true;
    b2BodyDef def;
    def.position.Set(3.0f, -20.0f); // world (20, 3)
    g.ragdollBody = world()->CreateBody(&def);
    g.mainBody = world()->CreateBody(&def);
    struct Case
    {
        double bikeDx, bikeDy; // from the rider, world units
        bool closeView;        // the rider's own close view stands
    };
    for (const int32_t width : {1280, 1024})
        for (const Case& c :
             {Case{0.6, 0.2, true}, Case{-1.0, 0.4, true}, Case{4, 0, false}, Case{-4, 1.5, false},
              Case{8, -3, false}, Case{15, 5, false}, Case{0.5, 6, false}})
        {
            SCOPED_TRACE(testing::Message() << width << " wide, bike at " << c.bikeDx << ", " << c.bikeDy);
            g.screen_max_x = width;
            // 1280 by 720 is 16:9 and 1024 by 768 is 4:3, which leaves less room across for the
            // same height.
            g.screen_max_y = width == 1280 ? 720 : 768;
            const point rider{20, 3};
            const point bike{rider.x + c.bikeDx, rider.y + c.bikeDy};
            // Back to physics axes: world (x, y) is physics (y, -x), so a bike at world (24, 3) is
            // put at (3, -24).
            g.mainBody->SetTransform(b2Vec2(float(bike.y), float(-bike.x)), 0.0f);
            // The camera point still stands where the previous case left it, so settling also has
            // to cover the way from there.
            const camera::View v = settle();
            for (const point at : {rider, bike})
            {
                const Shown s = project(g, *ctx, at);
                // The picture ends at 1, so 0.9 keeps both away from its very edge.
                EXPECT_LT(std::fabs(s.x), 0.9) << at.x << ", " << at.y;
                EXPECT_LT(std::fabs(s.y), 0.9) << at.x << ", " << at.y;
            }
            if (c.closeView)
            {
                // When the bike is close enough the view is not moved for its sake: the look-at
                // point stays 0.25 to the side of the rider and 0.25 above.
                EXPECT_NEAR(v.look[0], rider.x + 0.25, 0.06) << "the close view of the rider";
                EXPECT_NEAR(v.look[1], rider.y + 0.25, 0.06);
            }
        }
    // Once the race is finished the camera goes back to the rider alone.
    g.isFinished = true;
    // The bike is put at world (35, 3), 15 units from the rider. Before the finish this would have
    // pulled the camera over; now it must rest at 20 + 0.25.
    g.mainBody->SetTransform(b2Vec2(3.0f, -35.0f), 0.0f);
    const camera::View v = settle();
    EXPECT_NEAR(v.look[0], 20.25, 0.06);
}

TEST_F(CameraTest, SelectedElementsMarkerSitsWhereTheEditorCameraShowsIt)
{
    float view[16], unscaled[16], unrotated[16], plane[16];
    game().m_view = view;
    game().m_view_unscaled = unscaled;
    game().m_unrotated_view = unrotated;
    game().m_unrotated_plane_projection = plane;
    game().touch_max_x = 480;
    game().touch_max_y = 320;
    game().game_state = GameState::EditorMenu;
    game().le_cam_type = 1;
    // (4.0, 2.0) plus (3.5, 0.6) is (7.5, 2.6), which is (750, 260) in element units. The wanted
    // and the actual camera point are set alike, so there is no easing to wait for.
    game().le_cam_pos = game().actual_cam_pos = point{4.0, 2.0};
    // Zoom level 1 looks at the camera point plus (3.5, 0.6): the first
    // element lies on that point, the second a metre to its right.
    for (float x : {750.0f, 850.0f})
    {
        auto* e = new myElement;
        e->translation = {x, 260.0f, -5.0f};
        game().addElement(e);
    }
    // The marker is preset to this value before each case, and it must also be the result when
    // nothing is selected or camera mode is on.
    const point none{-7.0, -7.0};
    const struct
    {
        int32_t selected;
        bool retina, cameraMode;
        point expected;
    } cases[] = {
        {0, false, false, {240.0, 160.0}},
        {0, true, false, {480.0, 320.0}},
        {-1, false, false, none},
        {0, false, true, none},
    };
    for (const auto& c : cases)
    {
        game().le_selected_element = c.selected;
        game().iRetina = c.retina;
        game().camera_mode = c.cameraMode;
        game().le_selected_element_position = none;
        camera::updateCamera(game(), *ctx); // the first frame makes the view the marker goes through
        camera::updateCamera(game(), *ctx);
        EXPECT_NEAR(game().le_selected_element_position.x, c.expected.x, 1e-3) << c.selected << c.retina;
        EXPECT_NEAR(game().le_selected_element_position.y, c.expected.y, 1e-3) << c.selected << c.retina;
    }
    game().camera_mode = false;
    game().iRetina = false;
    // The second element lies at the same height as the first, so its marker may move only
    // sideways.
    game().le_selected_element = 1;
    camera::updateCamera(game(), *ctx);
    EXPECT_GT(game().le_selected_element_position.x, 260.0); // to the right, not mirrored
    EXPECT_NEAR(game().le_selected_element_position.y, 160.0, 1e-3);

    // The elements made here are dropped while the game state is still in use, and the local
    // matrices are taken out after them.
    game().clearElements();
    game().m_view = game().m_view_unscaled = game().m_unrotated_view = game().m_unrotated_plane_projection =
        nullptr;
}

} // namespace
