// The main menu and the rider chooser, drawn over the menu scene.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "assets/SpriteSlots.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/Settings.h"
#include "ui/DifficultyTabs.h"
#include "ui/Overlay.h"
#include "ui/Panels.h"
#include "ui/TextFit.h"
#include "ui/menu/MenuTexts.h"
#include "ui/menu/TitleLayout.h"
#include "ui/menu/TitleScreen.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/Texture.h"
#include "xt/resources/ResourceManager.h"

namespace
{

constexpr float kPi = 3.14159265358979323846f;
// The largest int32 marks a line that has no rank; leaderboardRows then shows its text without a
// number in front.
constexpr int32_t kNoRank = 0x7fffffff;

// The slot is used as an index without a check. The entry can be null, which spriteW and spriteH
// turn into a size of 0.
const TextureEntry* sprite(const EngineContext& ctx, int32_t slot)
{
    return ctx.uiSprites[slot];
}

float spriteW(const TextureEntry* t)
{
    return t ? float(t->width) : 0.0f;
}

float spriteH(const TextureEntry* t)
{
    return t ? float(t->height) : 0.0f;
}

// The touch position comes from overlayMetrics, so the pressed look follows whatever those metrics
// hold when the button is drawn.
bool touched(const GameData& g, const MenuRect& r)
{
    const OverlayMetrics& m = overlayMetrics();
    return isTouchInButton(g.flip_screen, m.touchX, m.touchY, r.x, r.y, r.w, r.h);
}

// A button sprite in its rectangle, pressed while this frame's touch is on it.
void drawSpriteButton(const GameData& g, EngineContext& ctx, const MenuRect& r, int32_t normal,
                      int32_t pressed, float alpha)
{
    // Both sprites are stretched over the same rectangle, so the button keeps its place and size
    // while pressed.
    const TextureEntry* t = sprite(ctx, touched(g, r) ? pressed : normal);
    drawSpriteQuadDefault(ctx, t, r.x, r.y, r.w, r.h, 1, 1, 1, alpha, 6.8f);
}

// The player's name on the leaderboard service (the player_name setting).
const std::string& localPlayerAlias()
{
    // The static is filled on the first call, so a later change of the setting does not reach the
    // leaderboard while the program runs.
    static const std::string alias = sys::setting("player_name", "");
    return alias;
}

// Rank 3 and "Ann" give "3. Ann".
std::string ranked(int32_t rank, const std::string& name)
{
    return std::to_string(rank) + ". " + name;
}

// Sets the text size for a line of the leaderboard: the asked size, smaller
// where the line would run past the panel's text column.
void fitLine(RenderContext& rc, const char* text, float size, float room)
{
    // The asked size has to be set before the text is measured, because the width depends on the
    // size in force. The second call then sets the size that fits.
    rc.setTextScale(size);
    rc.setTextScale(sizeToFitWidth(size, rc.literalTextWidth(text), room));
}

// The player's own row is green, the others white. Colour and text size stay changed on return;
// drawLeaderboards puts them back after its last row.
void drawRow(RenderContext& rc, const LeaderboardRow& row, float x, float y, float a, float room)
{
    const float f = 150.0f / 255.0f;
    if (row.own)
        rc.setTextColor(f, 1, f, a);
    else
        rc.setTextColor(1, 1, 1, a);
    fitLine(rc, row.text.c_str(), 0.9f * overlayMetrics().lineHeight, room);
    rc.drawLiteralText(row.text.c_str(), x, y);
}

void drawLeaderboards(GameData& g, EngineContext& ctx, RenderContext& rc, float W, float H, float LH, float a)
{
    // The panel is 0.4 H wide and starts 0.45 H from the right edge, which leaves 0.05 H free
    // beside it. With W 1024 and H 768, x0 is 678.4 and room is 276.48.
    const float x0 = W - 0.45f * H;
    const float y0 = 0.74f * H;
    const float x1 = x0 + 0.02f * H;
    const float room = 0.4f * H - 2.0f * 0.02f * H; // the panel less its margin on either side
    // The background shows as soon as either list has a row; with both empty, as after a change of
    // checkpoint mode, none of the panel is drawn.
    if (g.topTenGlobalCount > 0 || g.topTenFriendsCount > 0)
        drawSpriteQuadDefault(ctx, sprite(ctx, sprites::slot("Leaderboards-Background.tga")), x0,
                              y0 + 0.14f * H, 0.4f * H, 0.65f * H, 1, 1, 1, a, 5.0f);
    if (g.topTenGlobalCount > 0)
    {
        rc.setTextColor(1, 1, 1, a);
        const char* titles[3] = {"SOME CHECKPOINTS", "EXTRA CHECKPOINTS", "NO CHECKPOINTS"};
        // The mode indexes titles, so one outside 0 to 2 gets no title line.
        if (g.player_checkpoints >= 0 && g.player_checkpoints <= 2)
        {
            fitLine(rc, titles[g.player_checkpoints], LH, room);
            rc.drawLiteralText(titles[g.player_checkpoints], x1, y0 + 0.13f * H);
        }
        fitLine(rc, "WORLD:", 1.2f * LH, room);
        rc.drawText("WORLD:", x1, y0 + 0.07f * H);
    }
    // The rows are worked out again at each draw, so a list that has just been emptied or filled
    // shows at once. Their counts are already limited to what fits the panel.
    const LeaderboardRows rows = leaderboardRows(g, localPlayerAlias());
    for (int32_t i = 0; i < rows.worldCount; ++i)
        drawRow(rc, rows.world[i], x1, y0 - 0.05f * H * float(i), a, room);
    if (g.topTenFriendsCount > 0)
    {
        rc.setTextColor(1, 1, 1, a);
        fitLine(rc, "FRIENDS:", 1.15f * LH, room);
        rc.drawText("FRIENDS:", x1, 0.55f * H);
    }
    for (int32_t i = 0; i < rows.friendsCount; ++i)
        drawRow(rc, rows.friends[i], x1, 0.48f * H - 0.05f * H * float(i), a, room);
    // The drawing that follows in drawMenu expects the plain line size and opaque white.
    rc.setTextScale(LH);
    rc.setTextColor(1, 1, 1, 1);
}

// The state of one swinging icon, kept from one draw to the next. The angle is in radians and the
// step is added once per draw, so the speed follows the frame rate.
struct Wobble
{
    float angle = 0.0f;
    float step = 0.0f;
    bool started = false;
};

// A model of the icon set swinging about its upright axis.
void drawIcon(GameData& g, EngineContext& ctx, RenderContext& rc, const RenderModel* model, Wobble& w,
              float stepSize, float x, float y, float z, float scale, float a)
{
    // The step can't be a default value because each icon passes its own stepSize; the first call
    // sets it.
    if (!w.started)
    {
        w.step = -stepSize;
        w.started = true;
    }
    // The step turns round once the angle has passed half a radian, so the swing overshoots by
    // less than one step. With a step of 0.03 the angle runs to -0.51, the first multiple past the
    // limit, and then back.
    if (w.angle > 0.5f)
        w.step = -stepSize;
    else if (w.angle < -0.5f)
        w.step = stepSize;
    // The angle moves before the check for a missing model, so an icon whose model arrives late
    // joins in mid-swing.
    w.angle += w.step;
    if (!model)
        return;
    rc.setEffect(7); // AlphaTestAndBlendColorizeWriteDepth
    const float axis[3] = {0.0f, 1.0f, 0.0f};
    // The angle is converted to degrees for rotationMatrix: 0.5 radians is about 28.6 degrees.
    const xt::Matrix4 turn = xt::rotationMatrix(axis, w.angle * 180.0f / kPi);
    xt::Matrix4 m = turn;
    // Only the upper 3 by 3 part is scaled. The position goes into elements 12 to 14 afterwards,
    // so it is not multiplied by the scale.
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 3; ++r)
            m[c * 4 + r] = turn[c * 4 + r] * scale;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    // Nodes are drawn from the last to the first. Those with "lee_" anywhere in their name and
    // those without geometry are left out.
    for (int32_t i = model->nodeCount(); i-- > 0;)
    {
        if (std::strstr(model->nodeNames[i].c_str(), "lee_") || !model->geometries[i])
            continue;
        const char* texture = model->textureNames[i].c_str();
        // A node without a texture name, or drawn while there are no resources, is passed on with
        // a null texture instead of being skipped.
        TextureEntry* entry = ctx.resources && texture[0] ? ctx.resources->findTexture(texture) : nullptr;
        rc.drawGeometryAlpha(model->geometries[i], entry, m.m, a);
    }
    // The effect is set back here because more flat drawing can follow. The early return for a
    // missing model comes before the effect is changed, so it needs no such step.
    rc.setEffect(8); // DepthlessAlphaBlendColorize
    (void)g;
}

