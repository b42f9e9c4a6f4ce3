// The game's effect files from the built bundle: each loads, links, sets its
// render states, and draws the expected pixels with the uniforms the render
// layer gives it.
#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/BuiltBundle.h"
#include "xt/base/Stream.h"
#include "xt/fx/Effect.h"
#include "xt/gles2/DeviceFixture.h"
#include "xt/gles2/TextureGLES2.h"

namespace
{

using gltest::Rgba;

// Near and far depths in the pixel projection (z 1 is nearest).
constexpr float kNear = 0.5f;
constexpr float kMiddle = 0.0f;
constexpr float kFar = -0.5f;

struct Draw
{
    const float* color = kWhite; // u_color
    Rgba vertexColor{255, 255, 255, 255};
    float intensity = 0.0f;
    float lightDir[3] = {0, 0, 1}; // towards the viewer, along the quads' normal
    float z = kMiddle;
    bool clockwise = false;
    // Pixels covered (the whole 64 x 64 target by default).
    float x0 = 0, x1 = 64;
    // When set, every corner takes this one texture coordinate, and
    // u_tex0Repeat says whether it may leave 0..1.
    bool oneCoordinate = false;
    float u = 0, v = 0;
    float repeat = 0;
    const float* scaleOffset = kWholeTexture; // u_tex0ScaleOffset

    static constexpr float kWhite[4] = {1, 1, 1, 1};
    static constexpr float kWholeTexture[4] = {1, 1, 0, 0};
};

class EffectFileTest : public gltest::DeviceTest
{
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        usePixelProjection();
    }

    void TearDown() override
    {
        for (xt::Texture* t : textures)
            delete t;
        DeviceTest::TearDown();
    }

    xt::RefPtr<xt::Effect> load(const char* name)
    {
        xt::FileInStream in((support::builtBundle() + "Effects/" + name + ".xtfx").c_str());
        return xt::loadEffectFromStream(in);
    }

    // A texture of texels side by side, nearest filtered; or filtered as
    // given, with a second level of half as many texels.
    xt::Texture* texture(std::vector<Rgba> texels, xt::TextureFilter filter = xt::FilterNearest,
                         std::vector<Rgba> halfLevel = {})
    {
        xt::Texture2D_GLES2* t = xt::createTexture2D();
        const void* levels[2] = {texels.data(), halfLevel.data()};
        t->upload("test", int32_t(texels.size()), 1, halfLevel.empty() ? 1 : 2, xt::FormatR8G8B8A8, filter,
                  levels);
        textures.push_back(t);
        return t;
    }
    xt::Texture* white() { return texture({{255, 255, 255, 255}}); }

