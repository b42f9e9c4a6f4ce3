/*
 * Lays out, hit-tests and draws the row of level tabs, with one table giving the four built-in
 * difficulties their level ids, star totals and sprites. Drawing builds its rectangles with the
 * same layout function whose result the hit test takes, so both need the same highlight and offset
 * for touches to match the picture. Percentages and badge counts are worked out afresh from the
 * game data on each draw.
 */
#include "ui/DifficultyTabs.h"

#include <algorithm>
#include <cmath>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/InputDispatch.h"
#include "ui/Overlay.h"
#include "ui/TextFit.h"
#include "xt/gles2/Texture.h"

namespace
{

// Covers the consecutive ids firstId to firstId + count - 1. The star total allows three a level,
// hidden ones included: Medium's 49 levels give 147.
struct Difficulty
{
    int32_t firstId;
    int32_t count;
    float stars; // all the difficulty's stars
    // Both entries are compared, so a difficulty with a single hidden level repeats its id, as
    // Extreme does with 303.
    int32_t hidden[2];
    float badgeShift; // the count's place on the badge, in badge widths from the right
    int32_t normal;
    int32_t selected;
};

// The index doubles as the difficulty argument, the value of menu_levels_tab and the place in
// layout.tabs, so the rows cannot be reordered alone.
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

// Does no range check: its caller loops over 0 to 3.
int32_t starsOf(const GameData& g, int32_t difficulty)
{
    const int32_t stars[4] = {g.stars_unlocked_easy, g.stars_unlocked_medium, g.stars_unlocked_hard,
                              g.stars_unlocked_extreme};
    return stars[difficulty];
}

} // namespace

// y runs up and tab.y is the top edge. A tab with top 120 and height 120 over a floor of 30 has a
// margin of 6, so its room runs from 74 down to 36 and those 38 pixels cap the size. A row so low
// that the room turns negative gets a negative size, which fails the shown test.
TabPercentPlace tabPercentPlace(const ScreenRect& tab, float size, float floor)
{
    const float margin = 0.05f * tab.h;
    // The tab's word fills its top third.
    const float top = tab.y - tab.h / 3.0f - margin;
    const float bottom = std::max(tab.y - tab.h, floor) + margin;
    const float room = top - bottom;
    TabPercentPlace place;
    place.size = std::min(size, room / kGlyphHeight);
    // Figures under about a third of the asked size would not read.
    place.shown = place.size >= size / 3.0f;
    place.y = anchorForGlyphCentre(0.5f * (top + bottom), place.size);
    return place;
}

// Rounding down keeps 100 for the full set: 149 of Easy's 150 stars give 99. A difficulty outside
// 0 to 3, such as the user tab's 4, gives 0 instead of reading past the table.
int32_t difficultyPercent(int32_t difficulty, int32_t stars)
{
    if (difficulty < 0 || difficulty > 3)
        return 0;
    return int32_t(std::floor(float(stars) / kDifficulties[difficulty].stars * 100.0f));
}

// A locked level counts as unplayed too, while one with a negative luid is left out. Easy gives at
// most 48: ids 1 to 50 without 7 and 14.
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

// The early returns leave valid false even when some tabs are already filled in, so test it before
// reading a rectangle.
DifficultyTabLayout difficultyTabLayout(const GameData& g, const EngineContext& ctx,
                                        int32_t highlightSelected, float offset)
{
    DifficultyTabLayout layout;
    const OverlayMetrics& m = overlayMetrics();
    const float k = 1.065f * m.uiScale;
    const TextureEntry* easy = ctx.uiSprites[kDifficulties[0].normal];
    const TextureEntry* extreme = ctx.uiSprites[kDifficulties[3].normal];
    const TextureEntry* bar = ctx.uiSprites[sprites::slot("Menu-Item-Bottom-Bar.tga")];
    const TextureEntry* user = ctx.uiSprites[sprites::slot("Menu-Item-Editor.tga")];
    if (!easy || !extreme || !bar || !user)
        return layout;
    const float BW = k * float(bar->width);
    const float left = m.width / 2.0f - BW / 2.0f;
    // This is the tabs' top edge, as rectangles hang down from y: at offset 1 Easy shows whole, at
    // 0 it lies just below the screen.
    const float y0 = offset * k * float(easy->height);
    for (int32_t i = 0; i < 4; ++i)
    {
        const TextureEntry* normal = ctx.uiSprites[kDifficulties[i].normal];
        if (!normal)
            return layout;
        const float w = k * float(normal->width);
        const float h = k * float(normal->height);
        // With sprites of equal width, Easy ends at 7k + w and Medium starts at 4k + w, an overlap
        // of 3k. The next two overlaps are 3k and k.
        const float xs[4] = {left + 7.0f * k, left + 4.0f * k + w, left + k + 2.0f * w, left + 3.0f * w};
        const bool raised = highlightSelected != 0 && g.menu_levels_tab == i;
        layout.tabs[i] = TabRect{xs[i], raised ? y0 + 0.1f * h : y0, w, h};
    }
    // Never raised: it stays put while the row slides.
    const float w = k * float(user->width);
    layout.tabs[4] = TabRect{m.width / 2.0f + BW / 2.0f - w, 0.95f * k * float(extreme->height), w,
                             k * float(user->height)};
    layout.valid = true;
    return layout;
}