// Draws the main menu at opacity a. The buttons take their rectangles from the same TitleLayout
// that the touch handlers read, so a change to the layout moves picture and touch area together.
void drawMenu(GameData& g, EngineContext& ctx, RenderContext& rc, const TitleLayout& l, float a)
{
    const float W = l.W;
    const float H = l.H;
    const float S = l.S;
    const float LH = overlayMetrics().lineHeight;
    rc.setTextScale(LH);

    // The index is the checkpoint mode: 0 some, 1 extra, 2 none. The numbers in the file names
    // follow another order, so don't sort the list by them.
    const int32_t selectorSlots[3] = {sprites::slot("Menu-Item-Checkpoints-02-Some.tga"),
                                      sprites::slot("Menu-Item-Checkpoints-01-Extra.tga"),
                                      sprites::slot("Menu-Item-Checkpoints-03-None.tga")};
    if (g.player_checkpoints >= 0 && g.player_checkpoints <= 2)
    {
        const TextureEntry* t = sprite(ctx, selectorSlots[g.player_checkpoints]);
        // The sprite is drawn at 1.2 times its scaled size, and half of that width is taken off
        // the middle to centre it.
        const float w = spriteW(t) * S * 1.2f;
        drawSpriteQuadDefault(ctx, t, W / 2.0f - w / 2.0f, 0.33f * H, w, spriteH(t) * S * 1.2f, 1, 1, 1, a,
                              6.8f);
    }

    if (g.gc_available)
    {
        drawLeaderboards(g, ctx, rc, W, H, LH, a);
        drawSpriteButton(g, ctx, l.achievements, sprites::slot("Menu-Item-Achievements.png"),
                         sprites::slot("Menu-Item-Achievements-Pressed.png"), a);
        drawSpriteButton(g, ctx, l.leaderboards, sprites::slot("Menu-Item-Leaderboards.png"),
                         sprites::slot("Menu-Item-Leaderboards-Pressed.png"), a);
    }
    drawSpriteButton(g, ctx, l.settings, sprites::slot("Menu-Item-Options.tga"),
                     sprites::slot("Menu-Item-Options-Pressed.tga"), a);
    drawSpriteButton(g, ctx, l.moreGames, sprites::slot("Menu-Item-MoreGames.png"),
                     sprites::slot("Menu-Item-MoreGames-Pressed.png"), a);
    if (g.new_featured_level_ready)
    {
        // The badge starts 0.6 of its width left of the button's right edge, so 0.4 of it hangs
        // over. The number in it is a fixed 1, since new_featured_level_ready is a flag and not a
        // count.
        const TextureEntry* badge = sprite(ctx, sprites::slot("Menu-Item-NotificationBubble.tga"));
        const float bw = spriteW(badge) * S;
        const float bh = spriteH(badge) * S;
        const float right = l.moreGames.x + l.moreGames.w;
        drawSpriteQuadDefault(ctx, badge, right - 0.6f * bw, 0.99f * H + bh / 6.0f, bw, bh, 1, 1, 1, a, 8.0f);
        rc.setTextScale(0.8f * LH);
        rc.setTextColor(1, 1, 1, 1);
        rc.drawTextShadowed("%d", right - 0.18f * bw - rc.textWidth("%d", 1) / 2.0f, 0.99f * H + bh / 9.0f,
                            1);
    }

    // The menu scene's atlas holds the invitation; without the scene there is none.
    if (const TextureEntry* banner =
            ctx.resources ? ctx.resources->findTexture("Menu-ChooseRider.png") : nullptr;
        banner && banner->texture)
        drawSpriteQuadDefault(ctx, banner, l.riderBanner.x, l.riderBanner.y, l.riderBanner.w, l.riderBanner.h,
                              1, 1, 1, a, 6.8f);

    drawDifficultyTabs(g, ctx, 0, g.level_difficulty_buttons_offset, a);

    rc.setFont(1);
    rc.setTextColor(1, 1, 1, a);
    const float cx = 0.15f * H;
    int32_t achieved = 0;
    // The loop stops at the array's capacity even if achievements_count is larger. An entry counts
    // as achieved from 100 percent on.
    for (int32_t i = 0; i < g.achievements_count && i < kAchievementCapacity; ++i)
        achieved += g.achievements[i].percent >= 100.0f ? 1 : 0;
    const struct
    {
        const char* title;
        int32_t have, of;
        float y;
    } counters[3] = {
        {"STARS", g.stars_unlocked, g.stars_total, 0.70f * H},
        {"ACHIEVEMENTS", achieved, g.achievements_count, 0.50f * H},
        {"GOLDEN KOSTREL", g.getUnlockedGoldenKostrelCount(), 7, 0.30f * H},
    };
    for (const auto& c : counters)
    {
        // Kept within the column, which the outline font would overrun.
        rc.setTextScale(0.8f * LH);
        // A title wider than 0.27 H is scaled down in proportion. If it measures 0.36 H at 0.8 LH,
        // the new size is 0.8 * 0.27 / 0.36 = 0.6 LH. The width is measured again below, because
        // centring needs the final one.
        const float width = rc.literalTextWidth(c.title);
        if (width > 0.27f * H)
            rc.setTextScale(0.8f * LH * 0.27f * H / width);
        rc.drawLiteralText(c.title, cx - rc.literalTextWidth(c.title) / 2.0f, c.y);
        rc.setTextScale(0.9f * LH);
        // The same two numbers go into the measuring and the drawing; the text is centred by its
        // filled-in width, so 5/90 and 45/90 both sit in the middle.
        rc.drawText("%d/%d", cx - rc.textWidth("%d/%d", c.have, c.of) / 2.0f, c.y - 0.04f * H, c.have, c.of);
    }
    rc.setTextScale(LH);
    rc.setFont(0);

    // These live as long as the program, so the icons go on from their last angle when the menu
    // comes back after another screen.
    static Wobble star, coin, mascot;
    const bool tablet = g.iPad;
    // Tablets use smaller steps for all three icons, and a depth of 10 instead of 30 for the star
    // and the coin; the mascot stays at 30.
    drawIcon(g, ctx, rc, ctx.iconModels[2], star, tablet ? 0.015f : 0.03f, cx, 0.75f * H,
             tablet ? 10.0f : 30.0f, S * 0.5f, a);
    drawIcon(g, ctx, rc, ctx.iconModels[0], coin, tablet ? 0.012f : 0.024f, cx, 0.55f * H,
             tablet ? 10.0f : 30.0f, S * 0.8f, a);
    drawIcon(g, ctx, rc, ctx.iconModels[1], mascot, tablet ? 0.016f : 0.02f, cx, 0.35f * H, 30.0f, S * 0.7f,
             a);
}

