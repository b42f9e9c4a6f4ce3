/*
 * Draws the panels opened from the main menu, one with the featured user level and one shared by
 * achievements and leaderboards, and handles their touches. Each panel draws the common frame
 * first and then its text. For the featured level, featuredLayout works out the card and four
 * fitted lines, using a measuring function that the caller passes in. Releases clear the flags in
 * GameData that keep a panel open, and a release on the featured card hands the day's code to
 * openLevelByCode. The flag gc_leaderboards_on chooses which page the shared panel shows.
 */
#include "ui/menu/MenuPanels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelCode.h"
#include "ui/InputDispatch.h"
#include "ui/Overlay.h"
#include "ui/Panels.h"
#include "ui/TextFit.h"
#include "ui/menu/TitleScreen.h"
#include "world/OnlineLevelServices.h"
#include "xt/base/AsciiCase.h"
#include "xt/base/Log.h"
#include "xt/gles2/Texture.h"

namespace
{

// A UI sprite's size in points; 0 by 0 while it is not loaded.
struct SpriteSize
{
    float w = 0.0f, h = 0.0f;
};

// Giving 0 by 0 for a missing sprite lets the callers multiply and place without a null check of
// their own.
SpriteSize spriteSize(const EngineContext& ctx, int32_t slot)
{
    const TextureEntry* t = ctx.uiSprites[slot];
    return t ? SpriteSize{float(t->width), float(t->height)} : SpriteSize{};
}

// The dimmed scene, the panel and its Back button.
void drawPanelFrame(GameData& g, EngineContext& ctx)
{
    const OverlayMetrics& m = overlayMetrics();
    const float W = m.width, H = m.height, S = m.uiScale;
    clearSceneDepth(*ctx.renderContext);
    // Rectangles start at their upper edge and y grows upwards, so y = H with height H covers the
    // whole screen.
    drawSpriteQuadDefault(ctx, ctx.uiSprites[sprites::slot("black.png")], 0, H, W, H, 1, 1, 1, 0.6f, 99.0f);
    // Centred both ways. With W 1024 and H 768 the left edge is at 12.8, the upper edge at 748.8
    // and the lower one at 19.2.
    if (const TextureEntry* panel = ctx.uiSprites[sprites::slot("Level-Editor-Pause-Background.png")])
        drawPanel9(ctx, (W - 1.3f * H) / 2.0f, (H + 0.95f * H) / 2.0f, panel, g.iRetina, 1.3f * H, 0.95f * H,
                   float(panel->width) * 0.3f, 100.0f, 1, 1, 1, 1);
    const int32_t back = sprites::slot("Menu-Item-Back.tga");
    const float bw = S * spriteSize(ctx, back).w;
    const float bh = S * spriteSize(ctx, back).h;
    const bool pressed =
        isTouchInButton(g.flip_screen, m.touchX, m.touchY, 0.15f * H - bw / 2.0f, 0.99f * H, bw, bh);
    drawSpriteQuadDefault(ctx, ctx.uiSprites[pressed ? sprites::slot("Menu-Item-Back-Pressed.tga") : back],
                          0.05f * W, 0.99f * H, bw, bh, 1, 1, 1, 1, 101.0f);
}

// Measures at the text size in force, so the caller has to set the size first.
void drawCentred(RenderContext& rc, const char* text, float centre, float y)
{
    rc.drawLiteralText(text, centre - rc.literalTextWidth(text) / 2.0f, y);
}

// The same width that featuredLayout gives the card when S is H / 768; moreGamesRelease builds its
// touch area from it.
float cardWidth(const EngineContext& ctx, float S)
{
    return 1.5f * S * spriteSize(ctx, sprites::slot("kostrel-more-games.png")).w;
}

void drawAchievementRows(GameData& g, RenderContext& rc, float W, float H, float LH)
{
    const float left = W / 2.0f - 0.55f * H;
    const float right = W / 2.0f + 0.55f * H;
    // Rows go down by 0.11 H from 0.74 H, so the sixth stands at 0.19 H. The array's capacity
    // limits the loop even if the count is larger.
    for (int32_t i = 0; i < g.achievements_count && i < kAchievementCapacity; ++i)
    {
        const achievement& a = g.achievements[i];
        const float y = 0.74f * H - 0.11f * H * float(i);
        const bool done = a.percent >= 100.0f;
        rc.setTextScale(LH * 1.1f);
        if (done)
            rc.setTextColor(0.04f, 0.44f, 0.04f, 1);
        else
            rc.setTextColor(0.04f, 0.04f, 0.04f, 1);
        rc.drawLiteralText(achievementTitle(a.identifier.c_str()), left, y);
        char percent[32];
        // 42 prints as "42%". "DONE" has no placeholder, so the extra argument is ignored there.
        std::snprintf(percent, sizeof percent, done ? "DONE" : "%.0f%%", double(a.percent));
        rc.drawLiteralText(percent, right - rc.literalTextWidth(percent), y);
    }
}

void drawLeaderboardRows(GameData& g, RenderContext& rc, float W, float H, float LH)
{
    // A page number out of range falls back to page 0, because it indexes the titles, the counts
    // and the items alike.
    const int32_t mode = g.leaderboard_checkpoints >= 0 && g.leaderboard_checkpoints < kLeaderboardPages
                             ? g.leaderboard_checkpoints
                             : 0;
    const char* titles[3] = {"SOME CHECKPOINTS", "EXTRA CHECKPOINTS", "NO CHECKPOINTS"};
    rc.setTextScale(LH);
    rc.setTextColor(0.3f, 0.3f, 0.3f, 1);
    drawCentred(rc, titles[mode], W / 2.0f, 0.82f * H);
    const float left = W / 2.0f - 0.55f * H;
    const float right = W / 2.0f + 0.55f * H;
    const int32_t count = g.leaderboard_count[mode];
    rc.setTextScale(LH * 1.1f);
    rc.setTextColor(0.04f, 0.04f, 0.04f, 1);
    if (count <= 0)
    {
        drawCentred(rc, "No scores yet: finish a level", W / 2.0f, 0.55f * H);
        return;
    }
    // Six rows at most; the last one stands at 0.27 H.
    for (int32_t i = 0; i < count && i < 6; ++i)
    {
        const leaderboard_item& item = g.leaderboard[mode][i];
        const float y = 0.72f * H - 0.09f * H * float(i);
        // An item without a name is shown as "You". Only the name is shortened here, so the rank
        // doesn't use up any of its 20 bytes, unlike on the main menu.
        const std::string row =
            std::to_string(item.rank) + ". " + leaderboardRowText(item.name.empty() ? "You" : item.name);
        rc.drawLiteralText(row.c_str(), left, y);
        rc.drawLiteralText(item.score.c_str(), right - rc.literalTextWidth(item.score.c_str()), y);
    }
}

// The upper left corner, a fifth of the screen each way. moreGamesRelease spells out the same
// rectangle, so change both together.
bool closeArea(const ScreenInput& in)
{
    return isInputInRect(in, 0, in.H, 0.2 * in.W, 0.2 * in.H);
}

// The featured card: open the day's level when its code is known.
void openFeaturedLevel(ScreenInput& in)
{
    GameData& g = in.g;
    xt::logPrintf("[DEBUG] CODE BUTTON.\n");
    const std::string code = xt::asciiLower(g.featured_ids);
    // A code shorter than 4 characters, which includes an empty one, opens nothing and leaves the
    // notification badge on.
    if (code.size() < 4)
        return;
    openLevelByCode(g, in.ctx, decodeLevelCode(code), code, true);
    // Takes the badge off the main menu's button. The code is remembered in lower case, so compare
    // it with one in lower case too.
    g.new_featured_level_ready = false;
    g.lastFeaturedLevelCode = code;
}

} // namespace

