// The panel, bar and button primitives: the cells they queue (screen corners
// and sprite coordinates), and a turned button's pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "OverlayGlFixture.h"
#include "assets/SpriteSlots.h"
#include "render/QuadGeometry.h"
#include "render/RenderContextData.h"
#include "ui/DifficultyTabs.h"
#include "ui/Panels.h"
#include "xt/gles2/Texture.h"

namespace
{

using uitest::OverlayGlTest;
constexpr int kWidthPixels = uitest::kWidth;
constexpr int kHeightPixels = uitest::kHeight;

struct Cell
{
    float x0, x1, y0, y1; // left, right, top, bottom (y up)
    float u0, u1, v0, v1; // in the sprite, v down
};

class PanelsGlTest : public OverlayGlTest
{
  protected:
    const TextureEntry* sprite(int32_t slot) const { return engine->uiSprites[slot]; }

    // The cells queued since the last flush, back in sprite coordinates.
    std::vector<Cell> cells(const TextureEntry& t) const
    {
        const RenderContextData& d = render->data();
        std::vector<Cell> out;
        const QuadGeometryVertex* v = d.quadGeometry->vertices();
        for (int32_t q = 0; q < d.quadGeometry->vertexCount / 4; ++q, v += 4)
        {
            // Bottom-left, top-left, top-right, bottom-right.
            const auto u = [&t](float page) { return (page - t.offsetU) / t.scaleU; };
            const auto w = [&t](float page) { return (page - t.offsetV) / t.scaleV; };
            out.push_back({v[1].position[0], v[2].position[0], v[1].position[1], v[0].position[1],
                           u(v[1].uv[0]), u(v[2].uv[0]), w(v[1].uv[1]), w(v[0].uv[1])});
        }
        return out;
    }

