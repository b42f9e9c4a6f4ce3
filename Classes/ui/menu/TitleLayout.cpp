/*
 * Turns the screen size and the loaded sprites' sizes into the rectangles of the main menu and the
 * rider chooser. Lengths are fractions of the width or height, while sprites scale with the
 * height, 768 being scale 1. The difficulty tabs come from their own layout and are reshaped here
 * into touch areas. Nothing is stored between calls, so a change of screen or sprites shows in the
 * next layout. A second function gives the carousel offset for a rider, in steps of the layout's
 * spacing.
 */
#include "ui/menu/TitleLayout.h"

#include "assets/SpriteSlots.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/DifficultyTabs.h"
#include "xt/gles2/Texture.h"

namespace
{

// A sprite's size in points times the scale; 0 by 0 without the sprite.
MenuRect spriteAt(const EngineContext& ctx, int32_t slot, float x, float y, float scale)
{
    const TextureEntry* t = ctx.uiSprites[slot];
    if (!t)
        return {x, y, 0.0f, 0.0f};
    return {x, y, scale * float(t->width), scale * float(t->height)};
}

} // namespace

TitleLayout titleLayout(const GameData& g, const EngineContext& ctx)
{
    TitleLayout l;
    const float W = l.W = float(g.screen_max_x);
    const float H = l.H = float(g.screen_max_y);
    const float S = l.S = H / 768.0f;

    l.settings = spriteAt(ctx, sprites::slot("Menu-Item-Options.tga"), 0.05f * W, 0.99f * H, S);
    // Placed at x = 0 just to learn its size, since its real position depends on its own width.
    const MenuRect more = spriteAt(ctx, sprites::slot("Menu-Item-MoreGames.png"), 0.0f, 0.99f * H, S);
    l.moreGames = {0.1f * W + more.w, 0.99f * H, more.w, more.h};
    const MenuRect a = spriteAt(ctx, sprites::slot("Menu-Item-Achievements.png"), 0.0f, H, S);
    l.achievements = {W / 2.0f - a.w, H, a.w, a.h};
    l.leaderboards = spriteAt(ctx, sprites::slot("Menu-Item-Leaderboards.png"), W / 2.0f, H, S);
    l.achievementsRelease = {W / 2.0f - 1.2f * a.w, H, 1.2f * a.w, 1.2f * a.h};
    l.leaderboardsRelease = {W / 2.0f, H, 1.2f * l.leaderboards.w, 1.2f * l.leaderboards.h};
    const DifficultyTabLayout tabs = difficultyTabLayout(g, ctx, 0, g.level_difficulty_buttons_offset);
    const MenuRect easy = spriteAt(ctx, sprites::slot("Menu-Item-Easy.tga"), 0.0f, 0.0f, 1.065f * S);
    // A rectangle whose top is at TH and whose height is TH reaches exactly down to the bottom
    // edge; the release area does the same with 0.6 TH.
    const float TH = easy.h;
    if (tabs.valid)
        for (int32_t i = 0; i < 5; ++i)
        {
            const TabRect& t = tabs.tabs[i];
            l.tabs[i] = {t.x, t.y, t.w, t.h};
            l.tabPress[i] = {t.x, TH, t.w, TH};
            l.tabRelease[i] = {t.x, 0.6f * TH, t.w, 0.6f * TH};
        }
    const MenuRect sel =
        spriteAt(ctx, sprites::slot("Menu-Item-Checkpoints-01-Extra.tga"), 0.0f, 0.0f, 1.2f * S);
    l.selector = {W / 2.0f - sel.w / 2.0f, 0.335f * H, sel.w, sel.h};
    l.riderArea = {0.2f * W, 0.85f * H, 0.6f * W, 0.45f * H};
    // The ribbon is six times as wide as it is high.
    const float bannerW = 0.4f * H;
    l.riderBanner = {W / 2.0f - bannerW / 2.0f, 0.83f * H, bannerW, bannerW / 6.0f};

    const float A = l.spacing = 0.35f * H;
    // On a 1024 by 768 screen A is 268.8 and the centre 634.24. The clip box, 1.38 A to either
    // side, then ends 0.07 A short of the right edge.
    const float cx = l.centre = W - 1.45f * A;
    const MenuRect frame = spriteAt(ctx, sprites::slot("Store-Selector-Frame.tga"), 0.0f, 0.0f, S);
    l.frameHeight = frame.h * (ctx.lowRes ? 2.0f : 1.0f);
    l.carouselBand = {0.0f, 0.9f * H, W, (g.iPad ? 0.75f : 0.65f) * H};
    // The two neighbours leave the middle step, from cx - 0.5 A to cx + 0.5 A, free for the rider
    // at rest.
    l.leftRider = {cx - 1.5f * A, 0.83f * H, A, l.frameHeight};
    l.rightRider = {cx + 0.5f * A, 0.83f * H, A, l.frameHeight};
    l.carouselClip = {cx - 1.38f * A, H, 2.76f * A, H};
    l.description = {cx - 0.425f * H, 0.34f * H, 0.85f * H, 0.27f * H};
    l.select = {cx + 0.75f * A, 0.16f * H, 0.2f * H, 0.11f * H};
    // Top left, as on the title screen's panels: the rider and his bike fill
    // the chooser's lower left corner.
    l.back = spriteAt(ctx, sprites::slot("Menu-Item-Back.tga"), 0.05f * W, 0.99f * H, S);
    return l;
}

float chooserOffsetFor(int32_t character, float spacing)
{
    // Slot j of the carousel, by rider.
    constexpr int32_t kSlot[6] = {6, 2, 5, 4, 3, 1};
    // The range check comes before the table is read. Rider 4 rests in slot 3, so a spacing of
    // 268.8 gives 806.4.
    const int32_t j = character >= 0 && character < 6 ? kSlot[character] : 1;
    return spacing * float(j);
}