    void clearTo(uint8_t r, uint8_t g, uint8_t b)
    {
        const float rgba[4] = {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
        xt::RenderDevice::clear(1, rgba, 1, 0, 0, 1.0f);
    }

    // One quad with the render layer's vertex layout, drawn as a queued
    // record of the render layer is: standard uniforms, then pass 0.
    void draw(xt::Effect& effect, xt::Texture* tex, const Draw& d = Draw())
    {
        gltest::MeshVertex v[4] = {};
        const float xs[4] = {d.x0, d.x1, d.x1, d.x0};
        const float ys[4] = {0, 0, 64, 64};
        for (int i = 0; i < 4; ++i)
        {
            const int k = d.clockwise ? 3 - i : i;
            v[i] =
                gltest::MeshVertex{{xs[k], ys[k], d.z},
                                   {0, 0, 1},
                                   {d.vertexColor[0], d.vertexColor[1], d.vertexColor[2], d.vertexColor[3]},
                                   {xs[k] > d.x0 ? 1.0f : 0.0f, ys[k] > 0 ? 1.0f : 0.0f, 0, 0}};
            if (d.oneCoordinate)
            {
                v[i].uv[0] = d.u;
                v[i].uv[1] = d.v;
            }
        }
        xt::StaticGeometryGLES2* quad = gltest::meshQuad(v);

        xt::UniformTable& p = *effect.parameters;
        p.setStandardTexture(xt::StdTextureMain, xt::UniformTexture2D, 1, tex);
        p.setStandardValue(xt::StdTex0ScaleOffset, xt::UniformVec4, 4, 1, d.scaleOffset);
        p.setStandardValue(xt::StdColor, xt::UniformVec4, 4, 1, d.color);
        p.setValueByName("u_lightDir", xt::UniformVec3, 3, 1, d.lightDir);
        p.setValueByName("u_lightIntensity", xt::UniformFloat, 1, 1, &d.intensity);
        p.setValueByName("u_tex0Repeat", xt::UniformFloat, 1, 1, &d.repeat);
        effect.mainPass().apply();
        xt::RenderDevice::draw(quad, effect.mainPass().program, gltest::kIdentity);
        delete quad;
    }

    Rgba at(int x = 32) { return gl().readPixel(x, 32); }

    std::vector<xt::Texture*> textures;
};

MATCHER_P3(NearRgb, r, g, b, "")
{
    return std::abs(arg[0] - r) <= 2 && std::abs(arg[1] - g) <= 2 && std::abs(arg[2] - b) <= 2;
}

// The 15 files and the fixed-function state each one sets over a previous
// draw that left blending on, culling off and depth writes off (the Text
// effect's states). The two without a blend block keep that blending.
TEST_F(EffectFileTest, EveryFileLoadsLinksAndSetsItsStates)
{
    struct Expected
    {
        const char* name;
        GLint cull; // GL_NONE: both faces drawn
        bool depthWrite;
        bool blend;
        GLint src, dst;
    };
    const Expected files[] = {
        {"Opaque", GL_BACK, true, false, GL_ONE, GL_ZERO},
        {"OpaqueShadow", GL_BACK, true, false, GL_ONE, GL_ZERO},
        {"OpaqueColorize", GL_BACK, true, false, GL_ONE, GL_ZERO},
        {"DepthlessOpaque", GL_BACK, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"AlphaTest", GL_BACK, true, false, GL_ONE, GL_ZERO},
        {"AlphaTestAndBlendColorize", GL_BACK, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"AdditiveAlphaTestAndBlendColorize", GL_BACK, false, true, GL_SRC_ALPHA, GL_ONE},
        {"AlphaTestAndBlendColorizeWriteDepth", GL_BACK, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"DepthlessAlphaBlendColorize", GL_NONE, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"DepthlessMultiplyColorize", GL_NONE, false, true, GL_DST_COLOR, GL_ZERO},
        {"ShadowMapOpaque", GL_BACK, true, false, GL_ONE, GL_ZERO},
        {"Test", GL_BACK, true, false, GL_ONE, GL_ZERO},
        {"Shadow", GL_BACK, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"Text", GL_NONE, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"OpaqueVertexTexel", GL_BACK, true, false, GL_ONE, GL_ZERO},
    };
    const xt::RefPtr<xt::Effect> text = load("Text");
    std::vector<xt::ShaderProgramGLES2*> programs;
    for (const Expected& e : files)
    {
        SCOPED_TRACE(e.name);
        const xt::RefPtr<xt::Effect> effect = load(e.name);
        EXPECT_STREQ(effect->name.c_str(), e.name);
        ASSERT_EQ(effect->techniques.count, 1);
        ASSERT_NE(effect->parameters, nullptr);
        EXPECT_TRUE(effect->mainPass().program->linked);
        for (xt::ShaderProgramGLES2* other : programs)
            EXPECT_NE(effect->mainPass().program, other) << "shares its program and uniforms";
        programs.push_back(effect->mainPass().program);

        text->mainPass().apply();
        effect->mainPass().apply();
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) ? GL_BACK : GL_NONE, e.cull);
        if (e.cull != GL_NONE)
        {
            GLint face = 0;
            glGetIntegerv(GL_CULL_FACE_MODE, &face);
            EXPECT_EQ(face, e.cull);
        }
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLboolean depthWrite = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        EXPECT_EQ(depthWrite == GL_TRUE, e.depthWrite);
        GLint func = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, GL_LEQUAL);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, e.blend);
        if (e.blend)
        {
            GLint src = 0;
            GLint dst = 0;
            glGetIntegerv(GL_BLEND_SRC_RGB, &src);
            glGetIntegerv(GL_BLEND_DST_RGB, &dst);
            EXPECT_EQ(src, e.src);
            EXPECT_EQ(dst, e.dst);
        }
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    }
}

