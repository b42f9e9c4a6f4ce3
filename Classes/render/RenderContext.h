#pragma once
// The game's drawing interface over the engine. It owns the fourteen effects
// the game draws with, routes every draw into one of three queues by the
// selected effect (opaque and alpha-tested in submission order, blended back
// to front), writes sprites and quads into one shared quad geometry, draws
// text in two bitmap fonts and owns the depth-only shadow-map target.
// Nothing reaches GL before drawQueues. Main thread only.

#include <cstdint>

#include "render/BitmapFont.h"
#include "render/PixelRect.h"

struct Light;
struct RenderContextData;
namespace xt
{
class ResourceManager;
class StaticGeometry;
class Texture;
struct Matrix4;
} // namespace xt

// The effect selected with setEffect, and the queue it sends draws to.
enum EffectId : int32_t
{
    EffectOpaque = 0,                              // opaque
    EffectOpaqueShadow = 1,                        // opaque
    EffectOpaqueColorize = 2,                      // opaque
    EffectDepthlessOpaque = 3,                     // opaque
    EffectAlphaTest = 4,                           // alpha-tested
    EffectAlphaTestAndBlendColorize = 5,           // blended
    EffectAdditiveAlphaTestAndBlendColorize = 6,   // blended
    EffectAlphaTestAndBlendColorizeWriteDepth = 7, // blended
    EffectDepthlessAlphaBlendColorize = 8,         // blended
    EffectDepthlessMultiplyColorize = 9,           // blended
    EffectShadowMapOpaque = 10,                    // opaque
    EffectTest = 11,                               // opaque
    EffectShadow = 12,                             // opaque
    EffectIdCount = 13,
};

// What init returns.
enum RenderInitResult : int32_t
{
    RenderInitOk = 0,
    RenderInitFontsFailed = -2,
    RenderInitQuadGeometryFailed = -3,
    RenderInitNullTextureFailed = -4,
};

// A printf format the program itself wrote: only a string constant converts
// to it, so text from a level, a player or a server cannot become a format by
// mistake. Such text goes through the literal text calls.
struct TextFormat
{
    consteval TextFormat(const char* format) : text(format) {}
    const char* text;
};

class RenderContext
{
  public:
    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Loads the effects, the fonts from resourcePath + "Fonts/", and makes
    // the quad geometry and the null texture. An effect, font atlas or font
    // that does not load is reported with its file and drawn as nothing.
    // A non-zero result is logged and leaves nothing of the fonts, quads or
    // null texture behind.
    int32_t init(xt::ResourceManager& resources, const char* resourcePath);

    // State.
    void setEffect(int32_t effectId); // 0 to 12; anything else changes nothing
    void setColor(float r, float g, float b, float a);
    void setLight(Light* light);
    void setLightIntensity(float intensity); // nothing without a light
    void setLightCube(xt::Texture* cube);
    void begin3D();
    void begin2D();
    void end3D();
    void end2D();
    void flush();

    // Drawing: each call queues one record.
    int32_t drawGeometry(xt::StaticGeometry* geometry, const TextureEntry* entry, const float* modelMatrix);
    int32_t drawGeometryAlpha(xt::StaticGeometry* geometry, const TextureEntry* entry,
                              const float* modelMatrix, float alpha);
    // positions: 3 floats per vertex, 4 vertices per quad. color: 4 floats
    // or null (white); texMatrix: 16 floats or null. Returns the quads written.
    int32_t drawSprite(const float* positions, int32_t vertexCount, const TextureEntry* entry,
                       const float* modelMatrix, const float* color, const float* texMatrix);
    // normals 3, colours 4 and coordinate sets 4 floats per entry.
    int32_t drawQuads(const float* positions, int32_t vertexCount, const float* normals, int32_t normalCount,
                      const float* colors, int32_t colorCount, const float* uvs, int32_t uvCount,
                      xt::Texture* texture, const float* modelMatrix);
    // Draws and empties the queues, then the text batches; resets the quads.
    // The picture is that of drawing the backdrop, then the opaque, the
    // alpha-tested and the blended queues (the last back to front). Where
    // every opaque and alpha-tested draw writes depth and blends nothing, the
    // backdrop goes after them, so that it shades only the pixels left open.
    void drawQueues(bool cullFront);
    // The draws between these two form the backdrop, drawn by the next
    // drawQueues under this projection (the device's own is restored after).
    void beginBackdrop(const xt::Matrix4& projection);
    void endBackdrop();
    // Draws the backdrop first whatever the queues hold, and keeps the
    // stencil area whole; for the tests that check the faster ways give the
    // same picture.
    void setSubmissionOrder(bool on);
    // The layer the next draws belong to, kDrawLayerDefault until set. The
    // opaque and alpha-tested queues are drawn layer by layer from the lowest,
    // each nearest first: a draw site that knows what stands in front of what
    // on every pixel (the ground before the scenery behind it) says so here.
    void setDrawLayer(uint8_t layer);
    // Where the scene's stencil marks can be: emptied as a frame's scene
    // begins, grown by every shadow volume queued. stencilArea gives false
    // when the whole screen must be taken (in submission order), else the
    // rectangle, which may be empty.
    void resetStencilArea();
    void growStencilArea(const PixelRect& rect);
    bool stencilArea(PixelRect* rect) const;
    // Draws the text batches with the matrix and resets the quads, leaving the queues.
    void flushText(const float* matrix);

