/*
 * Runs one frame of the 3D world. The entry point stores the pass and its matrices in the scene
 * renderer, clears the buffers, draws the sky and then the level, the menu scene, the particles
 * and the riders as the game state asks. With shadows on, the level goes through a stencil
 * sequence that counts shadow volume faces per pixel around a base of 0x80. The smaller helpers
 * apply the pass effect, look up textures and tint draws for the other drawing code, and rely on
 * the pass state stored at the start of the frame.
 */
#include "world/draw/WorldDraw.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "assets/SceneLoader.h"
#include "assets/SpriteSlots.h"
#include "physics/Box2dAdapter.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/DrawMath.h"
#include "world/draw/MenuScene.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/Texture.h"
#include "xt/resources/ResourceManager.h"

namespace
{

// The ghost needs a recorded frame for the current count, and is dropped after a crash or while
// the level can be edited.
bool ghostShown(const GameData& game)
{
    return game.ghost_on && !game.isCrashed && game.game_frame_count >= 1 &&
           game.isGhostForFrame(game.game_frame_count) && !game.le_can_edit;
}

// The sky is the render layer's backdrop: it covers the screen, and drawn
// after the world's opaque geometry it shades only the pixels left open.
void drawSky(const WorldDraw& w)
{
    const GameData& game = w.game;
    const xt::Matrix4 screen =
        xt::orthoMatrix(0, float(game.screen_max_x), 0, float(game.screen_max_y), -500, 500);
    // This replaces the world projection, so the caller has to set that again before drawing the
    // level.
    xt::RenderDevice::setProjection(screen);
    w.render.setEffect(EffectOpaque);
    w.render.setDepthRange(0, float(w.scene.depthRangeFar));
    w.render.setLightMatrix(w.scene.lightMatrix);
    w.render.setShadowMapUniforms(w.render.shadowMapTexture());
    if (const TextureEntry* sky = w.engine.uiSprites[sprites::kThemeSky])
    {
        // On a screen of another shape the sky is cut, not stretched, so
        // its sun, moon or earth stays round.
        w.render.beginBackdrop(screen);
        // Depth -499.99 sits just inside the -500 to 500 range of the projection above, so the
        // quad is not clipped.
        drawSpriteQuadCovering(w.render, sky, kSkyPictureAspect, 0, float(game.screen_max_y),
                               float(game.screen_max_x), float(game.screen_max_y), 1, 1, 1, 1, -499.99f);
        w.render.endBackdrop();
    }
}

// The physics point the background layers follow.
void cameraPoint(const GameData& game, float out[2])
{
    switch (game.game_state)
    {
    case GameState::MainMenu:
    case GameState::LevelSelect:
    case GameState::UserLevels:
        // Camera positions are in the drawn orientation, so the quarter turn is undone to get a
        // physics point: camera (3, 2) gives (2, -3).
        out[0] = float(game.le_cam_pos.y);
        out[1] = float(-game.le_cam_pos.x);
        return;
    case GameState::LevelEditor:
    case GameState::EditorMenu:
    case GameState::UploadRequest:
    {
        // The background follows 40% of the camera's shift from its actual position: from 0 to 5
        // it moves by 5 / 2.5 = 2.
        const double ex = game.actual_cam_pos.x + (game.le_cam_pos.x - game.actual_cam_pos.x) / 2.5;
        const double ey = game.actual_cam_pos.y + (game.le_cam_pos.y - game.actual_cam_pos.y) / 2.5;
        out[0] = float(ey);
        out[1] = float(-ex);
        return;
    }
    case GameState::ReplayViewing:
    {
        const replay_position_frame f = game.getReplayFrame(game.game_frame_count);
        out[0] = f.bike_body_pos.y;
        out[1] = -f.bike_body_pos.x;
        return;
    }
    default:
        // After a crash the ragdoll is followed rather than the player; with neither present the
        // layers rest at the origin.
        if (game.isCrashed && game.driverCreated && game.ragdollBody)
        {
            out[0] = game.ragdollBody->GetPosition().x;
            out[1] = game.ragdollBody->GetPosition().y;
            return;
        }
        out[0] = game.player ? game.player->pos_x : 0.0f;
        out[1] = game.player ? game.player->pos_y : 0.0f;
    }
}

// The mascot's seat, or its own body once the ragdoll exists.
void drawMascotVolume(const WorldDraw& w)
{
    const GameData& game = w.game;
    // Only characters 0 and 1 have a mascot volume.
    if (game.player_character != 0 && game.player_character != 1)
        return;
    float p[2];
    float a;
    computeBikeTransform(game, p, &a);
    if (game.isCrashed && game.driverCreated && game.kostrelBody)
    {
        p[0] = game.kostrelBody->GetPosition().x;
        p[1] = game.kostrelBody->GetPosition().y;
        a = physics::bodyAngle(game.kostrelBody);
    }
    drawMascotShadowVolume(w, -100.0f * p[1], 100.0f * p[0], 0, a);
}

// Runs once for front faces and once for back faces. Both runs must queue exactly the same
// volumes, or the counts will not cancel and stray shadows remain.
void drawVolumes(const WorldDraw& w)
{
    drawRigShadowVolumes(w);
    drawMascotVolume(w);
    updateStaticShadowVolumes(w, false);
    drawDynamicShadowVolumes(w);
}

// The order is fixed: the level first, to fill the depth buffer, then the volumes that are tested
// against it, then the ghost, and last the stencil test for the overlay. Each flush comes before a
// change of GL state so that queued draws run under the state meant for them.
void stencilSequence(const WorldDraw& w, const float camera[2], Tint tint)
{
    GameData& game = w.game;
    const bool replay = game.game_state == GameState::ReplayViewing;
    drawBackgroundLayers(w, camera, tint);
    drawLevelElements(w, tint);
    drawBike(w, tint, replay, replay);
    drawRider(w, 0, tint, replay, replay);
    drawParticles(w, w.scene.screenCorners, tint);
    w.render.flush();

    // One-time work after a request for new casters. The rig's casters must be loaded here, before
    // the moving volumes are extruded from them just below.
    if (w.engine.buildShadowCasters)
    {
        loadRigShadowCasters(w);
        updateStaticShadowVolumes(w, true);
        w.engine.buildShadowCasters = 0;
        game.updateVisibleElements();
    }
    buildMovingShadowVolumes(w);

    // Front faces count up.
    glColorMask(0, 0, 0, 0);
    glDepthMask(GL_FALSE);
    glStencilMask(0xff);
    glStencilFunc(GL_ALWAYS, 0x80, 0xff);
    // Counting happens only where the depth test passes. A volume wholly in front of a surface
    // goes to 0x81 and back to 0x80; a surface inside the volume hides the back face, so its pixel
    // stays at 0x81 and counts as shadowed.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the volume faces back by the smallest depth step, so a face lying on a drawn surface
    // falls behind it.
    glPolygonOffset(0, 1.0f);
    drawVolumes(w);
    w.render.flush();

    // Back faces count down.
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    selectPassEffect(w);
    drawVolumes(w);
    w.render.drawQueues(true);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The ghost only over unshadowed pixels, which it then keeps unshadowed.
    glStencilFunc(GL_EQUAL, 0x80, 0xff);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(1, 1, 1, 1);
    if (ghostShown(game))
        drawBike(w, tint, true, replay);
    if (ghostShown(game))
        drawRider(w, 0, tint, true, replay);
    w.render.flush();

    // The test the overlay's darkening quad uses.
    glStencilFunc(GL_NOTEQUAL, 0x80, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(1, 1, 1, 1);
    glCullFace(GL_BACK);
}

} // namespace

// A countdown of 0 makes the first menu draw pick a flicker value at once.
void initSceneRenderer(SceneRenderer& scene)
{
    scene.flickerCountdown = 0;
    scene.flickerValue = 1.0f;
    scene.depthRangeFar = 1;
}

// Restores the effect and uniforms of the current pass after something has set its own effect. It
// reads the pass and light matrix that drawScene stores, so it is only meaningful within a frame.
void selectPassEffect(const WorldDraw& w)
{
    w.render.setEffect(w.scene.currentPass);
    w.render.setDepthRange(0, float(w.scene.depthRangeFar));
    w.render.setLightMatrix(w.scene.lightMatrix);
    w.render.setShadowMapUniforms(w.render.shadowMapTexture());
}

TextureEntry* findSprite(const WorldDraw& w, const char* name)
{
    // A node without a texture draws with the render layer's null texture.
    if (!w.engine.resources || !name || name[0] == '\0')
        return nullptr;
    return w.engine.resources->findTexture(name);
}

void drawSpriteQuad(const WorldDraw& w, const TextureEntry* sprite, const float* matrix, float x, float y,
                    float width, float height, float r, float g, float b, float a, float z)
{
    drawSpriteQuad(w.render, sprite, matrix, x, y, width, height, r, g, b, a, z);
}

// The tint is given in 0 to 255, so the night tint (50, 100, 150) becomes about (0.20, 0.39,
// 0.59). Opacity travels separately, and 1 or more takes the opaque path.
void drawTinted(const WorldDraw& w, xt::StaticGeometry* geometry, const TextureEntry* texture,
                const float* matrix, Tint tint, float alpha)
{
    w.render.setColor(float(tint.r) / 255.0f, float(tint.g) / 255.0f, float(tint.b) / 255.0f, 1.0f);
    if (alpha >= 1.0f)
        w.render.drawGeometry(geometry, texture, matrix);
    else
        w.render.drawGeometryAlpha(geometry, texture, matrix, alpha);
}

void drawScene(SceneRenderer& scene, GameData& game, EngineContext& engine, const float* view,
               const float* projection, int32_t pass, const float* lightMatrix)
{
    scene.currentPass = pass;
    std::memcpy(scene.lightMatrix, lightMatrix, sizeof scene.lightMatrix);
    std::memcpy(scene.viewMatrix, view, sizeof scene.viewMatrix);
    std::memcpy(scene.projectionMatrix, projection, sizeof scene.projectionMatrix);
    // The pass state above is stored even when nothing can be drawn.
    if (game.shutting_down || !engine.renderContext)
        return;
    const WorldDraw w{game, engine, scene, *engine.renderContext};
    const GameState state = game.game_state;

    Tint tint;
    // The editor keeps its normal colours at night.
    if (game.is_night && state != GameState::LevelEditor && state != GameState::EditorMenu)
        tint = {50, 100, 150};

    // The shadow volumes queued from here on say where the overlay's
    // darkening can reach.
    glGetIntegerv(GL_VIEWPORT, scene.viewport);
    w.render.resetStencilArea();

    glClearColor(0, 0, 0, 1);
    xt::RenderDevice::setDepthWrite(true); // GL clears depth only while it may write it
    if (engine.shadowsOn)
    {
        // The base 0x80 is the middle of the 8-bit range, which leaves the counts room to go up
        // and down.
        glClearStencil(0x80);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    else if (pass != EffectShadowMapOpaque)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (showsLevel(state))
        drawSky(w);
    xt::RenderDevice::setProjection(draw::fromFloats(scene.projectionMatrix));

    float camera[2];
    cameraPoint(game, camera);
    // Going around the screen in this order gives the closed outline the point-in-polygon test
    // needs; the factor 100 brings it to drawing units.
    const point corners[4] = {game.screen_tl, game.screen_bl, game.screen_br, game.screen_tr};
    for (int i = 0; i < 4; ++i)
    {
        scene.screenCorners[2 * i] = float(corners[i].x * 100.0);
        scene.screenCorners[2 * i + 1] = float(corners[i].y * 100.0);
    }

    if (showsLevel(state))
    {
        // The editor states never build shadow volumes, even with shadows on.
        if (state == GameState::LevelEditor || state == GameState::EditorMenu || !engine.shadowsOn)
        {
            drawBackgroundLayers(w, camera, tint);
            drawLevelElements(w, tint);
            // No volumes: every pixel keeps the cleared 0x80, which the
            // overlay's darkening must then leave alone.
            glStencilFunc(GL_NOTEQUAL, 0x80, 0xff);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
        else
            stencilSequence(w, camera, tint);
    }
    if (state == GameState::MainMenu)
        drawMenuScene(w);

    selectPassEffect(w);
    drawParticles(w, scene.screenCorners, tint);

    if (!game.first_run && game.debug_box2d_on && game.myWorld)
        game.myWorld->DebugDraw();

    if (state == GameState::ReplayViewing)
    {
        drawBike(w, tint, true, true);
        drawRider(w, 0, tint, true, true);
    }
    else if (state == GameState::Race || state == GameState::Paused)
    {
        const bool ghost = ghostShown(game);
        drawBike(w, tint, false, false);
        if (ghost)
            drawBike(w, tint, true, false);
        // Camera mode draws three extra, fainter copies behind the solid rider.
        const int32_t copies = game.camera_mode ? 4 : 1;
        for (int32_t i = 0; i < copies; ++i)
        {
            drawRider(w, i, tint, false, false);
            if (ghost)
                drawRider(w, i, tint, true, false);
        }
    }

    // Draws still in the queue must go out before the stencil test is switched off, since they
    // belong to the state set up earlier in the frame.
    w.render.flush();
    glDisable(GL_STENCIL_TEST);
    xt::RenderDevice::setDepthWrite(true);
    // Cleared only once a frame has been drawn to the end; until then the physics debug drawing
    // stays off.
    game.first_run = false;
}
