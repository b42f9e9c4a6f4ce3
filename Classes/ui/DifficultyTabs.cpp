#include "ui/DifficultyTabs.h"

#include <cmath>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/Overlay.h"
#include "xt/gles2/Texture.h"

namespace
{

struct Difficulty
{
    int32_t firstId;
    int32_t count;
    float stars; // all the difficulty's stars
    int32_t hidden[2];
    float badgeShift; // the count's place on the badge, in badge widths from the right
    int32_t normal;
    int32_t selected;
};

constexpr Difficulty kDifficulties[4] = {
    {1,
     50,
     150.0f,
     {7, 14},
     0.36f,
     sprites::slot("Menu-Item-Easy.tga"),
     sprites::slot("Menu-Item-Easy-Pressed.tga")},
    {101,
     49,
     147.0f,
     {107, 115},
     0.37f,
     sprites::slot("Menu-Item-Medium.tga"),
     sprites::slot("Menu-Item-Medium-Pressed.tga")},
    {201,
     45,
     135.0f,
     {206, 212},
     0.39f,
     sprites::slot("Menu-Item-Hard.tga"),
     sprites::slot("Menu-Item-Hard-Pressed.tga")},
    {301,
     14,
     42.0f,
     {303, 303},
     0.36f,
     sprites::slot("Menu-Item-Extreme.tga"),
     sprites::slot("Menu-Item-Extreme-Pressed.tga")},
};

int32_t starsOf(const GameData& g, int32_t difficulty)
{
    const int32_t stars[4] = {g.stars_unlocked_easy, g.stars_unlocked_medium, g.stars_unlocked_hard,
                              g.stars_unlocked_extreme};
    return stars[difficulty];
}

} // namespace

int32_t difficultyPercent(int32_t difficulty, int32_t stars)
{
    if (difficulty < 0 || difficulty > 3)
        return 0;
    return int32_t(std::floor(float(stars) / kDifficulties[difficulty].stars * 100.0f));
}

int32_t unplayedLevelCount(const GameData& g, int32_t difficulty)
{
    if (difficulty < 0 || difficulty > 3)
        return 0;
    const Difficulty& d = kDifficulties[difficulty];
    int32_t n = 0;
    for (int32_t id = d.firstId; id < d.firstId + d.count; ++id)
    {
        if (id == d.hidden[0] || id == d.hidden[1])
            continue;
        const level_info info = g.getLevelInfo(id);
        if (info.luid >= 0 && !(info.unlocked && info.played))
            ++n;
    }
    return n;
}

bool difficultyTabRect(const EngineContext& ctx, float W, float S, int32_t tab, float offset, ScreenRect& out)
{
    if (tab < 0 || tab > 4)
        return false;
    const float k = 1.065f * S;
    const TextureEntry* easy = ctx.uiSprites[kDifficulties[0].normal];
    const TextureEntry* extreme = ctx.uiSprites[kDifficulties[3].normal];
    const TextureEntry* bar = ctx.uiSprites[sprites::slot("Menu-Item-Bottom-Bar.tga")];
    const TextureEntry* own =
        ctx.uiSprites[tab == 4 ? sprites::slot("Menu-Item-Editor.tga") : kDifficulties[tab].normal];
    if (!easy || !extreme || !bar || !own)
        return false;
    const float BW = k * float(bar->width);
    const float left = W / 2.0f - BW / 2.0f;
    out.w = k * float(own->width);
    out.h = k * float(own->height);
    if (tab == 4)
    {
        // Never raised: it stays put while the row slides.
        out.x = W / 2.0f + BW / 2.0f - out.w;
        out.y = 0.95f * k * float(extreme->height);
        return true;
    }
    const float w = out.w;
    const float xs[4] = {left + 7.0f * k, left + 4.0f * k + w, left + k + 2.0f * w, left + 3.0f * w};
    out.x = xs[tab];
    out.y = offset * k * float(easy->height);
    return true;
}

void drawDifficultyTabs(GameData& g, EngineContext& ctx, int32_t highlightSelected, float offset, float alpha)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    OverlayMetrics& m = overlayMetrics();
    const float S = m.uiScale;
    const float LH = m.lineHeight;
    const float k = 1.065f * S;
    const TextureEntry* easy = ctx.uiSprites[kDifficulties[0].normal];
    const TextureEntry* extreme = ctx.uiSprites[kDifficulties[3].normal];
    const TextureEntry* badge = ctx.uiSprites[sprites::slot("Menu-Item-NotificationBubble.tga")];
    const TextureEntry* bar = ctx.uiSprites[sprites::slot("Menu-Item-Bottom-Bar.tga")];
    if (!easy || !extreme || !badge || !bar)
        return;
    const float bw = S * float(badge->width);
    const float bh = S * float(badge->height);
    const float BW = k * float(bar->width);
    const float left = m.width / 2.0f - BW / 2.0f;
    const float textAlpha = float(m.textAlpha) * alpha / 255.0f;

    rc.setTextShadowOffset(1.0f, -1.0f);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Difficulty& d = kDifficulties[i];
        ScreenRect r;
        if (!difficultyTabRect(ctx, m.width, S, i, offset, r))
            continue;
        const float w = r.w;
        const float h = r.h;
        m.scratchWidth = w;
        m.scratchHeight = h;
        float y = r.y;
        const TextureEntry* sprite = ctx.uiSprites[d.normal];
        if (highlightSelected != 0 && g.menu_levels_tab == i)
        {
            y += 0.1f * h;
            sprite = ctx.uiSprites[d.selected];
        }
        else if (highlightSelected != 0 && i == 0)
        {
            sprite = ctx.uiSprites[sprites::slot("Menu-Item-Easy-Blue.tga")];
        }
        const float x = r.x;
        drawSpriteQuadDefault(ctx, sprite, x, y, w, h, 1, 1, 1, alpha, 6.8f);

        rc.setTextScale(g.menu_levels_tab == i ? LH * 1.6f : LH * 1.25f);
        rc.setTextColor(1, 1, 1, textAlpha);
        const int32_t percent = difficultyPercent(i, starsOf(g, i));
        rc.drawTextShadowed("%d%%", x + (w - rc.textWidth("%d%%", percent)) / 2.0f, y - 0.465f * h, percent);

        const int32_t n = unplayedLevelCount(g, i);
        if (n > 0)
        {
            drawSpriteQuadDefault(ctx, badge, x + w - 0.8f * bw, y + bh / 3.0f, bw, bh, 1, 1, 1, alpha, 8.0f);
            rc.setTextScale(LH * 0.8f);
            rc.setTextColor(1, 1, 1, textAlpha);
            rc.drawTextShadowed("%d", x + w - d.badgeShift * bw - rc.textWidth("%d", n) / 2.0f, y + bh / 4.0f,
                                n);
        }
    }

    const bool userSelected = highlightSelected != 0 && g.menu_levels_tab == 4;
    const TextureEntry* user = ctx.uiSprites[userSelected ? sprites::slot("Menu-Item-Editor-Pressed.tga")
                                                          : sprites::slot("Menu-Item-Editor.tga")];
    ScreenRect r;
    if (difficultyTabRect(ctx, m.width, S, 4, offset, r))
        drawSpriteQuadDefault(ctx, user, r.x, r.y, r.w, r.h, 1, 1, 1, alpha, 6.8f);

    const float barH = k * float(bar->height);
    drawSpriteQuadDefault(ctx, bar, left, barH, BW, barH, 1, 1, 1, alpha, 7.0f);
    m.scratchWidth = BW;
    m.scratchHeight = barH;
}