    const DrawQueue& queue() const { return render->data().blendedQueue; }
};

TEST_F(PanelsGlTest, PanelCornersAreHalvedOnScreenButSampleTheWholeCorner)
{
    const TextureEntry* t = sprite(sprites::slot("Level-Editor-Pause-Background.png"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->width, 128);
    render->begin2D();
    render->setEffect(EffectDepthlessAlphaBlendColorize);
    drawPanel9(*engine, 10, 200, t, false, 200, 100, 40, 5, 1, 1, 1, 1);
    const std::vector<Cell> c = cells(*t);
    ASSERT_EQ(c.size(), 9u);
    const float xs[4] = {0, 20, 180, 200};
    const float ys[4] = {0, -20, -80, -100};
    const float us[4] = {0, 40.0f / 128, 1 - 40.0f / 128, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
        {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
            const Cell& cell = c[size_t(3 * row + col)];
            EXPECT_FLOAT_EQ(cell.x0, xs[col]);
            EXPECT_FLOAT_EQ(cell.x1, xs[col + 1]);
            EXPECT_FLOAT_EQ(cell.y0, ys[row]);
            EXPECT_FLOAT_EQ(cell.y1, ys[row + 1]);
            EXPECT_NEAR(cell.u0, us[col], 1e-4);
            EXPECT_NEAR(cell.u1, us[col + 1], 1e-4);
            EXPECT_NEAR(cell.v0, us[row], 1e-4); // the sprite is square
            EXPECT_NEAR(cell.v1, us[row + 1], 1e-4);
        }
    ASSERT_EQ(queue().records.count, 9);
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_FLOAT_EQ(queue().records[i].modelMatrix[12], 10);
        EXPECT_FLOAT_EQ(queue().records[i].modelMatrix[13], 200);
        EXPECT_FLOAT_EQ(queue().records[i].modelMatrix[14], 5);
    }
    render->end2D();

    // Full corners, and a height of two corners: the middle row is empty but still drawn.
    render->begin2D();
    render->setEffect(EffectDepthlessAlphaBlendColorize);
    drawPanel9(*engine, 0, 100, t, true, 200, 80, 40, 0, 1, 1, 1, 1);
    const std::vector<Cell> full = cells(*t);
    ASSERT_EQ(full.size(), 9u);
    EXPECT_FLOAT_EQ(full[0].x1, 40);
    EXPECT_FLOAT_EQ(full[3].y0, -40);
    EXPECT_FLOAT_EQ(full[3].y1, -40);
    render->end2D();
}

TEST_F(PanelsGlTest, BarCapsTakeAThirdOfTheSpriteAndHalfTheHeight)
{
    const TextureEntry* t = sprite(sprites::slot("Button-Blue-Thin.png"));
    ASSERT_NE(t, nullptr);
    render->begin2D();
    render->setEffect(EffectDepthlessAlphaBlendColorize);
    drawBar3(*engine, 30, 60, t, 48, 48, 1, 1, 1, 1, 0);
    const std::vector<Cell> c = cells(*t);
    ASSERT_EQ(c.size(), 3u);
    // As wide as high: two caps and an empty middle.
    const float xs[4] = {0, 24, 24, 48};
    const float us[4] = {0, 1.0f / 3, 2.0f / 3, 1};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(c[size_t(i)].x0, xs[i]);
        EXPECT_FLOAT_EQ(c[size_t(i)].x1, xs[i + 1]);
        EXPECT_FLOAT_EQ(c[size_t(i)].y1, -48);
        EXPECT_NEAR(c[size_t(i)].u0, us[i], 1e-4);
        EXPECT_NEAR(c[size_t(i)].u1, us[i + 1], 1e-4);
        EXPECT_NEAR(c[size_t(i)].v1, 1, 1e-4);
    }
    EXPECT_FLOAT_EQ(queue().records[0].modelMatrix[12], 30);
    EXPECT_FLOAT_EQ(queue().records[0].modelMatrix[13], 60);
    render->end2D();
}

TEST_F(PanelsGlTest, ButtonTurnsWithItsLabelAboutThePivot)
{
    clearTo(0.0f);
    // 100 x 20, centred on the pivot (160, 120), turned a quarter.
    in2D([&]
         { drawButton(*engine, "GO", -50, 10, 160, 120, 0, false, 100, 20, 0.3f, float(M_PI / 2), 255, 0); });
    // Upright now: x 150..170, y 70..170.
    EXPECT_GT(uitest::brightness(at(160, 90)), 60);
    EXPECT_GT(uitest::brightness(at(160, 150)), 60);
    // Nothing where the unturned bar would lie, nor past the turned one's ends.
    EXPECT_EQ(uitest::brightness(at(195, 120)), 0);
    EXPECT_EQ(uitest::brightness(at(125, 120)), 0);
    EXPECT_EQ(uitest::brightness(at(160, 176)), 0);
    EXPECT_EQ(render->data().currentFont, &render->data().fonts[0]);

    // The white label turned with it: upright, centred along the bar and inside it.
    clearTo(0.0f);
    in2D([&]
         { drawButton(*engine, "GO", -50, 10, 160, 120, 0, false, 100, 20, 0.5f, float(M_PI / 2), 255, 0); });
    std::vector<uint8_t> rgba(size_t(uitest::kWidth * uitest::kHeight * 4));
    glReadPixels(0, 0, uitest::kWidth, uitest::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int x0 = uitest::kWidth, x1 = -1, y0 = uitest::kHeight, y1 = -1;
    for (int y = 0; y < uitest::kHeight; ++y)
        for (int x = 0; x < uitest::kWidth; ++x)
        {
            const uint8_t* p = &rgba[size_t((y * uitest::kWidth + x) * 4)];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
            {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    ASSERT_GE(x1, 0) << "no label drawn";
    EXPECT_GT(y1 - y0, x1 - x0);
    EXPECT_NEAR((y0 + y1) / 2.0, 120.0, 3.0);
    EXPECT_GE(x0, 150);
    EXPECT_LE(x1, 170);
}

TEST_F(PanelsGlTest, ALabelTooLongForItsButtonIsDrawnSmallerInsideItAndAShortOneKeepsItsSize)
{
    // The white of the label over the blue bar, as a box of pixels.
    struct Box
    {
        int x0 = kWidthPixels, x1 = -1, y0 = kHeightPixels, y1 = -1;
    };
    const auto labelBox = [&](const char* label, float x, float width, float height, float textScale)
    {
        clearTo(0.0f);
        in2D([&]
             { drawButton(*engine, label, x, 150, 0, 0, 1, false, width, height, textScale, 0, 255, 0); });
        std::vector<uint8_t> rgba(size_t(kWidthPixels * kHeightPixels * 4));
        glReadPixels(0, 0, kWidthPixels, kHeightPixels, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Box b;
        for (int y = 0; y < kHeightPixels; ++y)
            for (int px = 0; px < kWidthPixels; ++px)
            {
                const uint8_t* p = &rgba[size_t((y * kWidthPixels + px) * 4)];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                    b.x0 = std::min(b.x0, px), b.x1 = std::max(b.x1, px), b.y0 = std::min(b.y0, y),
                    b.y1 = std::max(b.y1, y);
            }
        return b;
    };
    // At 0.6 x 39 the words are about twice as wide as the 130-pixel bar.
    const struct
    {
        const char* label;
        float width;
    } longLabels[] = {{"EMAIL FRIEND", 130}, {"DOWNLOAD LEVELS", 150}, {"SELECT", 60}};
    for (const auto& c : longLabels)
    {
        SCOPED_TRACE(c.label);
        const Box b = labelBox(c.label, 20, c.width, 40, 0.6f);
        ASSERT_GE(b.x1, 0) << "no label drawn";
        // Clear of the round ends, a little more than a quarter height each.
        EXPECT_GE(b.x0, 20 + 10);
        EXPECT_LE(b.x1, 20 + int(c.width) - 10);
        // Still a word across, not a few letters: the whole of it, smaller.
        EXPECT_GT(b.x1 - b.x0, int(0.6f * (c.width - 24)));
        EXPECT_NEAR((b.x0 + b.x1) / 2.0, 20 + c.width / 2.0, 3.0);
    }
    // A label that fits keeps its size: as tall on a tight bar as on a wide one.
    const Box tight = labelBox("GO", 20, 60, 40, 0.6f);
    const Box wide = labelBox("GO", 20, 280, 40, 0.6f);
    ASSERT_GE(tight.x1, 0);
    EXPECT_EQ(tight.y1 - tight.y0, wide.y1 - wide.y0);
    EXPECT_EQ(tight.x1 - tight.x0, wide.x1 - wide.x0);
}

TEST_F(PanelsGlTest, SelectedTabIsRaisedOnlyInAHighlightingRow)
{
    GameData& g = game();
    g.menu_levels_tab = 2;
    const float S = overlayMetrics().uiScale;
    const float k = 1.065f * S;
    const float tabH = k * float(sprite(sprites::slot("Menu-Item-Easy.tga"))->height);
    const float hardH = k * float(sprite(sprites::slot("Menu-Item-Hard.tga"))->height);
    const float extremeH = k * float(sprite(sprites::slot("Menu-Item-Extreme.tga"))->height);
    // The tops of the five tabs (z 6.8), in drawing order.
    const auto tabTops = [this]
    {
        std::vector<float> tops;
        for (int32_t i = 0; i < queue().records.count; ++i)
            if (queue().records[i].modelMatrix[14] == 6.8f)
                tops.push_back(queue().records[i].modelMatrix[13]);
        return tops;
    };
    for (const int32_t highlight : {1, 0})
    {
        SCOPED_TRACE(highlight);
        render->begin2D();
        render->setEffect(EffectDepthlessAlphaBlendColorize);
        drawDifficultyTabs(g, *engine, highlight, 0.88f, 1.0f);
        const std::vector<float> tops = tabTops();
        ASSERT_EQ(tops.size(), 5u);
        const float y0 = 0.88f * tabH;
        EXPECT_FLOAT_EQ(tops[0], y0);
        EXPECT_FLOAT_EQ(tops[2], highlight ? y0 + 0.1f * hardH : y0);
        EXPECT_FLOAT_EQ(tops[3], y0);
        EXPECT_FLOAT_EQ(tops[4], 0.95f * extremeH); // the user-levels tab never moves
        render->end2D();
    }
    EXPECT_FLOAT_EQ(render->data().textShadowOffset[0], 1.0f);
    EXPECT_FLOAT_EQ(render->data().textShadowOffset[1], -1.0f);
    const float barW = k * float(sprite(sprites::slot("Menu-Item-Bottom-Bar.tga"))->width);
    EXPECT_FLOAT_EQ(overlayMetrics().scratchWidth, barW);
}

} // namespace
