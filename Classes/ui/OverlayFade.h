#pragma once
// The fade between screens: a black veil with the loading picture, the word
// "LOADING" and one of ten two-line tips.

#include <cstdint>

class GameData;
struct EngineContext;

struct LoadingTip
{
    const char* line1;
    const char* line2;
};
inline constexpr int32_t kLoadingTipCount = 10;
extern const LoadingTip kLoadingTips[kLoadingTipCount];

// The veil's alpha, 0 to 255, by the frames since the fade began: in over
// five frames, out over five.
int32_t fadeAlpha(bool fadeIn, bool fadeOut, int32_t fadeTimer);
// The tip of a fade's random number in [0, 0.99); tip 0 for anything else.
int32_t loadingTipIndex(float randomNumber);

// Queues the veil, picture and texts while a fade runs.
void drawOverlayFade(GameData& g, EngineContext& ctx);