// An identifier that isn't in the table is returned as it came. The result can therefore point
// into the caller's string and must not outlive it.
const char* achievementTitle(const char* identifier)
{
    static const struct
    {
        const char* id;
        const char* title;
    } titles[] = {
        {"achievement.all_stars", "Every star in one mode"},
        {"achievement.build_a_level", "Share a level of your own"},
        {"achievement.collect_5000_coins", "Collect 5000 coins"},
        {"achievement.all_easy_stars", "All Easy stars"},
        {"achievement.raruvur_restart", "Raruvur's second chance"},
    };
    for (const auto& t : titles)
        if (std::strcmp(t.id, identifier) == 0)
            return t.title;
    return identifier;
}

// Works out where the card and the four lines go without drawing anything. The width function
// measures a text at a given size, which keeps the layout independent of a render context.
FeaturedLayout featuredLayout(const EngineContext& ctx, float W, float H, const std::string& name,
                              const std::function<float(const std::string&, float)>& width)
{
    // Both scales come from the height alone: at H 768, S is 1 and LH is 46.08.
    const float S = H / 768.0f, LH = 0.06f * H;
    FeaturedLayout l;
    l.panel = {(W - 1.3f * H) / 2.0f, (H + 0.95f * H) / 2.0f, 1.3f * H, 0.95f * H};
    const SpriteSize card = spriteSize(ctx, sprites::slot("kostrel-more-games.png"));
    const float C = 1.5f * S * card.w;
    const float ch = 1.5f * S * card.h;
    l.card = {W / 2.0f + C / 2.0f, ch, C, ch}; // standing on the screen's bottom edge
    // The text starts 1.15 C to the left of the card's left edge, so a line beside the card has
    // 1.15 C less the gap to fill.
    const float x = W / 2.0f - 0.65f * C;
    const float gap = 0.02f * H;
    // The name is held by pointer only until the loop copies it into the line.
    const struct
    {
        const char* text;
        float y, size;
    } asked[4] = {{"Today's featured", 0.385f * H, 1.3f * LH},
                  {"user level:", 0.33f * H, 1.3f * LH},
                  {name.c_str(), 0.26f * H, 1.3f * LH},
                  {"Tap to play", 0.18f * H, 0.7f * LH}};
    for (int32_t i = 0; i < 4; ++i)
    {
        FeaturedText& t = l.lines[i];
        t.text = asked[i].text;
        t.x = x;
        t.y = asked[i].y;
        // A line beside the card ends short of it; one whose line stands
        // wholly above the card's top edge only has to stay inside the panel.
        const bool besideCard = asked[i].y - asked[i].size < l.card.y;
        // The line's lower edge is taken as y less its asked size. At H 768 the first line reaches
        // down to about 235.8 and the second to 193.5; with the card's top at 200 the first may
        // run to the panel's edge, while the second must stop before the card.
        const float right = besideCard ? l.card.x - gap : l.panel.x + l.panel.w - gap;
        t.size = sizeToFitWidth(asked[i].size, width(t.text, asked[i].size), right - x);
        // Measured again, because the size may have shrunk since the first measurement.
        t.width = width(t.text, t.size);
    }
    // The two lines of the title stay one size.
    const float title = std::min(l.lines[0].size, l.lines[1].size);
    // The smaller of the two sizes fits both lines, so if one had to shrink to 50 the other
    // follows. Both widths then have to be measured once more.
    for (int32_t i = 0; i < 2; ++i)
    {
        l.lines[i].size = title;
        l.lines[i].width = width(l.lines[i].text, title);
    }
    return l;
}

