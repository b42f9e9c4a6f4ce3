// The scene pass on Mesa: elements, shadows, bike, ghost and particles read
// back at chosen pixels.
#include "DrawFixture.h"
#include "physics/Box2dAdapter.h"

namespace
{

using namespace drawtest;

class SceneDraw : public DrawTest
{
  protected:
    // The overlay's darkening: a half-black quad through the stencil test the
    // scene pass leaves.
    void darkenShadows(GLenum test = GL_NOTEQUAL, GLint reference = 0x80)
    {
        xt::RenderDevice::setProjection(xt::orthoMatrix(0, kWidth, 0, kHeight, -100, 100));
        render->begin2D();
        render->setEffect(EffectDepthlessAlphaBlendColorize);
        const float quad[12] = {0, kHeight, 0, kWidth, kHeight, 0, kWidth, 0, 0, 0, 0, 0};
        const float black[4] = {0, 0, 0, 0.5f};
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(test, reference, 0xff);
        render->drawSprite(quad, 4, nullptr, kIdentity, black, nullptr);
        render->end2D();
        glDisable(GL_STENCIL_TEST);
    }

    // Shadows on, the light falling down and away from the camera onto a
    // wall whose front lies at z = front.
    void lightAWall(float front)
    {
        engine->shadowsOn = 1;
        engine->buildShadowCasters = 1;
        const float d[3] = {0.0f, -0.4472136f, -0.8944272f};
        std::copy(d, d + 3, engine->lightDirection);
        typeModel(2, "le_wall", 150, 110, 5);
        addElement(2, 0, 0, front - 5);
    }

    b2Body* addBody(float x, float y)
    {
        if (!game().myWorld)
            game().myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        return game().myWorld->CreateBody(&def);
    }