int32_t difficultyTabAt(const ScreenInput& in, const DifficultyTabLayout& layout)
{
    if (!layout.valid)
        return -1;
    // Runs against the drawing order, so a point in the overlap of Easy and Medium answers 1.
    for (int32_t i = 4; i >= 0; --i)
    {
        const TabRect& r = layout.tabs[i];
        if (isInputInRect(in, r.x, r.y, r.w, r.h))
            return i;
    }
    return -1;
}

void drawDifficultyTabs(GameData& g, EngineContext& ctx, int32_t highlightSelected, float offset, float alpha)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    OverlayMetrics& m = overlayMetrics();
    const float S = m.uiScale;
    const float LH = m.lineHeight;
    const TextureEntry* badge = ctx.uiSprites[sprites::slot("Menu-Item-NotificationBubble.tga")];
    const TextureEntry* bar = ctx.uiSprites[sprites::slot("Menu-Item-Bottom-Bar.tga")];
    // The touches test the same rectangles (difficultyTabAt).
    const DifficultyTabLayout layout = difficultyTabLayout(g, ctx, highlightSelected, offset);
    // A valid layout also proves that the bar sprite exists, which is why bar is dereferenced
    // below without a test of its own. A missing badge drops the whole row.
    if (!badge || !layout.valid)
        return;
    const float bw = S * float(badge->width);
    const float bh = S * float(badge->height);
    // The bar's sprite draws its rail in its lower third, clear above.
    const float barStripTop = 1.065f * S * float(bar->height) / 3.0f;
    const float textAlpha = float(m.textAlpha) * alpha / 255.0f;

    rc.setTextShadowOffset(1.0f, -1.0f);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Difficulty& d = kDifficulties[i];
        const auto [x, y, w, h] = layout.tabs[i];
        m.scratchWidth = w;
        m.scratchHeight = h;
        const TextureEntry* sprite = ctx.uiSprites[d.normal];
        if (highlightSelected != 0 && g.menu_levels_tab == i)
            sprite = ctx.uiSprites[d.selected];
        else if (highlightSelected != 0 && i == 0)
            sprite = ctx.uiSprites[sprites::slot("Menu-Item-Easy-Blue.tga")];
        drawSpriteQuadDefault(ctx, sprite, x, y, w, h, 1, 1, 1, alpha, 6.8f);

        const TabPercentPlace place =
            tabPercentPlace(layout.tabs[i], g.menu_levels_tab == i ? LH * 1.6f : LH * 1.25f, barStripTop);
        if (place.shown)
        {
            // Set before the width is measured, since the centring needs the width at this size.
            rc.setTextScale(place.size);
            rc.setTextColor(1, 1, 1, textAlpha);
            const int32_t percent = difficultyPercent(i, starsOf(g, i));
            rc.drawTextShadowed("%d%%", x + (w - rc.textWidth("%d%%", percent)) / 2.0f, place.y, percent);
        }

        const int32_t n = unplayedLevelCount(g, i);
        if (n > 0)
        {
            // The badge's top stands a third of its height above the tab's, and a fifth of its
            // width juts out to the right.
            drawSpriteQuadDefault(ctx, badge, x + w - 0.8f * bw, y + bh / 3.0f, bw, bh, 1, 1, 1, alpha, 8.0f);
            rc.setTextScale(LH * 0.8f);
            // Takes the count's width at the starting size; the width is measured again for
            // centring once the final size is set.
            const float size = badgeCountSize(LH * 0.8f, rc.textWidth("%d", n), bw);
            rc.setTextScale(size);
            rc.setTextColor(1, 1, 1, textAlpha);
            // A badge 60 high reaches 20 above the tab's top, so its middle lies 10 below it.
            const float bubbleMiddle = y + bh / 3.0f - bh / 2.0f;
            rc.drawTextShadowed("%d", x + w - d.badgeShift * bw - rc.textWidth("%d", n) / 2.0f,
                                anchorForGlyphCentre(bubbleMiddle, size), n);
        }
    }

    const bool userSelected = highlightSelected != 0 && g.menu_levels_tab == 4;
    const TextureEntry* user = ctx.uiSprites[userSelected ? sprites::slot("Menu-Item-Editor-Pressed.tga")
                                                          : sprites::slot("Menu-Item-Editor.tga")];
    const TabRect& u = layout.tabs[4];
    drawSpriteQuadDefault(ctx, user, u.x, u.y, u.w, u.h, 1, 1, 1, alpha, 6.8f);

    // Must match the factor in difficultyTabLayout, which places the tabs from the bar's width at
    // this scale.
    const float k = 1.065f * S;
    const float BW = k * float(bar->width);
    const float barH = k * float(bar->height);
    // Stands on the screen's bottom edge whatever the offset, and comes after the tabs to cover
    // their lower parts.
    drawSpriteQuadDefault(ctx, bar, m.width / 2.0f - BW / 2.0f, barH, BW, barH, 1, 1, 1, alpha, 7.0f);
    m.scratchWidth = BW;
    m.scratchHeight = barH;
}
