// Sprite words sized to their boxes: every inked pixel stays inside the box
// it was given, and the words grow until the box stops them.
#include "tools/bundle/SpriteText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bundle
{
namespace
{

struct Ink
{
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1; // inclusive pixel bounds
    bool empty() const { return right < left; }
};

Ink inkOf(const SpriteImage& s)
{
    Ink ink;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.rgba[(size_t(y) * s.width + x) * 4 + 3] > 0)
            {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

struct FitCase
{
    const char* text;
    TextWeight weight;
    float outline, shadow;
    int x, y, w, h;
};

TEST(SpriteText, WordsFillTheirBoxWithoutLeavingIt)
{
    const FitCase cases[] = {
        {"GAS", TextWeight::Bold, 2, 2, 28, 40, 84, 60},            // a short word in a wide box
        {"WATCH REPLAYS", TextWeight::Bold, 0, 2, 22, 22, 176, 66}, // a long caption, width-bound
        {"SNAP\nOFF", TextWeight::Bold, 1, 0, 18, 50, 54, 30},      // two lines, height-bound
        {"12", TextWeight::Bold, 1, 1, 5, 8, 30, 24},               // a badge count
        {"Card-Locked-04-Extreme", TextWeight::CondensedBold, 0, 0, 2, 168, 216, 20},
        {"R\nESC OR P\nBACKSPACE", TextWeight::Book, 0, 0, 30, 20, 300, 200},
        {"ÄÖÜ ÉÈ", TextWeight::Bold, 3, 0, 10, 10, 200, 90}, // accents reach above the caps
    };
    for (const FitCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        SpriteImage s = solidSprite("t", c.x + c.w + 40, c.y + c.h + 40, Rgba{0, 0, 0, 0});
        TextStyle style;
        style.weight = c.weight;
        style.outline = c.outline;
        style.shadow = c.shadow;
        const TextLayout layout = layoutText(c.text, style, float(c.x), float(c.y), float(c.w), float(c.h));
        ASSERT_GT(layout.lineHeight, 0.0f);
        drawText(s, c.text, style, c.x, c.y, c.w, c.h);
        const Ink ink = inkOf(s);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.left, c.x);
        EXPECT_GE(ink.top, c.y);
        EXPECT_LT(ink.right, c.x + c.w);
        EXPECT_LT(ink.bottom, c.y + c.h);
        // Tight in one direction: the words grew until the box stopped them.
        const float slackX = float(c.w) - float(ink.right - ink.left + 1);
        const float slackY = float(c.h) - float(ink.bottom - ink.top + 1);
        const float margin = 2.0f * (c.outline + 2.0f * c.shadow + 1.0f) + 2.0f;
        EXPECT_LE(std::min(slackX, slackY), margin);
        // Centred: as much room on either side.
        EXPECT_NEAR(ink.left - c.x, c.x + c.w - 1 - ink.right, 2.0f + 2.0f * c.shadow);
    }
}

TEST(SpriteText, LeftAlignedLinesStartAtTheBoxEdge)
{
    TextStyle style;
    style.align = TextAlign::Left;
    style.maxLineHeight = 20.0f;
    SpriteImage s = solidSprite("t", 300, 100, Rgba{0, 0, 0, 0});
    drawText(s, "RETRY FROM THE\nLAST CHECKPOINT", style, 40, 20, 240, 60);
    const Ink ink = inkOf(s);
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.left, 43);
    EXPECT_GE(ink.left, 40);
    EXPECT_LT(ink.right, 280);
    EXPECT_GE(ink.top, 20);
    EXPECT_LT(ink.bottom, 80);
    // Two lines of 20 pixels: the ink spans well over one line.
    EXPECT_GT(ink.bottom - ink.top, 30);
}

TEST(SpriteText, ACapOnTheLineHeightLeavesRoomAround)
{
    TextStyle style;
    style.maxLineHeight = 16.0f;
    const TextLayout layout = layoutText("OK", style, 0, 0, 200, 200);
    EXPECT_FLOAT_EQ(layout.lineHeight, 16.0f);
    EXPECT_NEAR((layout.left + layout.right) / 2.0f, 100.0f, 0.5f);
    EXPECT_NEAR((layout.top + layout.bottom) / 2.0f, 100.0f, 0.5f);
}

TEST(SpriteText, WordsThatCannotFitSayNoAndStayInsideTheSprite)
{
    TextStyle style;
    EXPECT_EQ(layoutText("A SENTENCE FAR TOO LONG FOR ITS BOX", style, 0, 0, 30, 10).lineHeight, 0.0f);
    EXPECT_EQ(layoutText("", style, 0, 0, 100, 100).lineHeight, 0.0f);
    EXPECT_EQ(layoutText("\n\n", style, 0, 0, 100, 100).lineHeight, 0.0f);
    // Drawn anyway at the smallest size, clipped by the sprite's edges.
    SpriteImage s = solidSprite("t", 30, 10, Rgba{0, 0, 0, 0});
    drawText(s, "A SENTENCE FAR TOO LONG FOR ITS BOX", style, 0, 0, 30, 10);
    EXPECT_FALSE(inkOf(s).empty());
}

} // namespace
} // namespace bundle
