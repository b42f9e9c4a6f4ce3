// The render layer's rules that need no GL: which queue a draw goes to, what
// its record holds, the quad counts and ranges, and the text state. The
// layer is not initialised: the tests give it the quad geometry and, where
// needed, a font themselves.
#include "render/RenderContext.h"

#include <gtest/gtest.h>

#include "render/Light.h"
#include "render/RenderContextData.h"
#include "support/TempDataRoots.h"

namespace
{

// Adds nothing to the base: the tests compare only its address, to see which texture a record was
// given.
struct FakeTexture : xt::Texture
{
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The unit square as x, y, z triples, counter-clockwise from the origin, so a corner's x and y can
// be compared with its texture coordinate.
const float kSquare[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// Members are built in declaration order, and the constructor binds d to rc.data(), so rc must
// stay declared above d.
class RenderContextTest : public testing::Test
{
  protected:
    RenderContextTest() : d(rc.data())
    {
        d.quadGeometry = new QuadGeometry; // freed with the layer
        // Draws without an entry fall back to this texture. A known address lets the tests tell
        // that case from a null pointer.
        d.nullTexture.texture = &nullTexture;
    }

    // The queue must hold at least one record: with a count of 0 the index would be -1.
    const DrawRecord& last(const DrawQueue& q) const { return q.records[q.records.count - 1]; }

    RenderContext rc;
    RenderContextData& d;
    FakeTexture nullTexture;
};

TEST_F(RenderContextTest, EachEffectSendsItsDrawsToItsQueueAndUnknownIdsChangeNothing)
{
    EXPECT_EQ(d.currentQueue, nullptr);
    EXPECT_EQ(d.currentEffect, nullptr);
    EXPECT_EQ(rc.drawGeometry(nullptr, nullptr, kIdentity), 0); // before any effect: nothing queued
    EXPECT_TRUE(d.opaqueQueue.empty());

    // Indexed by effect id: 0 to 3 and 10 to 12 go to the opaque queue, 4 to the alpha-tested one,
    // 5 to 9 to the blended one. The order must follow the ids, and a place left out at the end
    // would be a null pointer that the loop below reads through.
    const DrawQueue* const expected[EffectIdCount] = {
        &d.opaqueQueue,  &d.opaqueQueue,  &d.opaqueQueue,  &d.opaqueQueue,  &d.alphaTestQueue,
        &d.blendedQueue, &d.blendedQueue, &d.blendedQueue, &d.blendedQueue, &d.blendedQueue,
        &d.opaqueQueue,  &d.opaqueQueue,  &d.opaqueQueue,
    };
    for (int32_t id = 0; id < EffectIdCount; ++id)
    {
        SCOPED_TRACE(id);
        rc.setEffect(id);
        EXPECT_EQ(d.currentQueue, expected[id]);
        EXPECT_EQ(d.currentEffect, &d.effects[id]);
        // The queues are not emptied between ids and several ids share one, so the growth by one
        // is checked and not a total.
        const int32_t before = expected[id]->records.count;
        rc.drawGeometry(nullptr, nullptr, kIdentity);
        EXPECT_EQ(expected[id]->records.count, before + 1);
        EXPECT_EQ(last(*expected[id]).effect, &d.effects[id]);
    }
    // Alpha test is the one effect with a queue of its own, so an unknown id that fell back to
    // some other effect would show in both checks.
    rc.setEffect(EffectAlphaTest);
    // 13 is the first value past the table above; -1 and 1000 lie outside it on either side.
    for (int32_t id : {13, 14, -1, 1000})
    {
        rc.setEffect(id);
        EXPECT_EQ(d.currentQueue, &d.alphaTestQueue);
        EXPECT_EQ(d.currentEffect, &d.effects[EffectAlphaTest]);
    }
}

TEST_F(RenderContextTest, GeometryRecordsTakeTheEntryColourLightAndEffectOfTheirCall)
{
    Light light;
    light.direction[1] = 0.25f;
    FakeTexture page;
    TextureEntry entry{&page, xt::String(), 10, 10, 0.5f, 0.25f, 0.125f, 0.75f};
    // Column-major: the translation (3, 4, 5) stands in elements 12 to 14, so element 14 of the
    // record has to be 5.
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    rc.setEffect(EffectOpaque);
    rc.setLight(&light);
    rc.setColor(0.1f, 0.2f, 0.3f, 0.4f);
    // The alpha argument wins over the colour's own: the record must hold 0.6, not the 0.4 given
    // to setColor.
    rc.drawGeometryAlpha(nullptr, &entry, model, 0.6f);
    // Taking the light away between the two draws shows that each record keeps the light of its
    // own call.
    rc.setLight(nullptr);
    rc.drawGeometry(nullptr, nullptr, model);

    const DrawRecord& lit = d.opaqueQueue.records[0];
    EXPECT_EQ(lit.light, &light);
    EXPECT_FLOAT_EQ(lit.lightDirection[1], 0.25f);
    EXPECT_EQ(lit.texture, &page);
    const float mapping[4] = {0.5f, 0.25f, 0.125f, 0.75f};
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(lit.texScaleOffset[k], mapping[k]);
    EXPECT_FLOAT_EQ(lit.alpha, 0.6f);
    EXPECT_FLOAT_EQ(lit.color[2], 0.3f);
    EXPECT_FLOAT_EQ(lit.modelMatrix[14], 5.0f);
    // A geometry draw has no quad range, which shows as a null quad geometry and an all-ones first
    // index. Quad draws do the reverse and leave geometry null.
    EXPECT_EQ(lit.quadGeometry, nullptr);
    EXPECT_EQ(lit.firstIndex, 0xFFFFFFFFu);

    // A null entry draws with the null texture; the light was taken away.
    const DrawRecord& plain = d.opaqueQueue.records[1];
    EXPECT_EQ(plain.light, nullptr);
    EXPECT_EQ(plain.texture, &nullTexture);
    EXPECT_FLOAT_EQ(plain.alpha, 1.0f);
}

TEST_F(RenderContextTest, QuadCallsWriteWholeQuadsAndQueueTheirIndexRange)
{
    rc.begin2D();
    rc.setEffect(EffectDepthlessAlphaBlendColorize);
    const float positions[18] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 0, 3, 2, 0};
    const float halfRed[4] = {1, 0, 0, 0.5f};
    const float uvs[16] = {};
    // Six positions count as two quads, which take 8 vertices and 12 indices, six to a quad.
    EXPECT_EQ(rc.drawQuads(positions, 6, nullptr, 0, halfRed, 1, uvs, 4, nullptr, kIdentity), 2);
    // A call without vertices returns 0 but still queues a record, so the count below is 2.
    EXPECT_EQ(rc.drawQuads(positions, 0, nullptr, 0, halfRed, 1, uvs, 4, nullptr, kIdentity), 0);
    ASSERT_EQ(d.blendedQueue.records.count, 2);
    const DrawRecord& two = d.blendedQueue.records[0];
    EXPECT_EQ(two.quadGeometry, d.quadGeometry->geometry);
    EXPECT_EQ(two.geometry, nullptr);
    EXPECT_EQ(two.firstIndex, 0u);
    EXPECT_EQ(two.indexCount, 12u);
    // The alpha has been through a byte: 0.5 x 255 = 127.5 becomes 128, and 128 / 255 is what
    // comes back, not 0.5.
    EXPECT_FLOAT_EQ(two.alpha, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(two.color[0], 1.0f); // the colour is in the vertices
    EXPECT_EQ(two.texture, &nullTexture);
    const DrawRecord& none = d.blendedQueue.records[1];
    EXPECT_EQ(none.indexCount, 0u);
    EXPECT_EQ(none.firstIndex, 12u); // 1.5 x the 8 vertices before it

    // After the queues are drawn, all three are empty and quads start at vertex 0.
    rc.setEffect(EffectOpaque);
    // The opaque queue was empty until here; with this record its emptying is tested too.
    rc.drawGeometry(nullptr, nullptr, kIdentity);
    rc.drawQueues(false);
    EXPECT_TRUE(d.opaqueQueue.empty());
    EXPECT_TRUE(d.alphaTestQueue.empty());
    EXPECT_TRUE(d.blendedQueue.empty());
    rc.drawQuads(positions, 4, nullptr, 0, halfRed, 1, uvs, 4, nullptr, kIdentity);
    // The effect is still EffectOpaque, so the quad lands in that queue. Had the vertices not
    // started again, its first index would be 12.
    EXPECT_EQ(last(d.opaqueQueue).firstIndex, 0u);
}

TEST_F(RenderContextTest, SpritesMapTheUnitCornersThroughTheEntryAndAreWhiteWithoutAColour)
{
    rc.begin2D();
    rc.setEffect(EffectDepthlessAlphaBlendColorize);
    FakeTexture page;
    // The last four numbers are the scale (0.5, 0.25) and the offset (0.25, 0.5). Corner (0, 1)
    // gives u = 0 x 0.5 + 0.25 = 0.25 and v = 1 x 0.25 + 0.5 = 0.75.
    TextureEntry entry{&page, xt::String(), 8, 8, 0.5f, 0.25f, 0.25f, 0.5f};
    EXPECT_EQ(rc.drawSprite(kSquare, 4, &entry, kIdentity, nullptr, nullptr), 1);
    const QuadGeometryVertex* v = d.quadGeometry->vertices();
    // Corners (0, 1), (1, 1), (1, 0), (0, 0) in vertex order.
    const float expected[4][2] = {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.5f}, {0.25f, 0.5f}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(v[k].uv[0], expected[k][0]) << k;
        EXPECT_FLOAT_EQ(v[k].uv[1], expected[k][1]) << k;
        EXPECT_EQ(v[k].color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(last(d.blendedQueue).texture, &page);

    // A coordinate matrix mirrors u before the entry's mapping.
    const float mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    rc.drawSprite(kSquare, 4, &entry, kIdentity, green, mirror);
    // The second sprite's vertices follow the first's four. For its first corner the mirror turns
    // u = 0 into -1 x 0 + 1 = 1, and the entry makes 1 x 0.5 + 0.25 = 0.75; the next corner's u =
    // 1 becomes 0, then 0.25.
    EXPECT_FLOAT_EQ(v[4].uv[0], 0.75f);
    EXPECT_FLOAT_EQ(v[5].uv[0], 0.25f);
    EXPECT_EQ(v[4].color, 0xFF00FF00u);

    rc.drawSprite(kSquare, 4, nullptr, kIdentity, nullptr, nullptr);
    EXPECT_EQ(last(d.blendedQueue).texture, &nullTexture);
}

TEST_F(RenderContextTest, ThreeDimensionalSpritesTakeTheirFaceNormal)
{
    rc.begin3D();
    rc.setEffect(EffectOpaque);
    const float wall[12] = {0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0}; // in the y-z plane
    rc.drawSprite(wall, 4, nullptr, kIdentity, nullptr, nullptr);
    // The first edge is (0, 0, 1) and the second (0, 1, 0); their cross product is (-1, 0, 0). The
    // opposite winding would give +1.
    EXPECT_FLOAT_EQ(d.quadGeometry->vertices()[2].normal[0], -1.0f);
    rc.end3D();
    EXPECT_EQ(d.mode, uint32_t(RenderModeNone));
}

TEST_F(RenderContextTest, LightAndTextStateSetters)
{
    rc.setLightIntensity(0.7f); // no light: nothing to write
    Light light;
    rc.setLight(&light);
    rc.setLightIntensity(0.7f);
    EXPECT_FLOAT_EQ(light.intensity, 0.7f);
    // Written straight into the light, past any setter: the layer holds its own copy of the
    // direction, which is stale until it is taken again.
    light.direction[0] = 0.5f;
    rc.begin3D(); // takes the direction again
    EXPECT_FLOAT_EQ(d.lightDirection[0], 0.5f);

    rc.setTextColor(1.0f, 0.5f, 0.0f, 1.0f);
    // Red is the lowest byte and alpha the highest: 1.0 gives FF, 0.5 gives 80, blue 0 gives 00
    // and alpha FF, which reads 0xFF0080FF.
    EXPECT_EQ(d.textStyle.topColor, 0xFF0080FFu);
    EXPECT_EQ(d.textStyle.bottomColor, 0xFF0080FFu);
    // Set by hand so that the next setTextColor has a two-colour state to end.
    d.textStyle.twoColor = 1;
    rc.setTextColor(0.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(d.textStyle.twoColor, 0);
    EXPECT_EQ(d.textStyle.topColor, 0x80000000u);

    rc.setTextScale(24.0f);
    float width = -1.0f, size = -1.0f;
    // A null format measures as empty text: the width is 0, yet the size is still the text scale.
    // The -1 start values show that both outputs are written.
    rc.measureText(&width, &size, nullptr);
    EXPECT_FLOAT_EQ(width, 0.0f);
    EXPECT_FLOAT_EQ(size, 24.0f);
    rc.measureText(nullptr, nullptr, "%d", 5); // both outputs may be missing
    EXPECT_FLOAT_EQ(rc.textWidth("no font yet"), 0.0f);
    // No font slot exists here, so this only has to return without reaching for one.
    rc.drawText("no font yet %d", 0.0f, 0.0f, 1);
}

TEST_F(RenderContextTest, LiteralTextMeasuresPercentSignsAsTheyStand)
{
    support::TempDataRoots roots;
    // The ids 37, 100 and 110 are '%', 'd' and 'n'. Their advances 3, 5 and 7 differ, so a sum
    // tells which characters were measured.
    const std::string path = support::TempDataRoots::writeFile(
        roots.documents(), "f.fnt",
        "common lineHeight=10\n\n\nchars count=3\n"
        "char id=37 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=0\n"
        "char id=100 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=0\n"
        "char id=110 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=7 page=0 chnl=0\n");
    TextureEntry page;
    page.width = page.height = 64;
    FontSlot slot;
    slot.batcher = new xt::QuadBatcher(4, 16, 16);
    slot.font = new BitmapFont(slot.batcher, &page, path.c_str());
    slot.page = &page;
    d.fonts.push(slot);
    rc.setFont(0);
    rc.setFont(7); // no such slot: the font stays
    // The same as the line height of 10, so widths come out as plain sums of the advances.
    rc.setTextScale(10.0f);
    // A level named "%d%n" is four characters, not a format.
    EXPECT_FLOAT_EQ(rc.literalTextWidth("%d%n"), 3 + 5 + 3 + 7);
    float width = 0.0f, size = 0.0f;
    // Taken literally, "%%" is two percent signs, 3 + 3 = 6.
    rc.measureLiteralText(&width, &size, "%%");
    EXPECT_FLOAT_EQ(width, 6.0f);
    // The formatted call does expand: "%s" becomes "dd" and "%%" a single sign, so "dd%" is
    // measured.
    EXPECT_FLOAT_EQ(rc.textWidth("%s%%", "dd"), 5 + 5 + 3);
}

} // namespace