void drawMoreGames(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    drawPanelFrame(g, ctx);
    const OverlayMetrics& m = overlayMetrics();
    const FeaturedLayout l = featuredLayout(ctx, m.width, m.height, g.featured_name,
                                            [&rc](const std::string& text, float size)
                                            {
                                                // Measuring changes the context's text size, so
                                                // after the layout it is whatever was asked last.
                                                // The loop below sets the size again for each line.
                                                rc.setTextScale(size);
                                                return rc.literalTextWidth(text.c_str());
                                            });
    drawSpriteQuadDefault(ctx, ctx.uiSprites[sprites::slot("kostrel-more-games.png")], l.card.x, l.card.y,
                          l.card.w, l.card.h, 1, 1, 1, 1, 101.0f);

    rc.flush();
    const float colours[4][3] = {
        {0.04f, 0.04f, 0.04f}, {0.04f, 0.04f, 0.04f}, {0.04f, 0.44f, 0.04f}, {0.64f, 0.64f, 0.64f}};
    // The colours go by line: dark for the two title lines, green for the level's name and grey
    // for the hint.
    for (int32_t i = 0; i < 4; ++i)
    {
        const FeaturedText& t = l.lines[i];
        rc.setTextScale(t.size);
        rc.setTextColor(colours[i][0], colours[i][1], colours[i][2], 1);
        rc.drawLiteralText(t.text.c_str(), t.x, t.y);
    }
    rc.setTextScale(m.lineHeight);
    rc.setTextColor(1, 1, 1, 1);
}

void drawAchievements(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    drawPanelFrame(g, ctx);
    const OverlayMetrics& m = overlayMetrics();
    const float W = m.width, H = m.height, LH = m.lineHeight;
    rc.flush();
    rc.setTextScale(LH * 1.4f);
    rc.setTextColor(0.04f, 0.04f, 0.04f, 1);
    // One panel serves both pages; if both flags are on, the leaderboards win.
    if (g.gc_leaderboards_on)
    {
        drawCentred(rc, "LEADERBOARDS", W / 2.0f, 0.92f * H);
        drawLeaderboardRows(g, rc, W, H, LH);
    }
    else
    {
        drawCentred(rc, "ACHIEVEMENTS", W / 2.0f, 0.92f * H);
        drawAchievementRows(g, rc, W, H, LH);
    }
    // Size and colour go back to the defaults, so later text doesn't take on the panel's.
    rc.setTextScale(LH);
    rc.setTextColor(1, 1, 1, 1);
}

// A press only makes the sound; closing waits for the release.
void moreGamesPress(ScreenInput& in)
{
    if (closeArea(in))
        playPressClick(in);
}

void moreGamesRelease(ScreenInput& in)
{
    GameData& g = in.g;
    // The shared panel is handled first and returns either way, so a release on it can't reach the
    // featured card's area.
    if (g.achievements_on || g.gc_leaderboards_on)
    {
        if (releaseButton(in, 0, in.H, 0.2 * in.W, 0.2 * in.H))
            g.achievements_on = g.gc_leaderboards_on = false;
        return;
    }
    if (releaseButton(in, 0, in.H, 0.2 * in.W, 0.2 * in.H))
        g.moregames_menu_on = false;
    // The area runs from 0.65 C left of the middle to 1.35 C right of it, and from 0.4 H down to
    // 0.1 H. It starts where the text lines do, so the words open the level as well as the card.
    const double C = cardWidth(in.ctx, in.S);
    if (releaseButton(in, in.W / 2.0 - 0.65 * C, 0.4 * in.H, 2.0 * C, 0.3 * in.H))
        openFeaturedLevel(in);
}