    // A bike of one frame node at the main body.
    void addBike()
    {
        models.push_back(std::make_unique<BoxModel>("bike_body", 20, 20, 20, "white01.png"));
        engine->bikeModel = &models.back()->model;
        engine->bikePartKinds.push(0);
    }
};

TEST_F(SceneDraw, ABoxElementStandsInFrontOfTheSkyInItsMaterial)
{
    typeModel(2, "le_box", 40, 40, 40);
    myElement* e = addElement(2, 0, 0, 0, 0);
    drawFrame();
    // The sky runs top to bottom, so compare along one row.
    const Rgba sky = at(-140, 0);
    const Rgba wood = at(0, 0);
    EXPECT_GT(brightness(sky), 30) << "the sky covers the frame";
    EXPECT_FALSE(near(wood, sky, 12)) << "the box hides the sky";
    EXPECT_TRUE(same(at(140, 0), sky, 12)) << "beside the box the sky shows";

    e->texture_id = 3;
    drawFrame();
    EXPECT_FALSE(near(at(0, 0), wood, 12)) << "ice is not wood";

    // A material outside the table draws nothing of the box.
    e->texture_id = 7;
    drawFrame();
    EXPECT_TRUE(same(at(0, 0), sky, 12));
    e->texture_id = -1;
    drawFrame();
    EXPECT_TRUE(same(at(0, 0), sky, 12));
}

TEST_F(SceneDraw, ElementsOfUnknownTypesOrHiddenOnesDrawNothing)
{
    engine->uiSprites[sprites::kThemeSky] = nullptr;
    typeModel(2, "le_box", 40, 40, 40);
    addElement(2, 0, 0, 0)->visible = false;
    addElement(250, 60, 0, 0);
    addElement(-3, -60, 0, 0);
    drawFrame();
    for (float x : {-60.0f, 0.0f, 60.0f})
        EXPECT_EQ(brightness(at(x, 0)), 0) << x;
}

TEST_F(SceneDraw, ABoxShadowDarkensTheWallBehindItAndNotBeside)
{
    engine->shadowsOn = 1;
    engine->buildShadowCasters = 1;
    // The light falls down and away from the camera, onto a wall at z = 0.
    const float d[3] = {0.0f, -0.4472136f, -0.8944272f};
    std::copy(d, d + 3, engine->lightDirection);
    typeModel(2, "le_wall", 150, 110, 5);
    typeModel(3, "le_box", 30, 30, 30);
    addElement(2, 0, 0, -5);
    addElement(3, 0, 40, 60);
    prepareLevelShadowsForTest();
    drawFrame(0);

    const Rgba behind = at(0, -20), beside = at(100, -20);
    EXPECT_TRUE(same(behind, beside, 4)) << "the scene itself is lit alike";
    EXPECT_GT(brightness(beside), 60);
    darkenShadows();
    EXPECT_LT(brightness(at(0, -20)), brightness(behind) * 2 / 3) << "the shadowed wall is darkened";
    EXPECT_TRUE(same(at(100, -20), beside, 4)) << "the wall beside the shadow is not";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(engine->buildShadowCasters, 0) << "the casters are built once";
}

TEST_F(SceneDraw, APartDrawnFromTwoNodesCastsOneVolume)
{
    lightAWall(-55);
    game().mainBody = addBody(0, 0);
    // The stencil count the bike's volume leaves on the wall below it: the
    // reference value at which the darkening reaches that pixel.
    auto countBelowTheBike = [&](bool withFittings)
    {
        // The frame and, as the bike models carry them, its fittings: one
        // part, whose caster is the frame node alone.
        PodScene bike;
        podAddNode(bike, "bike_body", int32_t(podAddMesh(bike, box(20, 20, 20), true)), -1);
        if (withFittings)
            podAddNode(bike, "bike_body_over", int32_t(podAddMesh(bike, box(10, 10, 10), true)), -1);
        RenderModel model;
        convertPodModel(&model, bike);
        engine->bikePod = &bike;
        engine->bikeModel = &model;
        engine->bikePartKinds.clear();
        for (uint32_t n = 0; n < bike.numMeshNodes; ++n)
            engine->bikePartKinds.push(0);
        engine->buildShadowCasters = 1;
        prepareLevelShadowsForTest();
        drawFrame(0);
        const Rgba lit = at(-5, -40);
        int count = -1;
        for (int reference = 0x78; reference <= 0x88 && count < 0; ++reference)
        {
            drawFrame(0);
            darkenShadows(GL_EQUAL, reference);
            if (brightness(at(-5, -40)) < brightness(lit) * 2 / 3)
                count = reference;
        }
        releaseShadowVolumes(*engine);
        engine->bikePod = nullptr;
        engine->bikeModel = nullptr;
        return count;
    };
    const int frameAlone = countBelowTheBike(false);
    EXPECT_NE(frameAlone, -1) << "the frame shadows the wall below it";
    EXPECT_NE(frameAlone, 0x80);
    EXPECT_EQ(countBelowTheBike(true), frameAlone) << "the fittings add no second volume of the frame";
}

TEST_F(SceneDraw, APartWithItsOwnCasterNodeCastsFromIt)
{
    lightAWall(-55);
    // A small frame whose caster is a large box: the shadow has the box's size.
    PodScene bike;
    podAddNode(bike, "bike_body", int32_t(podAddMesh(bike, box(4, 4, 4), true)), -1);
    podAddNode(bike, "bike_body_caster", int32_t(podAddMesh(bike, box(20, 20, 20), true)), -1);
    RenderModel model;
    convertPodModel(&model, bike);
    engine->bikePod = &bike;
    engine->bikeModel = &model;
    engine->bikePartKinds.push(0);
    engine->bikePartKinds.push(7);
    game().mainBody = addBody(0, 0);
    prepareLevelShadowsForTest();
    drawFrame(0);
    const Rgba lit = at(-5, -40);
    darkenShadows();
    EXPECT_LT(brightness(at(-5, -40)), brightness(lit) * 2 / 3) << "the large caster's shadow";
    EXPECT_EQ(std::string(engine->bikeCasters[0].name), "bike_body_caster");
    releaseShadowVolumes(*engine);
    engine->bikePod = nullptr;
    engine->bikeModel = nullptr;
}

TEST_F(SceneDraw, TheEditorCastsNoShadowsSoTheDarkeningReachesNothing)
{
    // Straight into the editor, with no race drawn before to set the stencil up.
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    engine->shadowsOn = 1;
    game().game_state = GameState::LevelEditor;
    typeModel(2, "le_wall", 150, 110, 5);
    addElement(2, 0, 0, -5);
    drawFrame(0);
    const Rgba lit = at(0, -20);
    darkenShadows();
    EXPECT_TRUE(same(at(0, -20), lit, 4));
}

TEST_F(SceneDraw, TheBikeFollowsItsBody)
{
    engine->uiSprites[sprites::kThemeSky] = nullptr;
    addBike();
    b2Body* body = addBody(0, 0);
    game().mainBody = body;
    drawFrame();
    EXPECT_GT(brightness(at(-5, 0)), 0);
    EXPECT_EQ(brightness(at(95, 0)), 0);

    // Physics y -1 is render x +100; the frame sits 5 units back along its x.
    body->SetTransform(b2Vec2(0, -1), 0);
    game().player->pos_x = 0;
    game().player->pos_y = -1;
    drawFrame();
    EXPECT_EQ(brightness(at(-5, 0)), 0);
    EXPECT_GT(brightness(at(95, 0)), 0);

    // Turned a quarter, the frame's offset turns with it.
    body->SetTransform(b2Vec2(0, -1), float(M_PI / 2));
    drawFrame();
    EXPECT_GT(brightness(at(100, -22)), 0);
    EXPECT_EQ(brightness(at(100, 22)), 0);
}

TEST_F(SceneDraw, AWheelIsDrawnOnlyWhileItsBodyExists)
{
    engine->uiSprites[sprites::kThemeSky] = nullptr;
    models.push_back(std::make_unique<BoxModel>("bike_front_wheel", 20, 20, 20, "white01.png"));
    engine->bikeModel = &models.back()->model;
    engine->bikePartKinds.push(1);
    drawFrame();
    EXPECT_EQ(brightness(at(0, 0)), 0) << "no wheel left at the origin";
    game().frontWheelBody = addBody(0.5f, 0);
    drawFrame();
    EXPECT_GT(brightness(at(0, 50)), 0);
}

TEST_F(SceneDraw, TheGhostBikeIsTranslucentAndOnlyWhileItHasFrames)
{
    engine->uiSprites[sprites::kThemeSky] = nullptr;
    addBike();
    GameData& g = game();
    g.player->pos_y = 10; // the live bike far off screen
    g.ghost_on = true;
    g.replay_ghost_position_frames_count = 2;
    g.replay_ghost_position[0].frame_time = 0;
    g.replay_ghost_position[1].frame_time = 100;
    for (int i = 0; i < 2; ++i)
        g.replay_ghost_position[i].bike_body_pos = {0.05f, 0};
    g.game_frame_count = 10;

    g.game_state = GameState::ReplayViewing; // replay viewing: the same pose drawn solid
    drawFrame();
    const Rgba solid = at(0, 0);
    ASSERT_GT(brightness(solid), 60);

    g.game_state = GameState::Race;
    drawFrame();
    const Rgba ghost = at(0, 0);
    // The ghost's effect is unlit: white at alpha 80/255 over black.
    EXPECT_NEAR(brightness(ghost), 765 * 80 / 255, 15) << "alpha 80/255 over black";
    EXPECT_LT(brightness(ghost), brightness(solid));

    g.game_frame_count = 0;
    drawFrame();
    EXPECT_EQ(brightness(at(0, 0)), 0) << "no ghost in the first race frame";
    g.game_frame_count = 200;
    drawFrame();
    EXPECT_EQ(brightness(at(0, 0)), 0) << "none past the ghost's last frame";
    g.game_frame_count = 10;
    g.isCrashed = true;
    drawFrame();
    EXPECT_EQ(brightness(at(0, 0)), 0) << "none after a crash";
}

TEST_F(SceneDraw, ParticlesFadeWithTheirLife)
{
    engine->uiSprites[sprites::kThemeSky] = nullptr;
    GameData& g = game();
    // Kind 1 (dust and smoke) loses alpha as its life runs out.
    g.addParticle({0, 0, 0}, {0, 0, 0}, 1.0f, 0, 0, 0.06f, 95, 1);
    drawFrame();
    const int fresh = brightness(at(0, 0));
    EXPECT_GT(fresh, 60);
    EXPECT_EQ(g.drawn_particle_count, 1);
    for (int i = 0; i < 20; ++i)
        g.updateParticles();
    ASSERT_EQ(g.particle_count, 1);
    drawFrame();
    const int older = brightness(at(0, 0));
    EXPECT_LT(older, fresh * 3 / 4) << "alpha " << g.getParticleAlpha(0);
    EXPECT_GT(older, 0);
}

TEST_F(SceneDraw, ParticlesOffScreenOrOfOtherTexturesAreNotDrawn)
{
    engine->uiSprites[sprites::kThemeSky] = nullptr;
    GameData& g = game();
    g.addParticle({3, 0, 0}, {0, 0, 0}, 1.0f, 0, 0, 0.06f, 95, 2); // beyond the right edge
    g.addParticle({0, 0, 0}, {0, 0, 0}, 1.0f, 0, 0, 0.06f, 42, 2); // no such sprite
    drawFrame();
    EXPECT_EQ(g.drawn_particle_count, 0);
    EXPECT_EQ(brightness(at(0, 0)), 0);

    g.addParticle({0, 0, 0}, {0, 0, 0}, 1.0f, 0, 0, 0.06f, 91, 2);
    g.game_state = GameState::LevelSelect; // the level select draws no sprite particles
    drawFrame();
    EXPECT_EQ(g.drawn_particle_count, 0);
}

TEST_F(SceneDraw, ShuttingDownLeavesTheFrameAsItWas)
{
    typeModel(2, "le_box", 40, 40, 40);
    addElement(2, 0, 0, 0);
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const Rgba before = at(0, 0);
    game().shutting_down = true;
    drawFrame();
    EXPECT_TRUE(same(at(0, 0), before, 1));
}

} // namespace