// The order is that of player_character. A value outside 0 to 5 gives an empty name, so callers
// can draw the result without a check.
const char* riderName(int32_t character)
{
    constexpr const char* kNames[6] = {"RIZUR AVA", "ZANDREL", "RARUVUR", "RAVED", "VUVEDAVI", "ZU ZUVU"};
    return character >= 0 && character < 6 ? kNames[character] : "";
}

// Draws the rider chooser at opacity a. Two values drive it: character_menu_offset places the
// carousel, and player_character picks the description and the name. Neither is changed here.
void drawChooser(GameData& g, EngineContext& ctx, RenderContext& rc, const TitleLayout& l, float a)
{
    const float W = l.W;
    const float H = l.H;
    const float S = l.S;
    const float LH = overlayMetrics().lineHeight;
    const float sp = l.spacing;
    const float cx = l.centre;
    // Doubles the sizes taken from the frame and the rider pictures while lowRes is set. A new
    // size based on those sprites needs the same factor, or it won't line up in that mode.
    const float f = ctx.lowRes ? 2.0f : 1.0f;
    const TextureEntry* frame = sprite(ctx, sprites::slot("Store-Selector-Frame.tga"));
    const float Fw = spriteW(frame);
    const float Fh = spriteH(frame);

    drawSpriteButton(g, ctx, l.back, sprites::slot("Menu-Item-Back.tga"),
                     sprites::slot("Menu-Item-Back-Pressed.tga"), a);

    rc.setTextScale(1.35f * LH);
    rc.setTextColor(1, 1, 1, 1);
    const float tw = rc.textWidth("CHOOSE CHARACTER");
    rc.drawTextShadowed("CHOOSE CHARACTER", cx - tw / 2.0f, 0.98f * H);
    if (const TextureEntry* title = sprite(ctx, sprites::slot("Store-Selector-Title.tga")))
        drawPanel9(ctx, cx - 0.55f * tw, 0.985f * H, title, g.iRetina, 1.1f * tw, 0.1f * H,
                   spriteW(title) * 0.3f, 6.9f, 1, 1, 1, a);

    // The plates are sized from the frame sprite rather than their own: the blue one is 0.01 H
    // narrower than the drawn frame and the brown one 0.01 H wider.
    const float blueW = 1.2f * f * S * Fw - 0.01f * H;
    drawSpriteQuadDefault(ctx, sprite(ctx, sprites::slot("Store-Selector-BackgroundBlue.tga")),
                          cx - blueW / 2.0f, 0.81f * H, blueW, 1.2f * f * S * Fh - 0.07f * H, 1, 1, 1, a,
                          6.1f);
    if (const TextureEntry* brown = sprite(ctx, sprites::slot("Store-Selector-BackgroundBrown.tga")))
    {
        const float w = 1.2f * f * S * Fw + 0.01f * H;
        drawPanel9(ctx, cx - w / 2.0f, 0.88f * H, brown, g.iRetina, w, 1.2f * f * S * Fh - 0.01f * H,
                   spriteW(brown) * 0.3f, 6.0f, 1, 1, 1, a);
    }

    // The carousel, cut to the plate's width.
    rc.flush();
    // The flush just before sends out what was queued so far, so the scissor cuts the carousel and
    // not the title or the plates.
    glEnable(GL_SCISSOR_TEST);
    const MenuRect& clip = l.carouselClip;
    // OpenGL counts from the bottom left and wants the lower edge, while the rectangle's y is its
    // upper edge, hence y less the height.
    glScissor(GLint(clip.x), GLint(clip.y - clip.h), GLsizei(clip.w), GLsizei(clip.h));
    const float o = g.character_menu_offset;
    // Brings the offset into the range from 0 up to six spacings, one full turn. With sp 100 an
    // offset of 650 becomes 50, and -150 becomes 450, because floor rounds towards minus infinity.
    // The spacing must not be zero.
    const float base = cx + (o - 6.0f * sp * std::floor(o / (6.0f * sp)));
    // The slot is the picture's place in spacings from the base. At offset 0 slot 0 stands in the
    // centre and slot -1 to its left.
    const struct
    {
        int32_t slot;
        int32_t sprite;
    } pictures[6] = {
        {-1, sprites::slot("Store-Selector-Character-ZuZuvu.tga")},
        {0, sprites::slot("Store-Selector-Character-YoungOrvald.tga")},
        {1, sprites::slot("Store-Selector-Character-Raruvur.tga")},
        {2, sprites::slot("Store-Selector-Character-Raved.tga")},
        {3, sprites::slot("Store-Selector-Character-Vuvedavi.tga")},
        {4, sprites::slot("Store-Selector-Character-Zandrel.tga")},
    };
    for (const auto& p : pictures)
    {
        const TextureEntry* t = sprite(ctx, p.sprite);
        const float w = f * spriteW(t) * S * 0.55f * 1.35f;
        const float h = f * spriteH(t) * S * 0.55f * 1.35f;
        // Each picture is drawn at two places one full turn apart, so the ring has no gap. With sp
        // 100 and a wrapped offset of 450, slot 2 would stand at +650, but its copy at -4 stands
        // at +50, next to the centre.
        for (int32_t k : {p.slot, p.slot - 6})
            drawSpriteQuadDefault(ctx, t, base + float(k) * sp - w / 2.0f, 0.75f * H, w, h, 1, 1, 1, a, 6.2f);
    }
    // The pictures have to be sent out while the scissor is still on; otherwise they would be
    // drawn uncut later.
    rc.flush();
    glDisable(GL_SCISSOR_TEST);

    if (const TextureEntry* d = sprite(ctx, sprites::slot("Store-Selector-Description.tga")))
        drawPanel9(ctx, l.description.x, l.description.y, d, g.iRetina, l.description.w, l.description.h,
                   spriteW(d) * 0.3f, 6.8f, 1, 1, 1, a);
    rc.setFont(1);
    rc.setTextScale(0.9f * LH);
    const int32_t c = g.player_character;
    // The lines keep inside the panel, as far from its right edge as they
    // start from its left: the widest sets a smaller size.
    float widest = 0.0f;
    // The descriptions lie in one array, a block of lines per rider, so the index is the rider
    // times the block length plus the line. Testing c in the loop condition keeps a bad rider from
    // reading outside it.
    for (int32_t i = 0; i < kCharacterDescriptionLines && c >= 0 && c < 6; ++i)
        widest = std::max(
            widest, rc.literalTextWidth(characterDescriptions[c * kCharacterDescriptionLines + i].c_str()));
    const float room = 2.0f * sp; // from cx - sp to cx + sp
    // Lines that are 1.25 times too wide bring the size from 0.9 LH to 0.72 LH. With no text
    // widest stays 0, so there is no division by it.
    if (widest > room)
        rc.setTextScale(0.9f * LH * room / widest);
    for (int32_t i = 0; i < kCharacterDescriptionLines && c >= 0 && c < 6; ++i)
    {
        float y = 0.31f * H - 0.05f * H * float(i);
        // The first three lines are greyish. The rest are lighter and moved down by 0.01 H, which
        // leaves a small gap between the two groups.
        if (i < 3)
            rc.setTextColor(0.66f, 0.6f, 0.6f, a);
        else
        {
            rc.setTextColor(0.9f, 0.89f, 0.83f, a);
            y -= 0.01f * H;
        }
        rc.drawLiteralText(characterDescriptions[c * kCharacterDescriptionLines + i].c_str(), cx - sp, y);
    }
    rc.setFont(0);

    const float fw = f * S * 1.2f * Fw;
    drawSpriteQuadDefault(ctx, frame, cx - fw / 2.0f, 0.83f * H, fw, f * S * 1.2f * Fh, 1, 1, 1, a, 6.85f);

    const char* name = riderName(c);
    rc.setTextScale(1.2f * LH);
    // The name may take 0.25 H at most. After shrinking it is measured again, because the centring
    // below uses nw.
    float nw = rc.literalTextWidth(name);
    if (nw > 0.25f * H)
    {
        rc.setTextScale(1.2f * LH * 0.25f * H / nw);
        nw = rc.literalTextWidth(name);
    }
    rc.setTextColor(0.08f, 0.08f, 0.08f, a);
    // Half of the size really in force is added, so a name that was shrunk stays at the same
    // middle height on its plate.
    rc.drawLiteralText(name, cx - 0.01f * H - nw / 2.0f,
                       0.88f * H - 1.2f * f * S * Fh - 0.005f * H + rc.textScale() / 2.0f);

    // The text size is set for the button's label. The opacity is passed as 0 to 255 here, unlike
    // the 0 to 1 used for the sprites.
    rc.setTextScale(S * LH * 0.5f);
    drawButton(ctx, "SELECT", l.select.x, l.select.y, 0, 0, 1, touched(g, l.select), l.select.w, l.select.h,
               S, 0, a * 255.0f, 7.0f);
    (void)W;
}

} // namespace

