// The card row the level lists share: which cards reach into the screen,
// which card a point lands on, how a card leans, and the drag's tap rule at
// both touch-to-pixel ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/FrameDriver.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "ui/InputDispatch.h"
#include "ui/levels/CardRow.h"
#include "xt/base/Matrix.h"

namespace
{

// The brute-force rule the culling must agree with.
bool reachesScreen(const CardRow& row, float width, int32_t i)
{
    // A card reaches 1.2 pitches from its left end, so it overlaps the next slot. Both comparisons
    // are strict: a card that ends exactly at 0 or starts exactly at the width is out.
    return row.offset + (float(i) + 1.2f) * row.pitch > 0.0f && row.offset + float(i) * row.pitch < width;
}

TEST(CardRowTest, VisibleCardsAreExactlyThoseReachingIntoTheScreen)
{
    const float pw = 217.35f; // the card pitch at 720 pixels high
    // The offsets sit on and around the limits: -1.2 pitches ends card 0 at the left edge, and
    // 1280 starts it at the right one. At -228000 just the last two cards reach in, while 5000 and
    // -1e9 leave the row wholly off the screen, so the range must be empty.
    for (float offset : {0.0f, 30.0f, -1.0f, -0.2f * pw, -1.2f * pw, -1.2f * pw - 0.5f, -5.0f * pw + 3.0f,
                         -228000.0f, 1280.0f, 5000.0f, -1e9f})
    {
        SCOPED_TRACE(offset);
        const CardRow row{offset, pw, 1050};
        const CardRange r = visibleCards(row, 1280.0f);
        for (int32_t i = 0; i < row.count; ++i)
            EXPECT_EQ(i >= r.first && i < r.end, reachesScreen(row, 1280.0f, i)) << "card " << i;
    }
}

TEST(CardRowTest, ALongRowWorksOutNoMoreCardsThanAShortOne)
{
    const float pw = 217.35f;
    // 200000 / 217.35 = 920.2, but card 919 still reaches in by its overhang (920.2 * 217.35 =
    // 200005). Card 926 starts at 201266, before the right edge at 201280, so 919 to 926 make the
    // eight allowed below.
    const CardRange longRow = visibleCards(CardRow{-200000.0f, pw, 1050}, 1280.0f);
    const CardRange shortRow = visibleCards(CardRow{0.0f, pw, 10}, 1280.0f);
    EXPECT_LE(longRow.end - longRow.first, 8);
    EXPECT_EQ(shortRow.first, 0);
    EXPECT_EQ(shortRow.end, 6); // 1280 / 217.35 = 5.9: cards 0 to 5
    // A zero pitch gives no slot to divide by, so the range must end at 0 even though the row has
    // ten cards.
    EXPECT_EQ(visibleCards(CardRow{0.0f, 0.0f, 10}, 1280.0f).end, 0);
}

TEST(CardRowTest, SlotUnderAPointFollowsTheOffset)
{
    struct Case
    {
        float offset;
        float p;
        int32_t slot;
    };
    const float pw = 200.0f;
    // The slot is (p - offset) / pitch rounded down, not towards zero: offset 100 and p 50 give
    // -0.25, hence -1. Slots are one pitch wide: at offset -400, p 0 belongs to card 2 although
    // card 1 still overhangs it up to 40.
    for (const Case& c :
         {Case{0, 0, 0}, Case{0, 199.9f, 0}, Case{0, 200, 1}, Case{-450, 10, 2}, Case{-450, 50, 2},
          Case{-450, 51, 2}, Case{-400, 0, 2}, Case{100, 50, -1}, Case{-100000, 640, 503}})
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " p " << c.p);
        EXPECT_EQ(cardAt(CardRow{c.offset, pw, 1000}, c.p), c.slot);
    }
}

TEST(CardRowTest, CardsPastTheJitterTableLeanLikeCardsAThousandBefore)
{
    auto ctx = std::make_unique<EngineContext>();
    // Each entry gets its own angle, so reading a wrong index cannot pass the equality checks by
    // chance.
    for (int32_t i = 0; i < EngineContext::kJitterCount; ++i)
        ctx->jitterAngles[i] = -0.06f + 0.00012f * float(i);
    for (int32_t frame : {0, 37, 1000})
    {
        EXPECT_EQ(cardAngle(*ctx, 1003, frame), cardAngle(*ctx, 3, frame));
        EXPECT_EQ(cardAngle(*ctx, 2999, frame), cardAngle(*ctx, 999, frame));
    }
    // The sway stays within a hundredth of a radian of the card's own angle.
    const float a = ctx->jitterAngles[7];
    for (int32_t frame = 0; frame < 3000; frame += 17)
        EXPECT_NEAR(cardAngle(*ctx, 7, frame), a, 0.0100001f);
    // At frame 40 the sway is a hundredth of the sine of four times the card's own angle: -0.05916
    // leans to about -0.0615.
    EXPECT_NEAR(cardAngle(*ctx, 7, 40), a + 0.01f * std::sin(a * 4.0f), 1e-6f);
}