TEST_F(EffectFileTest, OpaqueIsTheLitTextureInBothColours)
{
    const xt::RefPtr<xt::Effect> effect = load("Opaque");
    xt::Texture* tex = texture({{200, 100, 40, 255}});
    clearTo(0, 0, 0);
    draw(*effect, tex); // light off: the ambient half
    EXPECT_THAT(at(), NearRgb(100, 50, 20));
    Draw lit;
    lit.intensity = 1.0f;
    draw(*effect, tex, lit);
    EXPECT_THAT(at(), NearRgb(200, 100, 40));
    const float greenHalved[4] = {1, 0.5f, 1, 1};
    Draw tinted = lit;
    tinted.color = greenHalved;
    tinted.vertexColor = {255, 255, 0, 128};
    draw(*effect, tex, tinted);
    EXPECT_THAT(at(), NearRgb(200, 50, 0));
    EXPECT_EQ(at()[3], 255); // opaque whatever the alphas
    Draw away = lit;
    away.lightDir[2] = -1; // the light behind the surface
    draw(*effect, tex, away);
    EXPECT_THAT(at(), NearRgb(100, 50, 20));
    // Back faces are culled.
    Draw back;
    back.clockwise = true;
    clearTo(0, 0, 0);
    draw(*effect, tex, back);
    EXPECT_THAT(at(), NearRgb(0, 0, 0));
}

// Where every corner shares one coordinate, the twin that samples at the
// vertices gives Opaque's pixels: the texel the coordinate falls in, lit
// and tinted alike, a repeating coordinate wrapped alike.
TEST_F(EffectFileTest, OpaqueVertexTexelGivesOpaquesPixelsWhereTheCornersShareACoordinate)
{
    const xt::RefPtr<xt::Effect> opaque = load("Opaque");
    const xt::RefPtr<xt::Effect> twin = load("OpaqueVertexTexel");
    xt::Texture* tex =
        texture({{200, 100, 40, 255}, {10, 220, 90, 255}, {250, 250, 250, 255}, {60, 30, 200, 255}});
    const float rightHalf[4] = {0.5f, 1, 0.5f, 0}; // an atlas entry of the last two texels
    const float tint[4] = {1, 0.5f, 0.75f, 1};
    struct Case
    {
        float u, repeat, intensity;
        Rgba expected;
    };
    const Case cases[] = {
        {0.25f, 0, 0, {125, 125, 125, 255}}, // the entry's first texel, unlit: the ambient half
        {0.75f, 0, 1, {60, 15, 150, 255}},   // its second, lit and tinted
        {1.25f, 1, 1, {250, 125, 188, 255}}, // beyond 1, wrapped inside the entry to its first
        {-0.25f, 1, 0, {30, 15, 100, 255}},  // below 0, wrapped to its second
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("u " + std::to_string(c.u));
        Draw d;
        d.oneCoordinate = true;
        d.u = c.u;
        d.v = 0.5f;
        d.repeat = c.repeat;
        d.intensity = c.intensity;
        d.color = c.intensity > 0 ? tint : Draw::kWhite;
        d.scaleOffset = rightHalf;
        clearTo(0, 0, 0);
        draw(*opaque, tex, d);
        const Rgba fromFragments = at();
        clearTo(0, 0, 0);
        draw(*twin, tex, d);
        const Rgba fromVertices = at();
        EXPECT_THAT(fromVertices, NearRgb(fromFragments[0], fromFragments[1], fromFragments[2]));
        EXPECT_THAT(fromVertices, NearRgb(c.expected[0], c.expected[1], c.expected[2]));
    }

    // The bundle's textures are filtered and may carry mipmaps: a coordinate
    // between texel centres takes the same blend of the largest level either
    // way, the fragments' coordinate being still across the quad.
    xt::Texture* filtered =
        texture({{10, 220, 90, 255}, {250, 250, 250, 255}}, xt::FilterLinear, {{255, 0, 255, 255}});
    for (const float u : {0.4f, 0.5f, 0.6f})
    {
        SCOPED_TRACE("filtered, u " + std::to_string(u));
        Draw d;
        d.oneCoordinate = true;
        d.u = u;
        d.v = 0.5f;
        d.intensity = 1;
        clearTo(0, 0, 0);
        draw(*opaque, filtered, d);
        const Rgba fromFragments = at();
        clearTo(0, 0, 0);
        draw(*twin, filtered, d);
        EXPECT_THAT(at(), NearRgb(fromFragments[0], fromFragments[1], fromFragments[2]));
        // Between the two texels of the largest level.
        const float t = u * 2 - 0.5f;
        EXPECT_THAT(at(), NearRgb(uint8_t(10 + t * 240 + 0.5f), uint8_t(220 + t * 30 + 0.5f),
                                  uint8_t(90 + t * 160 + 0.5f)));
    }
}