// Has to run before the overlay's first draw of the frame; drawMainMenu and the panels in
// MenuPanels.cpp both call it ahead of their own drawing.
void clearSceneDepth(RenderContext& rc)
{
    // The overlay tests depth: without this the menu scene's floor, close to
    // the camera at the bottom of the screen, hides the tabs.
    bringNextDrawsToFront(rc);
}

// chooserOn is the screen being changed to, and timer counts down to 0. The old screen fades out
// in the first half and the new one fades in during the second. With a duration of 20, timer 20
// gives the old screen at 1, 15 the old at 0.5, 10 the new at 0, and 5 the new at 0.5. The opacity
// stays within 0 to 1 while timer is not above duration.
MenuCrossfade menuCrossfade(bool chooserOn, float timer, float duration)
{
    const float half = duration / 2.0f;
    // A change without a length is over at once.
    if (timer <= 0.0f || !(half > 0.0f))
        return {chooserOn, 1.0f};
    if (timer <= half)
        return {chooserOn, 1.0f - timer / half};
    return {!chooserOn, timer / half - 1.0f};
}

// Turns the stored lists into the lines to draw: at most three for the world and five for friends.
// Only the entries below the two counts are filled in.
LeaderboardRows leaderboardRows(const GameData& g, const std::string& alias)
{
    LeaderboardRows rows;
    auto row = [](const std::string& text, bool own) {
        return LeaderboardRow{leaderboardRowText(text), own};
    };
    // The clamp also turns a negative count into 0, so the loops below can trust it.
    rows.worldCount = std::clamp(g.topTenGlobalCount, 0, 3);
    for (int32_t i = 0; i < rows.worldCount; ++i)
    {
        // The row with the player's own rank shows the alias from the settings instead of the name
        // in the list.
        const int32_t rank = g.topTenGlobalRank[i];
        if (rank == g.topTenLocalRank)
            rows.world[i] = row(ranked(rank, alias), true);
        else if (rank == kNoRank)
            rows.world[i] = row(g.topTenGlobal[i], false); // a line without a rank, such as the player count
        else
            rows.world[i] = row(ranked(rank, g.topTenGlobal[i]), false);
    }
    rows.friendsCount = std::clamp(g.topTenFriendsCount, 0, 5);
    for (int32_t i = 0; i < rows.friendsCount; ++i)
    {
        // With five rows whose last rank is 7 and the player at 9, the fifth row becomes "9." and
        // his alias. If his rank is 7, the row keeps the name from the list and is only marked as
        // his own.
        const int32_t rank = g.topTenFriendsRank[i];
        // The last row shown gives way to the player when he ranks below it.
        if (i == rows.friendsCount - 1 && g.topTenLocalFriendsRank > rank)
            rows.friends[i] = row(ranked(g.topTenLocalFriendsRank, alias), true);
        else
            rows.friends[i] = row(ranked(rank, g.topTenFriends[i]), rank == g.topTenLocalFriendsRank);
    }
    return rows;
}

// Up to 20 bytes stay as they are; longer text becomes its first 18 and two dots, again 20. In
// leaderboardRows the rank is part of the text and uses up some of that length.
std::string leaderboardRowText(const std::string& text)
{
    if (text.size() < 21)
        return text;
    return text.substr(0, 18) + "..";
}

// Draws either the menu or the chooser, never both in one call; menuCrossfade picks which one and
// how opaque it is.
void drawMainMenu(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    rc.setTextScale(overlayMetrics().lineHeight);
    rc.setTextColor(1, 1, 1, 1);
    const MenuCrossfade fade =
        menuCrossfade(g.character_menu_on, g.le_cam_change_timer, g.le_cam_change_duration);
    // In the middle of a change the opacity is 0, and the frame leaves before touching depth or
    // layout.
    if (fade.alpha <= 0.0f)
        return;
    clearSceneDepth(rc);
    const TitleLayout l = titleLayout(g, ctx);
    if (fade.chooser)
        drawChooser(g, ctx, rc, l, fade.alpha);
    else
        drawMenu(g, ctx, rc, l, fade.alpha);
}