TEST(CardRowTest, CardFrameTurnsAboutTheCardCentre)
{
    auto ctx = std::make_unique<EngineContext>();
    ctx->jitterAngles[2] = float(M_PI / 2);
    const CardFrame f = cardFrame(CardRow{-50.0f, 100.0f, 10}, *ctx, 2, 300.0f, 0);
    // Card 2 starts at -50 + 2 * 100 = 150, and its centre lies 0.55 of a pitch further, at 205.
    EXPECT_FLOAT_EQ(f.cx, -50.0f + 200.0f + 55.0f);
    EXPECT_FLOAT_EQ(f.cy, 300.0f);
    EXPECT_FLOAT_EQ(f.z0, 5.98f);
    // A point 10 to the right of the centre turns a quarter turn up.
    const xt::Vector2 p = xt::transformPoint2D(f.matrix, xt::Vector2{10.0f, 0.0f});
    EXPECT_NEAR(p.x, f.cx, 1e-4f);
    EXPECT_NEAR(p.y, 310.0f, 1e-4f);
}

// Builds touch input for the drag functions. Call surface() before at(), because at() reads the
// pixel bounds that surface() sets.
class ListDragTest : public support::GameStateTest
{
  protected:
    // ratio: pixels per touch unit along both axes.
    void surface(int32_t ratio)
    {
        GameData& g = game();
        g.touch_max_x = 640;
        g.touch_max_y = 360;
        g.screen_max_x = 640 * ratio;
        g.screen_max_y = 360 * ratio;
    }
    ScreenInput at(double x, double y)
    {
        return ScreenInput{game(), *ctx, pad, float(game().screen_max_x), float(game().screen_max_y),
                           1.0f,   x,    y};
    }
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    GamePadSnapshot pad;
};

TEST_F(ListDragTest, TheRowFollowsTheFingerInPixels)
{
    for (int32_t ratio : {1, 2})
    {
        SCOPED_TRACE(ratio);
        surface(ratio);
        float offset = 0.0f;
        ScreenInput press = at(300, 200);
        beginListDrag(press);
        // The steps are -4, -6 and -3 touch units. The offset adds them all up, while drag_fade
        // keeps just the last one; at ratio 2 that makes -26 and -6 pixels.
        for (double x : {296.0, 290.0, 287.0})
        {
            ScreenInput held = at(x, 200);
            dragList(held, offset);
        }
        EXPECT_FLOAT_EQ(offset, -13.0f * float(ratio));
        EXPECT_FLOAT_EQ(game().drag_fade, -3.0f * float(ratio));
        EXPECT_FLOAT_EQ(listCoordinate(at(287, 200)), 287.0f * float(ratio));
    }
}

TEST_F(ListDragTest, ATapAllowsUnderTenPixelsAlongTheListAndNoJumpyFrame)
{
    struct Case
    {
        int32_t ratio;
        double step;   // one frame's movement along the list
        double across; // and across it
        bool tap;
    };
    // Both limits are in pixels, so at ratio 2 half the touch movement reaches them. Ten pixels
    // along the list already spoil a tap, while ten across in one frame still pass and eleven do
    // not.
    for (const Case& c :
         {Case{1, 9, 0, true}, Case{1, 10, 0, false}, Case{2, 4.5, 0, true}, Case{2, 5, 0, false},
          Case{1, 0, 11, false}, Case{2, 0, 5.5, false}, Case{2, 0, 5, true}})
    {
        SCOPED_TRACE(testing::Message()
                     << "ratio " << c.ratio << " step " << c.step << " across " << c.across);
        surface(c.ratio);
        float offset = 0.0f;
        ScreenInput press = at(300, 200);
        beginListDrag(press);
        ScreenInput held = at(300 + c.step, 200 + c.across);
        dragList(held, offset);
        // The drag left its last step here, which would fail the rest check and hide the movement
        // rule under test.
        game().drag_fade = 0.0f; // the row has come to rest
        EXPECT_TRUE(listAtRest(game()));
        EXPECT_EQ(isListTap(at(300 + c.step, 200 + c.across)), c.tap);
    }
}

TEST_F(ListDragTest, AFlickLeavesTheRowGliding)
{
    surface(1);
    float offset = 0.0f;
    ScreenInput press = at(300, 200);
    beginListDrag(press);
    ScreenInput held = at(300.02, 200);
    dragList(held, offset);
    EXPECT_FALSE(listAtRest(game())); // moved by more than a hundredth of a pixel
    // The rest limit includes its end: exactly 0.01 counts as standing still.
    game().drag_fade = 0.01f;
    EXPECT_TRUE(listAtRest(game()));
}

} // namespace
