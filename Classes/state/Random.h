#pragma once
// The game's two random sources: floats in a range from the standard
// library's rand, and integers in a range from our own 15-bit linear
// congruential generator. The save-file keystream steps the same generator,
// so its constants live here and nowhere else.

#include <cstdint>

// One step of the 32-bit generator is state * kLcgMultiplier + 1 (mod 2^32).
// The multiplier is 1 mod 4, which gives the generator its full period.
inline constexpr uint32_t kLcgMultiplier = 1103515245u;
// The keystream combines each byte with ((state >> 16) ^ kKeystreamMask) & 0xff.
// Files can only be read back with the pair they were written with.
inline constexpr uint32_t kKeystreamMask = 0x5Bu;

inline constexpr uint32_t lcgStep(uint32_t state)
{
    return state * kLcgMultiplier + 1u;
}

// A float in [low, high): low + (high - low) * (rand() * 2^-31). Never returns
// high itself (unless low == high, when it returns low).
float rand_FloatRange(float low, float high);
// The same formula for a given rand() value r (0 to 2^31 - 1).
float floatInRangeFromRand(float low, float high, int32_t r);

// An integer from min(a, b) to max(a, b) inclusive, from the process-wide state.
int32_t randomIntInRange(int32_t a, int32_t b);
// The same on a caller-held state.
int32_t randomIntInRangeWithState(int32_t a, int32_t b, uint32_t& state);
// Seeds the process-wide state from the clock (seconds & 0x7fff). Runs once
// when the program loads; callers need not call it again.
void seedRandom();
// Puts the process-wide state to a known value, for reproducible runs.
void setRandomState(uint32_t state);
