#pragma once
// The world renderer: the scene pass and the drawing of the level elements,
// background layers, bike, mascot, rider, particles and stencil shadow
// volumes. Everything is queued on the render layer; only the scene pass
// sets the stencil, mask, culling and polygon-offset state of the shadow
// passes directly. Main thread only, during the frame driver's render call.

#include <cstdint>

class GameData;
class RenderContext;
struct EngineContext;
struct TextureEntry;
namespace xt
{
class StaticGeometry;
}

// The world renderer's one state record.
struct SceneRenderer
{
    float viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t currentPass = 0; // EffectOpaque, EffectOpaqueShadow or EffectShadowMapOpaque
    float lightMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t depthRangeFar = 1;
    int32_t flickerCountdown = 0;
    float flickerValue = 1.0f;
    float screenCorners[8] = {}; // tl, bl, br, tr in render units
    float menuOffsetSaved[3] = {};
    int32_t viewport[4] = {}; // the scene pass's, read as it begins
};

// What every drawing routine works with during one scene pass.
struct WorldDraw
{
    GameData& game;
    EngineContext& engine;
    SceneRenderer& scene;
    RenderContext& render;
};

// The tint handed to every drawing routine, 0 to 255 a channel.
struct Tint
{
    int32_t r = 255;
    int32_t g = 255;
    int32_t b = 255;
};

void initSceneRenderer(SceneRenderer& scene);
// The pass effect with its depth range, light matrix and shadow-map uniforms.
void selectPassEffect(const WorldDraw& w);
// One scene pass; pass is 0, 1 or 10. Needs the engine block's render layer.
void drawScene(SceneRenderer& scene, GameData& game, EngineContext& engine, const float* view,
               const float* projection, int32_t pass, const float* lightMatrix);

// A texture of the resource manager by name; null without a manager or a name.
TextureEntry* findSprite(const WorldDraw& w, const char* name);
// A sprite quad whose top-left corner is (x, y) in the matrix's frame, y up.
void drawSpriteQuad(const WorldDraw& w, const TextureEntry* sprite, const float* matrix, float x, float y,
                    float width, float height, float r, float g, float b, float a, float z);

// Queues a geometry in the tint: as it is at alpha 1 or more, else at alpha.
void drawTinted(const WorldDraw& w, xt::StaticGeometry* geometry, const TextureEntry* texture,
                const float* matrix, Tint tint, float alpha = 1.0f);

// Level elements.
void drawLevelElements(const WorldDraw& w, Tint tint);
void computeElementModelMatrix(const GameData& game, int32_t index, float* out);
void makeModelMatrix(float x, float y, float z, float angle, float* out);

// Background layers: camera is the physics point under the camera.
void drawBackgroundLayers(const WorldDraw& w, const float camera[2], Tint tint);

// Bike and mascot.
void computeBikeTransform(const GameData& game, float outPosition[2], float* outAngle);
void drawBike(const WorldDraw& w, Tint tint, bool ghost, bool replay);
void drawMascotModel(const WorldDraw& w, Tint tint, bool ghost, float x, float y, float z, float angle);

// Rider: part 0 to 9; anything else gives the identity.
void computeRiderPartTransforms(const GameData& game, int32_t part, float* out);
void drawRider(const WorldDraw& w, int32_t trailIndex, Tint tint, bool ghost, bool replay);

// Particles inside the screen's world quadrilateral (four points of two floats).
void drawParticles(const WorldDraw& w, const float* screenCorners, Tint tint);

// Shadow volumes.
void loadRigShadowCasters(const WorldDraw& w);
void buildMovingShadowVolumes(const WorldDraw& w);
void updateStaticShadowVolumes(const WorldDraw& w, bool build);
void drawRigShadowVolumes(const WorldDraw& w);
void drawMascotShadowVolume(const WorldDraw& w, float x, float y, float z, float angle);
void drawDynamicShadowVolumes(const WorldDraw& w);
// Frees the GPU volumes of every caster of the engine block (rig and elements).
void releaseShadowVolumes(EngineContext& engine);
