#include "state/Random.h"

#include <climits>
#include <cstdlib>

#include <gtest/gtest.h>

namespace
{

// The state s with lcgStep(s) == next, so a test can choose the 15 bits the
// generator draws next.
uint32_t statePrecedingStep(uint32_t next)
{
    uint32_t inverse = kLcgMultiplier; // Newton's iteration for A^-1 mod 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - kLcgMultiplier * inverse;
    return (next - 1u) * inverse;
}

// A state whose next step draws the given 15-bit value.
uint32_t stateDrawing(uint32_t bits15)
{
    return statePrecedingStep(bits15 << 16);
}

TEST(RandomIntInRange, DrawnBitsMapOntoTheBoundsInEitherOrder)
{
    struct Case
    {
        int32_t a, b;
        uint32_t bits;
        int32_t expected;
    };
    const Case cases[] = {
        {3, 9, 0, 3},
        {3, 9, 32767, 9},
        {9, 3, 0, 3},
        {9, 3, 32767, 9},
        {5, 5, 32767, 5},
        {0, 100, 16384, 50}, // 100 * 0.50002 + 0.5 truncates to 50
        {-10, 10, 0, -10},
        // The span rounds up to 2^31 in single precision; the result still
        // stays inside the range instead of wrapping.
        {1, INT32_MAX, 32767, INT32_MAX},
        {INT32_MIN, INT32_MAX, 0, INT32_MIN},
        // A span of 2^32 - 1 saturates at INT32_MAX when converted back.
        {INT32_MIN, INT32_MAX, 32767, -1},
    };
    for (const Case& c : cases)
    {
        uint32_t state = stateDrawing(c.bits);
        EXPECT_EQ(randomIntInRangeWithState(c.a, c.b, state), c.expected)
            << c.a << ".." << c.b << " bits " << c.bits;
        EXPECT_EQ(state, c.bits << 16);
    }
}

TEST(RandomIntInRange, StaysInRangeAndFollowsTheSharedGenerator)
{
    setRandomState(12345);
    uint32_t mirror = 12345;
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t v = randomIntInRange(9, 3);
        ASSERT_EQ(v, randomIntInRangeWithState(9, 3, mirror));
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 9);
        sawLow |= v == 3;
        sawHigh |= v == 9;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
}

TEST(RandomIntInRange, SeedKeepsFifteenBitsOfTheClock)
{
    seedRandom();
    // After seeding, the state is below 2^15; the state after one step is
    // lcgStep of it, which a caller-held copy reproduces.
    uint32_t found = UINT32_MAX;
    const int32_t v = randomIntInRange(0, INT32_MAX);
    for (uint32_t s = 0; s < 0x8000u && found == UINT32_MAX; ++s)
    {
        uint32_t copy = s;
        if (randomIntInRangeWithState(0, INT32_MAX, copy) == v)
            found = s;
    }
    EXPECT_NE(found, UINT32_MAX);
}

TEST(RandFloatRange, NeverReachesTheUpperBound)
{
    struct Case
    {
        float low, high;
    };
    const Case cases[] = {{0.0f, 30.0f}, {0.0f, 1.0f},  {1.0f, 2.0f},
                          {0.0f, 0.99f}, {-5.0f, 5.0f}, {0.0f, 5.0f}};
    for (const Case& c : cases)
    {
        // The largest rand() values round to a unit of exactly 1.
        for (int32_t r : {INT32_MAX, INT32_MAX - 63, INT32_MAX - 1000})
        {
            const float v = floatInRangeFromRand(c.low, c.high, r);
            EXPECT_LT(v, c.high) << c.low << ".." << c.high << " r " << r;
            EXPECT_GE(v, c.low);
        }
        EXPECT_EQ(floatInRangeFromRand(c.low, c.high, 0), c.low);
        EXPECT_EQ(floatInRangeFromRand(c.low, c.high, 1 << 30), c.low + (c.high - c.low) * 0.5f);
    }
    // A loading picture index drawn from [0, 5) is never 5.
    EXPECT_EQ(static_cast<int>(floatInRangeFromRand(0.0f, 5.0f, INT32_MAX)), 4);
}

TEST(RandFloatRange, EqualBoundsGiveLowAndDrawsStayInRange)
{
    EXPECT_EQ(rand_FloatRange(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(floatInRangeFromRand(2.5f, 2.5f, INT32_MAX), 2.5f);
    std::srand(7);
    for (int i = 0; i < 5000; ++i)
    {
        const float v = rand_FloatRange(0.0f, 30.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 30.0f);
    }
}

} // namespace
