/*
 * Covers the whole frame while a screen change runs: a black quad, then one of five pictures, then
 * the texts, all under one alpha. The alpha and the tip are worked out by two functions that
 * depend on their arguments alone, and the drawing reads the fade's flags and timer from GameData
 * without advancing them. On the way it stores the picture's size in the shared overlay metrics,
 * which drawOverlay sets again at the end of its pass.
 */
#include "ui/OverlayFade.h"

#include <algorithm>
#include <cmath>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/Overlay.h"
#include "xt/gles2/Texture.h"

const LoadingTip kLoadingTips[kLoadingTipCount] = {
    {"TIP: CHANGE YOUR CHARACTER BY TAPPING", "THE MIDDLE OF THE SCREEN ON MAIN MENU"},
    {"TIP: LIFTING YOUR FRONT TIRE WHILE", "DRIVING MAKES YOUR BIKE GO FASTER"},
    {"TIP: USE TEXTURE BUTTON IN LEVEL EDITOR", "TO CHANGE OBJECTS INTO ICE, ROCK, ETC."},
    {"TIP: MAKE SURE TO FIND ALL GOLDEN KOSTRELS,", "THEY IMPROVE YOUR OVERALL SCORE"},
    {"TIP: RESTARTING AT CHECKPOINT MAY SAVE YOU SOME TIME",
     "SOMETIMES LETTING THE GRAVITY BRING YOU DOWN IS SLOWER"},
    {"TIP: NOT ALL OBJECTIVES CAN BE COMPLETED IN ONE GO",
     "BEST TIMES COME WHEN YOU IGNORE ALL OTHER OBJECTIVES"},
    {"TIP: ICE WILL SHATTER FROM UNDER YOU,", "DON'T CROSS UNKNOWN ICE WITHOUT ADULT SUPERVISION"},
    {"TIP: PLAYING ON EXTRA CHECKPOINTS SETTING", "MAKES YOUR CHARACTER 'REACH FURTHER'"},
    {"TIP: IMPROVING YOUR LEVEL TIMES", "IMPROVES YOUR OVERALL SCORE"},
    {"TIP: CHANGE CHECKPOINTS DIFFCIULTY BY SLIDING", "THE CHECKPOINTS SLIDER ON THE MAIN MENU SCREEN"},
};

int32_t fadeAlpha(bool fadeIn, bool fadeOut, int32_t fadeTimer)
{
    // Integer steps of 51: timer 0 gives 51, 1 gives 102 and 4 gives the full 255. A fade out runs
    // from 204 at timer 0 down to 0 at timer 4, and it wins when both flags are set.
    const int32_t step = (fadeTimer + 1) * 255 / 5;
    int32_t a = fadeIn ? std::min(step, 255) : 0;
    if (fadeOut)
        a = 255 - step;
    // A timer past either end stays at the end rather than wrapping the colour byte.
    return std::clamp(a, 0, 255);
}

int32_t loadingTipIndex(float randomNumber)
{
    const float k = std::floor(randomNumber * 10.0f);
    // The range is tested on the float, before the cast, because converting NaN or a value too
    // large for int32_t is undefined. NaN fails the comparisons and gives tip 0; 0.37 gives
    // floor(3.7), tip 3.
    return k >= 0.0f && k < float(kLoadingTipCount) ? int32_t(k) : 0;
}

void drawOverlayFade(GameData& g, EngineContext& ctx)
{
    if (!(g.fade_in || g.fade_out) || !ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    // Alike over every screen: the cards' and end screens' stars cut into
    // the texts, and the HUD's outline font reached them.
    beginOverEveryScreen(rc);
    OverlayMetrics& m = overlayMetrics();
    const float W = m.width;
    const float H = m.height;
    const float S = m.uiScale;
    const float a = float(fadeAlpha(g.fade_in, g.fade_out, g.fade_timer)) / 255.0f;

    drawSpriteQuadDefault(ctx, ctx.uiSprites[sprites::slot("black.png")], 0, H, W, H, 1, 1, 1, a, 102);
    // Every picture is drawn at the first one's size.
    if (const TextureEntry* first = ctx.uiSprites[sprites::slot("Loading-01.tga")])
    {
        m.scratchWidth = float(first->width) * S;
        m.scratchHeight = float(first->height) * S;
    }
    const float f = g.iPad || g.iRetina ? 1.0f : 1.6f;
    // Above 4 only the veil is drawn, without picture or texts; a negative number shows the first
    // picture.
    if (g.loading_pic > 4)
        return;
    static constexpr int32_t kPictures[5] = {sprites::slot("Loading-01.tga"), sprites::slot("Loading-02.tga"),
                                             sprites::slot("Loading-03.tga"), sprites::slot("Loading-04.tga"),
                                             sprites::slot("Loading-05.tga")};
    const TextureEntry* picture = ctx.uiSprites[kPictures[std::max(g.loading_pic, 0)]];
    drawSpriteQuadDefault(ctx, picture, std::floor(W * 0.5f - f * m.scratchWidth * 0.5f),
                          std::floor(H * 0.58f + f * m.scratchHeight), f * m.scratchWidth,
                          f * m.scratchHeight, 1, 1, 1, a, 103);

    rc.setTextScale(2.0f * m.lineHeight);
    rc.setTextColor(1, 1, 1, a);
    rc.drawText("LOADING", W * 0.5f - rc.textWidth("LOADING") * 0.5f, H * 0.6f);

    rc.setTextScale(g.iPad ? m.lineHeight * 0.8f : m.lineHeight);
    const LoadingTip& tip = kLoadingTips[loadingTipIndex(g.random_number)];
    const float y1 = H * 0.15f;
    // The text size must be set by now: the second line lies 0.9 of it below the first, y running
    // up.
    const float y2 = y1 - 0.9f * rc.textScale();
    rc.drawLiteralText(tip.line1, W * 0.5f - rc.literalTextWidth(tip.line1) * 0.5f, y1);
    rc.drawLiteralText(tip.line2, W * 0.5f - rc.literalTextWidth(tip.line2) * 0.5f, y2);
}