    // Text.
    void setFont(int32_t index); // 0 "Aldo_0", 1 "Aldo_outline_0"
    void setTextScale(float size);
    float textScale() const;
    void setTextColor(float r, float g, float b, float a);
    void setTextSpacing(float) {} // the callers' spacing is not used
    void setTextShadowOffset(float dx, float dy);

    template <typename... Args> void drawText(TextFormat format, float x, float y, Args... args)
    {
        drawTextFormatted(false, x, y, format.text, args...);
    }
    template <typename... Args> void drawTextShadowed(TextFormat format, float x, float y, Args... args)
    {
        drawTextFormatted(true, x, y, format.text, args...);
    }
    // Either pointer may be null; the width is 0 for a null format.
    template <typename... Args>
    void measureText(float* outWidth, float* outSize, TextFormat format, Args... args)
    {
        measureTextFormatted(outWidth, outSize, format.text, args...);
    }
    template <typename... Args> float textWidth(TextFormat format, Args... args)
    {
        float width = 0.0f;
        measureTextFormatted(&width, nullptr, format.text, args...);
        return width;
    }

    // The same for text as it stands (level names, creators, codes, replies).
    void drawLiteralText(const char* text, float x, float y);
    void drawLiteralTextShadowed(const char* text, float x, float y);
    void measureLiteralText(float* outWidth, float* outSize, const char* text);
    float literalTextWidth(const char* text);

    // Shadow map and pass uniforms.
    void createShadowMap(int32_t width, int32_t height);
    void bindShadowMap();
    void bindScreen();
    TextureEntry* shadowMapTexture();
    // These write into the selected effect's parameters at once.
    void setShadowMapUniforms(const TextureEntry* shadowMap);
    void setLightMatrix(const float* matrix);
    void setDepthRange(float a, float b);

    RenderContextData& data() { return *d; }

  private:
    void drawTextFormatted(bool shadowed, float x, float y, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void measureTextFormatted(float* outWidth, float* outSize, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void drawTextString(bool shadowed, float x, float y, const char* text, int32_t length);
    void measureTextString(float* outWidth, float* outSize, const char* text, int32_t length);

    RenderContextData* d;
};

// The sprite quad every 2D layer draws with: (x, y) is the quad's top-left
// corner in y-up units, the quad extends w to the right and h down, at depth
// z, under modelMatrix (16 floats, null for none). Nothing without a sprite.
void drawSpriteQuad(RenderContext& render, const TextureEntry* sprite, const float* modelMatrix, float x,
                    float y, float w, float h, float r, float g, float b, float a, float z);
// The same for a picture painted for a screen of pictureAspect (width over
// height) that fills the quad: the picture's middle is shown at its own
// shape, and what a narrower quad has no room for is cut from its sides, what
// a wider one has none for from its top and bottom.
void drawSpriteQuadCovering(RenderContext& render, const TextureEntry* sprite, float pictureAspect, float x,
                            float y, float w, float h, float r, float g, float b, float a, float z);
