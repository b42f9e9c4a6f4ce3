/*
 * Checks the helpers that screens share: time and ordinal texts, angle wrapping, fades, the alert
 * box, touch rectangles, the mapping between touches and the ground, segment crossing and vector
 * normalising. The text and plain maths tests compare direct calls with wanted results. The others
 * run on a fixture whose g is the shared game state. Free functions such as isPointInRect() and
 * touchToWorld() take no state argument but read sizes and matrices from there, so a test must set
 * those fields before it calls.
 */
#include "state/ScreenServices.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "sys/Alert.h"
#include "xt/base/Mat4.h"

namespace
{

class ScreenServicesTest : public support::GameStateTest
{
  protected:
    void TearDown() override { sys::AlertCenter::instance().clear(); }

    GameData& g = game();
};

TEST(TimeTextTest, RaceTimesDifferencesDurationsAndOrdinals)
{
    using S = TimeTextsAndTouch;
    struct Case
    {
        std::string got;
        const char* want;
    };
    // 83456 ms is one minute and 23456 ms, hence 01:23.456. In these rows intToTimeOneZero() drops
    // the sign and writes a zero minute as one digit, while intToTimeDiff() signs each nonzero
    // value and shows minutes only from 60 s up. secsToTime() cuts off fractions and lets hours
    // grow past a day: 432001 s is 120 h and 1 s. Ordinals need the last two digits, since 11 and
    // 111 take th although 1 and 21 take st.
    const Case cases[] = {
        {S::intToTime(83456), "01:23.456"},
        {S::intToTime(5000), "00:05.000"},
        {S::intToTime(600000), "10:00.000"},
        {S::intToTime(-5000), "-00:05.000"},
        {S::intToTime(59999), "00:59.999"},
        {S::intToTime(60000), "01:00.000"},
        {S::intToTime(0), "00:00.000"},
        {S::intToTime(3599999), "59:59.999"},
        {S::intToTime(33.333332f), "00:00.033"}, // the race clock after one frame
        {S::intToTime(0.4f), "00:00.000"},
        {S::intToTime(0.5f), "00:00.001"}, // 0.5 ms as a float lies just above the half
        // The empty best-time marker, in single precision: 2^31 ms less
        // 35791 minutes (2147459968 as a float) leaves 23680 ms.
        {S::intToTime(float(0x7fffffff)), "35791:23.680"},
        {S::intToTime(-float(0x7fffffff)), "-35791:23.680"},
        {S::intToTimeOneZero(5000), "0:05.000"},
        {S::intToTimeOneZero(-5000), "0:05.000"},
        {S::intToTimeOneZero(83456), "01:23.456"},
        {S::intToTimeOneZero(-83456), "01:23.456"},
        {S::intToTimeDiff(1500), "+1.500"},
        {S::intToTimeDiff(-250), "-0.250"},
        {S::intToTimeDiff(0), "0.000"},
        {S::intToTimeDiff(12345), "+12.345"},
        {S::intToTimeDiff(61000), "+01:01.000"},
        {S::intToTimeDiff(-61000), "-01:01.000"},
        {S::intToTimeDiff(754000), "+12:34.000"},
        {S::intToTimeDiff(-5000), "-5.000"},
        {S::intToTimeDiff(float(0x7fffffff)), "+35791:23.680"},
        {S::secsToTime(3725), "01:02:05"},
        {S::secsToTime(59), "00:00:59"},
        {S::secsToTime(0), "00:00:00"},
        {S::secsToTime(36659.7f), "10:10:59"},
        {S::secsToTime(86399), "23:59:59"},
        {S::secsToTime(432001), "120:00:01"},
        {S::ordinalNumberFormat(1), "1st"},
        {S::ordinalNumberFormat(2), "2nd"},
        {S::ordinalNumberFormat(3), "3rd"},
        {S::ordinalNumberFormat(4), "4th"},
        {S::ordinalNumberFormat(11), "11th"},
        {S::ordinalNumberFormat(12), "12th"},
        {S::ordinalNumberFormat(13), "13th"},
        {S::ordinalNumberFormat(21), "21st"},
        {S::ordinalNumberFormat(22), "22nd"},
        {S::ordinalNumberFormat(111), "111th"},
        {S::ordinalNumberFormat(0), "0th"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(AngleTest, NormalisedIntoOneTurn)
{
    // As a float this is 6.2831855, slightly more than 2 pi. The row that expects turn back
    // unchanged would fail if the limit were compared in double precision, because the angle would
    // wrap to almost 0.
    const float turn = float(2.0 * M_PI);
    struct Case
    {
        float got;
        float want;
    };
    const Case cases[] = {
        {TimeTextsAndTouch::normalizeAngleDeg(-30), 330},
        {TimeTextsAndTouch::normalizeAngleDeg(725), 5},
        {TimeTextsAndTouch::normalizeAngleDeg(360), 360},
        {TimeTextsAndTouch::normalizeAngleDeg(0), 0},
        {TimeTextsAndTouch::normalizeAngleDeg(-720), 0},
        {TimeTextsAndTouch::normalizeAngleRad(turn), turn},
        {TimeTextsAndTouch::normalizeAngleRad(-float(M_PI) / 2), 3 * float(M_PI) / 2},
        {TimeTextsAndTouch::normalizeAngleRad(7), 7 - turn},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(cases[i].got, cases[i].want, 1e-4f) << "case " << i;
}

TEST_F(ScreenServicesTest, FadesStartWithAFreshPictureAndNumber)
{
    g.fade_out = true;
    g.fade_timer = 17;
    // One call could land in range by luck; 200 calls make a picture outside 0..4, or a number
    // outside its range, likely to show.
    for (int i = 0; i < 200; ++i)
    {
        g.fadeIn(2);
        ASSERT_TRUE(g.fade_in);
        ASSERT_FALSE(g.fade_out);
        ASSERT_EQ(g.fade_timer, 0);
        ASSERT_EQ(g.fade_function, 2);
        ASSERT_GE(g.loading_pic, 0);
        ASSERT_LE(g.loading_pic, 4);
        ASSERT_GE(g.random_number, 0.0f);
        ASSERT_LT(g.random_number, 0.99f);
    }
    g.fade_timer = 30;
    g.fadeOut();
    EXPECT_FALSE(g.fade_in);
    EXPECT_TRUE(g.fade_out);
    EXPECT_EQ(g.fade_timer, 0);
    EXPECT_EQ(g.fade_function, 0);
}

TEST_F(ScreenServicesTest, AlertHasOneOkButtonThatClearsTheAction)
{
    sys::AlertCenter& alerts = sys::AlertCenter::instance();
    g.ui_alert_action = 8;
    g.showAlertDialogue("Level Load Failed", "100% %s%n broken"); // outside text stays text
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.current()->title, "Level Load Failed");
    EXPECT_EQ(alerts.current()->message, "100% %s%n broken");
    EXPECT_EQ(alerts.current()->buttons, std::vector<std::string>{"OK"});
    // Showing the alert leaves ui_alert_action alone; it becomes -1 when the button is answered.
    EXPECT_EQ(g.ui_alert_action, 8);
    EXPECT_TRUE(alerts.answer(0));
    EXPECT_EQ(g.ui_alert_action, -1);
}

TEST_F(ScreenServicesTest, RectanglesScaleTouchesToPixelsAndExcludeTheirEdges)
{
    g.screen_max_x = 2048, g.screen_max_y = 1536;
    g.touch_max_x = 1024, g.touch_max_y = 768;
    // The rectangle spans x 100..300 and y 200..300 in pixels.
    struct Case
    {
        double px, py;
        bool inside;
    };
    // The arguments 100, 300, 200, 100 are left edge, top edge, width and height, so the rectangle
    // reaches down from y = 300 to 200. Touch (51, 101) doubles to (102, 202) and is inside; (100,
    // 100) doubles to (200, 200), exactly on the bottom edge, and is outside.
    const Case cases[] = {
        {100, 125, true},  {50, 125, false},  // on the left edge once doubled
        {150, 125, false},                    // on the right edge
        {51, 101, true},   {100, 100, false}, // on the bottom edge
        {100, 150, false},                    // on the top edge
        {100, 175, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(isPointInRectFlipped(false, c.px, c.py, 100, 300, 200, 100), c.inside)
            << c.px << "," << c.py;
        EXPECT_EQ(isPointInRect(c.px, c.py, 100, 300, 200, 100), c.inside) << c.px << "," << c.py;
    }
    // Whole-number ratios: 1000 / 768 is 1; an empty touch space gives 0.
    g.screen_max_x = g.screen_max_y = 1000;
    // With the exact ratio of 1.302 the touch (101, 250) would land at y = 325, above the
    // rectangle; the whole-number ratio leaves it at 250, inside.
    g.touch_max_x = g.touch_max_y = 768;
    EXPECT_FALSE(isPointInRect(100, 250, 100, 300, 200, 100)); // rx = 100, on the edge
    EXPECT_TRUE(isPointInRect(101, 250, 100, 300, 200, 100));
    // A touch width of 0 cannot be divided by. With the ratio taken as 0, x = 0 lies outside
    // 100..300 but inside -10..190.
    g.touch_max_x = 0;
    EXPECT_FALSE(isPointInRect(101, 250, 100, 300, 200, 100));
    EXPECT_TRUE(isPointInRect(101, 250, -10, 300, 200, 100)); // every x maps to 0
}

struct FakeTouches : TouchReader
{
    std::vector<std::pair<int32_t, int32_t>> touches;
    int32_t getTouchCount() const override { return int32_t(touches.size()); }
    // Touches are asked for by index, and the id handed back is the index plus 100. Code that
    // passed an id as an index would run past these short lists, and at() would throw.
    void getTouchWithId(uint32_t i, int32_t* x, int32_t* y, int32_t* id) const override
    {
        *x = touches.at(i).first;
        *y = touches.at(i).second;
        *id = int32_t(i) + 100;
    }
};

TEST_F(ScreenServicesTest, AnyTouchInsideTouchesTheRectangle)
{
    g.screen_max_x = g.touch_max_x = 1024;
    g.screen_max_y = g.touch_max_y = 768;
    EXPECT_FALSE(g.isRectTouched2(100, 300, 200, 100)); // no touch view yet
    FakeTouches touches;
    g.touch_reader = &touches;
    EXPECT_FALSE(g.isRectTouched2(100, 300, 200, 100));
    // Touch y runs downward: 768 - 518 = 250 lies between 200 and 300.
    touches.touches = {{50, 518}, {150, 518}};
    EXPECT_TRUE(g.isRectTouched2(100, 300, 200, 100));
    // Touch 0 now has a fitting y of 250 but x = 50; touch 1 has a fitting x but y = 768 - 250 =
    // 518. Code that mixed the coordinates of two touches would wrongly report a hit.
    touches.touches = {{50, 518}, {150, 250}};
    EXPECT_FALSE(g.isRectTouched2(100, 300, 200, 100));
    // touches is a local, so the shared state must not keep a pointer to it after the test.
    g.touch_reader = nullptr;
}

class TouchGeometryTest : public ScreenServicesTest
{
  protected:
    void look(const float eye[3], const float center[3], const float up[3])
    {
        g.touch_max_x = 1024;
        g.touch_max_y = 768;
        // The matrices are stored after this call, so nothing it sets can replace them.
        g.setStartValues();
        const xt::Matrix4 p = mat4Perspective(60, 1024.0f / 768.0f, 1, 550, 1, 1);
        const xt::Matrix4 v = mat4LookAt(eye, center, up);
        mat4Copy(g.m_unrotated_plane_projection, p.m);
        mat4Copy(g.m_unrotated_view, v.m);
        mat4Copy(g.m_view_unscaled, v.m);
    }
};

TEST_F(TouchGeometryTest, TouchesMapOntoTheGroundAndBack)
{
    const float eye[3] = {5, 3, 10}, center[3] = {5, 3, 0}, up[3] = {0, 1, 0};
    look(eye, center, up);
    // Ten units above the ground with a 60 degree view: half the screen
    // height covers 10 tan 30 = 5.7735 units, half its width 4/3 of that.
    struct Case
    {
        double tx, ty;
        double wx, wy;
    };
    // (768, 384) is halfway from the centre to the right edge: 5 + 7.698 / 2 = 8.849. (512, 576)
    // is halfway to the top, because y grows upward here: 3 + 5.7735 / 2 = 5.887.
    const Case cases[] = {
        {512, 384, 5, 3},
        {768, 384, 5 + 10 * std::tan(M_PI / 6) * 4 / 3 / 2, 3},
        {512, 576, 5, 3 + 10 * std::tan(M_PI / 6) / 2},
        {0, 0, 5 - 10 * std::tan(M_PI / 6) * 4 / 3, 3 - 10 * std::tan(M_PI / 6)},
    };
    for (const Case& c : cases)
    {
        const point w = touchToWorld(c.tx, c.ty);
        EXPECT_NEAR(w.x, c.wx, 1e-3) << c.tx << "," << c.ty;
        EXPECT_NEAR(w.y, c.wy, 1e-3) << c.tx << "," << c.ty;
        // The way back starts from the wanted ground point, not from w, so an error in
        // touchToWorld() cannot cancel one in worldToTouch().
        const float p[3] = {float(c.wx), float(c.wy), 0};
        const point t = worldToTouch(p);
        EXPECT_NEAR(t.x, c.tx, 0.05) << c.tx << "," << c.ty;
        EXPECT_NEAR(t.y, c.ty, 0.05) << c.tx << "," << c.ty;
    }
}

TEST_F(TouchGeometryTest, RaysThatMissTheGroundStopAHundredUnitsOut)
{
    // Looking along +x, level with the ground 10 units below: the centre ray is parallel.
    const float eye[3] = {0, 0, 10}, ahead[3] = {10, 0, 10}, up[3] = {0, 0, 1};
    look(eye, ahead, up);
    point w = touchToWorld(512, 384);
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 0, 1e-3);
    // Looking up and away: the ground lies behind the ray.
    const float sky[3] = {10, 0, 20};
    look(eye, sky, up);
    w = touchToWorld(512, 384);
    // The ray points along (1, 0, 1) / sqrt(2), so 100 units along it give x = 70.71.
    EXPECT_NEAR(w.x, 100 / std::sqrt(2.0), 1e-3);

    // A view that cannot be inverted gives the origin.
    for (int i = 0; i < 16; ++i)
        g.m_view_unscaled[i] = 0;
    w = touchToWorld(512, 384);
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0);
}

TEST(SegmentTest, CrossingTouchingParallelAndOverlapping)
{
    struct Case
    {
        float s[8];
        bool hit;
        float t;
        const char* what;
    };
    // For crossings t is the fraction along A, the first segment: touching at A's end gives 1
    // although B is met at its middle. When both lie on one line, the wanted t is where the
    // overlap starts as a fraction of B: A from 2.5 and B from 1 to 3 give (2.5 - 1) / 2 = 0.75.
    // The last row returns false yet sets t to 0, so t has meaning only after a true result.
    const Case cases[] = {
        {{0, 0, 2, 0, 1, -1, 1, 1}, true, 0.5f, "crossing, fraction along the first"},
        {{0, 0, 4, 0, 1, -1, 1, 3}, true, 0.25f, "crossing off-centre"},
        {{0, 0, 2, 0, 2, -1, 2, 1}, true, 1, "touching at the first's end"},
        {{0, 0, 2, 0, 0, 0, 0, 1}, true, 0, "touching at the first's start"},
        {{0, 0, 1, 0, 2, -1, 2, 1}, false, -7, "apart"},
        {{0, 0, 1, 0, 0, 1, 1, 1}, false, -7, "parallel, apart"},
        {{0, 0, 2, 0, 1, 0, 3, 0}, true, 0, "one line, overlapping from before B"},
        {{2.5f, 0, 4, 0, 1, 0, 3, 0}, true, 0.75f, "one line, starting inside B"},
        {{0, 0, 1, 0, 2, 0, 3, 0}, false, -7, "one line, apart"},
        {{0, 0, 0, 1, 0, -1, 0, 1}, true, 0.5f, "one upright line"},
        {{1, 0, 1, 0, 0, 0, 2, 0}, false, 0, "a point on the other segment"},
    };
    for (const Case& c : cases)
    {
        float t = -7;
        EXPECT_EQ(intersectSegments(&t, c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7]),
                  c.hit)
            << c.what;
        EXPECT_FLOAT_EQ(t, c.t) << c.what;
    }
}

TEST(VectorTest, NormaliseKeepsTheZeroVector)
{
    float v[3] = {3, 0, 4};
    normalizeVector3(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    float zero[3] = {0, 0, 0};
    normalizeVector3(zero);
    // Dividing by a length of 0 would give NaN, which spreads through the sum and compares unequal
    // to 0.
    EXPECT_EQ(zero[0] + zero[1] + zero[2], 0.0f);
}

// Seconds that "%3.3f" would round up to 60, or up to 10 across the padding,
// carry into the next minute or lose the pad instead; every text stays well
// formed and within a millisecond of its input, whatever float comes in.
TEST(TimeTextTest, SecondsRoundedUpCarryIntoTheMinute)
{
    using S = TimeTextsAndTouch;
    struct Case
    {
        std::string got;
        const char* want;
    };
    // 59999.6 ms is 59.9996 s, which three decimals turn into 60.000; without the carry the text
    // would read 00:60.000. 9999.7 ms becomes 10.000 s, where a pad chosen before rounding would
    // give 010.000.
    const Case cases[] = {
        {S::intToTime(59999.6f), "01:00.000"},        {S::intToTime(9999.7f), "00:10.000"},
        {S::intToTime(119999.6f), "02:00.000"},       {S::intToTime(-59999.6f), "-01:00.000"},
        {S::intToTimeOneZero(59999.6f), "01:00.000"}, {S::intToTimeOneZero(9999.7f), "0:10.000"},
        {S::intToTimeDiff(69999.7f), "+01:10.000"},   {S::intToTimeDiff(59999.6f), "+01:00.000"},
        {S::intToTimeDiff(-9999.7f), "-10.000"},      {S::intToTime(std::nanf("")), "00:00.000"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;

    // "[-]MM:SS.mmm" with at least two minute digits and seconds below 60; the
    // value in milliseconds, or -1 when the text is not so formed.
    auto millisOf = [](const std::string& text) -> double
    {
        unsigned minutes = 0, seconds = 0, millis = 0;
        int minuteDigits = 0, end = 0;
        const char* p = text.c_str() + (text[0] == '-' ? 1 : 0);
        // %n stores how many characters were read so far and does not count as a conversion, so a
        // full match returns 3.
        if (std::sscanf(p, "%u%n:%2u.%3u%n", &minutes, &minuteDigits, &seconds, &millis, &end) != 3)
            return -1;
        // %2u and %3u also accept fewer digits, so the lengths are checked by position. For
        // 01:23.456 minuteDigits is 2, the dot sits at 2 + 3 = 5 and the text ends at 2 + 7 = 9.
        const bool formed = minuteDigits >= 2 && p[minuteDigits + 3] == '.' && end == minuteDigits + 7 &&
                            p[end] == '\0' && seconds < 60;
        return formed ? minutes * 60000.0 + seconds * 1000.0 + millis : -1;
    };
    // The sweeps from 9000, 59000 and 3599000 run up to and just past 10 s, one minute and one
    // hour. Near 3599000 floats are 0.25 apart, so adding 0.37 moves by 0.25 and the loop still
    // advances.
    for (float base : {0.0f, 9000.0f, 59000.0f, 600000.0f, 3599000.0f})
        for (float ms = base; ms < base + 1001.0f; ms += 0.37f)
        {
            const std::string text = S::intToTime(ms);
            const double got = millisOf(text);
            ASSERT_GE(got, 0) << ms << " gave " << text;
            EXPECT_NEAR(got, ms, 1.0) << text;
        }
    for (float ms : {1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity()})
    {
        const std::string text = S::intToTime(ms);
        EXPECT_GE(millisOf(text), 0) << text;
    }
}

} // namespace