TEST_F(EffectFileTest, OpaqueShadowDarkensWhatTheShadowMapHides)
{
    // The shadow map is drawn with ShadowMapOpaque, from a light whose view
    // is the camera's, with a quad in front of the middle of the left half.
    const xt::RefPtr<xt::Effect> depthOnly = load("ShadowMapOpaque");
    const xt::RefPtr<xt::Effect> effect = load("OpaqueShadow");
    xt::DepthStencilBufferGLES2* depth = xt::createDepthStencilBuffer(64, 64, 0);
    xt::FrameBufferGLES2* target = xt::createFrameBuffer(0, nullptr, depth);
    xt::RenderDevice::setRenderTarget(target);
    const float black[4] = {0, 0, 0, 1};
    xt::RenderDevice::clear(0, black, 1, 0, 0, 1.0f);
    Draw caster;
    caster.z = kNear;
    caster.x1 = 32;
    draw(*depthOnly, white(), caster);
    xt::RenderDevice::setRenderTarget(nullptr);

    // Clip space to shadow-map texture space.
    const float bias[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    const float range[2] = {0, 1};
    const float step[2] = {1 / 64.0f, 1 / 64.0f};
    xt::UniformTable& p = *effect->parameters;
    p.setValueByName("u_mlpMatrix", xt::UniformMat4, 16, 1, bias);
    p.setValueByName("u_depthRange", xt::UniformVec2, 2, 1, range);
    p.setValueByName("u_shadowMapTexelStep", xt::UniformVec2, 2, 1, step);
    p.setTextureByName("u_shadowMap", xt::UniformTexture2D, 1, depth->texture());

    clearTo(0, 0, 0);
    draw(*effect, texture({{200, 100, 40, 255}}));
    EXPECT_THAT(at(16), NearRgb(60, 30, 12)); // behind the caster: 0.6 of the light
    EXPECT_THAT(at(48), NearRgb(100, 50, 20));
    delete target;
    delete depth;
}

TEST_F(EffectFileTest, OpaqueColorizeTintsAndWashesWithTheDrawColour)
{
    const xt::RefPtr<xt::Effect> effect = load("OpaqueColorize");
    const float tint[4] = {1, 0.5f, 0, 1};
    Draw d;
    d.color = tint;
    clearTo(0, 0, 0);
    draw(*effect, texture({{200, 100, 40, 255}}), d);
    // Three quarters of the tinted, lit texture plus a quarter of the tint.
    EXPECT_THAT(at(), NearRgb(139, 51, 0));
}

// Shadow is DepthlessOpaque under another name.
TEST_F(EffectFileTest, DepthlessOpaqueAndShadowDrawTheColourWithoutWritingDepth)
{
    const xt::RefPtr<xt::Effect> opaque = load("Opaque");
    for (const char* name : {"DepthlessOpaque", "Shadow"})
    {
        SCOPED_TRACE(name);
        const xt::RefPtr<xt::Effect> effect = load(name);
        const float red[4] = {1, 0, 0, 1};
        Draw d;
        d.color = red;
        d.z = kNear;
        clearTo(0, 0, 0);
        draw(*effect, nullptr, d);
        EXPECT_THAT(at(), NearRgb(255, 0, 0));
        Draw behind;
        behind.z = kFar;
        draw(*opaque, white(), behind);
        EXPECT_THAT(at(), NearRgb(128, 128, 128));
    }
}

TEST_F(EffectFileTest, AlphaTestDiscardsBelowTheReference)
{
    const xt::RefPtr<xt::Effect> effect = load("AlphaTest");
    const float ref = 0.3f; // as the render layer sets it
    effect->parameters->setStandardValue(xt::StdAlphaRef, xt::UniformFloat, 1, 1, &ref);
    clearTo(0, 0, 0);
    draw(*effect, texture({{255, 255, 255, 64}, {255, 255, 255, 90}}));
    EXPECT_THAT(at(16), NearRgb(0, 0, 0)); // alpha 0.25
    EXPECT_THAT(at(48), NearRgb(128, 128, 128));
}

TEST_F(EffectFileTest, AlphaTestAndBlendColorizeBlendsOverWithoutWritingDepth)
{
    const xt::RefPtr<xt::Effect> effect = load("AlphaTestAndBlendColorize");
    const float halfRed[4] = {1, 0, 0, 0.5f};
    Draw d;
    d.color = halfRed;
    d.z = kNear;
    clearTo(128, 128, 128);
    draw(*effect, white(), d);
    EXPECT_THAT(at(), NearRgb(191, 64, 64));
    Draw behind;
    behind.z = kFar;
    behind.color = halfRed;
    draw(*effect, white(), behind); // not hidden by the first
    EXPECT_THAT(at(), NearRgb(223, 32, 32));
}

TEST_F(EffectFileTest, AdditiveAddsTheWeightedColour)
{
    const xt::RefPtr<xt::Effect> effect = load("AdditiveAlphaTestAndBlendColorize");
    const float half[4] = {1, 1, 1, 0.5f};
    Draw d;
    d.color = half;
    d.vertexColor = {255, 0, 0, 255};
    clearTo(64, 64, 64);
    draw(*effect, white(), d);
    EXPECT_THAT(at(), NearRgb(192, 64, 64));
}

TEST_F(EffectFileTest, WriteDepthHidesWhatComesBehindButNotThroughDiscardedTexels)
{
    const xt::RefPtr<xt::Effect> effect = load("AlphaTestAndBlendColorizeWriteDepth");
    const xt::RefPtr<xt::Effect> opaque = load("Opaque");
    const float halfRed[4] = {1, 0, 0, 0.5f};
    Draw ghost;
    ghost.color = halfRed;
    ghost.z = kNear;
    clearTo(0, 0, 0);
    draw(*effect, texture({{255, 255, 255, 255}, {255, 255, 255, 0}}), ghost);
    Draw behind;
    behind.z = kFar;
    draw(*opaque, white(), behind);
    EXPECT_THAT(at(16), NearRgb(128, 0, 0));
    EXPECT_THAT(at(48), NearRgb(128, 128, 128));
}

TEST_F(EffectFileTest, OverlayTakesVertexColourAndTheDrawAlphaOnBothFaces)
{
    const xt::RefPtr<xt::Effect> effect = load("DepthlessAlphaBlendColorize");
    const float cyanHalf[4] = {0, 1, 1, 0.5f}; // the record colour's rgb is not used
    Draw d;
    d.color = cyanHalf;
    d.vertexColor = {255, 0, 0, 255};
    d.clockwise = true;
    clearTo(0, 0, 0);
    draw(*effect, white(), d);
    EXPECT_THAT(at(), NearRgb(128, 0, 0));
}

TEST_F(EffectFileTest, MultiplyHalvesAGreyBackground)
{
    const xt::RefPtr<xt::Effect> effect = load("DepthlessMultiplyColorize");
    Draw d;
    d.vertexColor = {128, 128, 128, 255};
    d.clockwise = true;
    clearTo(200, 200, 200);
    draw(*effect, white(), d);
    EXPECT_THAT(at(), NearRgb(100, 100, 100));
    // Half the alpha, half the darkening.
    const float half[4] = {1, 1, 1, 0.5f};
    d.color = half;
    clearTo(200, 200, 200);
    draw(*effect, white(), d);
    EXPECT_THAT(at(), NearRgb(150, 150, 150));
}

TEST_F(EffectFileTest, ShadowMapOpaqueWritesDepth)
{
    const xt::RefPtr<xt::Effect> effect = load("ShadowMapOpaque");
    const xt::RefPtr<xt::Effect> opaque = load("Opaque");
    Draw caster;
    caster.z = kNear;
    caster.x1 = 32;
    clearTo(0, 0, 0);
    draw(*effect, nullptr, caster);
    Draw middle;
    draw(*opaque, white(), middle);
    EXPECT_THAT(at(16), NearRgb(64, 64, 64)); // hidden; the caster's colour is its depth
    EXPECT_THAT(at(48), NearRgb(128, 128, 128));
}

TEST_F(EffectFileTest, TestIsOpaqueWithAHighlight)
{
    const xt::RefPtr<xt::Effect> effect = load("Test");
    xt::Texture* tex = texture({{200, 100, 40, 255}});
    clearTo(0, 0, 0);
    draw(*effect, tex);
    EXPECT_THAT(at(), NearRgb(100, 50, 20));
    Draw lit;
    lit.intensity = 1.0f;
    draw(*effect, tex, lit);
    EXPECT_THAT(at(), NearRgb(255, 164, 104));
}

TEST_F(EffectFileTest, TextIsTheTextureInTheVertexColourOnBothFaces)
{
    const xt::RefPtr<xt::Effect> effect = load("Text");
    Draw glyph;
    glyph.vertexColor = {255, 255, 0, 128};
    glyph.clockwise = true;
    clearTo(0, 0, 0);
    draw(*effect, texture({{255, 255, 255, 255}}), glyph);
    EXPECT_THAT(at(), NearRgb(128, 128, 0));
}

} // namespace
