#include "state/Random.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace
{

uint32_t g_state = 0;

// Seeded at load, before any code asks for a number.
struct SeedAtLoad
{
    SeedAtLoad() { seedRandom(); }
} g_seedAtLoad;

// float to int32 truncating toward zero, saturating at the int32 limits.
int64_t saturatingTrunc(float v)
{
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

float floatInRangeFromRand(float low, float high, int32_t r)
{
    const float unit = static_cast<float>(r) * 0x1p-31f;
    const float v = low + (high - low) * unit;
    // rand() values near 2^31 round to a unit of exactly 1 in single
    // precision, and the sum can round up onto high: keep the bound open.
    if ((low < high && v >= high) || (low > high && v <= high))
        return std::nextafter(high, low);
    return v;
}

float rand_FloatRange(float low, float high)
{
    return floatInRangeFromRand(low, high, std::rand());
}

int32_t randomIntInRangeWithState(int32_t a, int32_t b, uint32_t& state)
{
    state = lcgStep(state);
    const float u = static_cast<float>((state >> 16) & 0x7fffu) * (1.0f / 32767.0f);
    const int32_t lo = a < b ? a : b;
    const int32_t hi = a < b ? b : a;
    const float span = static_cast<float>(static_cast<int64_t>(hi) - lo);
    const int64_t v = lo + saturatingTrunc(span * u + 0.5f);
    // Single-precision rounding of a wide span can overshoot hi.
    return static_cast<int32_t>(v > hi ? hi : v);
}

int32_t randomIntInRange(int32_t a, int32_t b)
{
    return randomIntInRangeWithState(a, b, g_state);
}

void seedRandom()
{
    g_state = static_cast<uint32_t>(std::time(nullptr)) & 0x7fffu;
}

void setRandomState(uint32_t state)
{
    g_state = state;
}
