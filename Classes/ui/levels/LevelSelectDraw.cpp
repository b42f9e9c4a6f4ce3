// The level select's drawing: the row of cards that reach into the screen,
// each a tilted photograph with its number, title, mode icons, stars and
// tag, then the back button, the star stock with the star flying from it
// while a card is unlocked, and the tabs.
#include <algorithm>
#include <cmath>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/DifficultyTabs.h"
#include "ui/Overlay.h"
#include "ui/OverlayModel.h"
#include "ui/levels/CardRow.h"
#include "ui/levels/LevelCards.h"
#include "ui/levels/LevelSelect.h"
#include "world/draw/DrawMath.h"
#include "xt/gles2/Texture.h"

namespace
{

// The star models among the engine's icon models.
constexpr int32_t kStarModel = 2;
constexpr int32_t kEmptyStarModel = 4;

using draw::Mat4;

// Slots are not range-checked here, so a "no sprite" value such as -1 must be caught by the
// caller. The entry can be null, and code that reads its width or height tests it first.
const TextureEntry* sprite(const EngineContext& ctx, int32_t slot)
{
    return ctx.uiSprites[slot];
}

struct Point
{
    float x;
    float y;
};

// Turns a point counterclockwise about the origin with y up, the angle in radians: a quarter turn
// takes (1, 0) to (0, 1). Text and star places are laid out on an upright card and passed through
// this to follow its tilt.
Point turned(float angle, float x, float y)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Point{x * c - y * s, x * s + y * c};
}

// What every card of this frame shares.
struct RowFrame
{
    // The references point at objects owned elsewhere, so a RowFrame must not outlive the
    // drawLevelSelect call that builds it.
    GameData& g;
    EngineContext& ctx;
    RenderContext& rc;
    const OverlayMetrics& m;
    LevelRow row;
    // Its pitch serves both as the step between cards and as the width of a card.
    CardRow cards;
    float cardCentreY;
    bool backPressed;
    int32_t clock; // the interface clock's frame
};

// The depth of a model over the cards: a high-density tablet keeps its
// stars nearer.
float starDepth(const GameData& g)
{
    return g.iPad && g.iRetina ? 40.0f : 30.0f;
}

// Scales the model uniformly about its own origin.
Mat4 scaled(Mat4 m, float size)
{
    // Only the first twelve elements, the three axis columns, are scaled. The translation sits in
    // the last four, so a star grows in place instead of sliding away from the screen's corner.
    for (int32_t k = 0; k < 12; ++k)
        m.m[k] *= size;
    return m;
}

void drawStarModel(EngineContext& ctx, int32_t model, const Mat4& placement, float alpha)
{
    // Models need the depth-writing effect, while the flat sprites and texts use the depthless
    // one. The last call sets that one by name rather than restoring what was current, so callers
    // must expect it afterwards.
    ctx.renderContext->setEffect(EffectAlphaTestAndBlendColorizeWriteDepth);
    drawOverlayModel(ctx, ctx.iconModels[model], placement.m, alpha);
    ctx.renderContext->setEffect(EffectDepthlessAlphaBlendColorize);
}

// A sprite centred on the card frame's origin.
void cardQuad(const RowFrame& r, const CardFrame& f, const TextureEntry* t, float w, float h, float z)
{
    // The quad is given by its left and top edges, and y runs up, hence minus half the width and
    // plus half the height. The card's matrix then tilts and places it.
    drawSpriteQuad(r.ctx, t, f.matrix.m, -w / 2.0f, h / 2.0f, w, h, 1, 1, 1, 1, z);
}

void drawIcons(const RowFrame& r, const CardFrame& f, const LevelCard& c, float s, float q)
{
    // The empty icon gives the size for the whole row, finished icons included, so without it no
    // icon is drawn at all.
    const TextureEntry* empty = sprite(r.ctx, sprites::slot("Menu-Item-Icon-Empty.tga"));
    if (!empty)
        return;
    constexpr int32_t kDone[4] = {
        sprites::slot("Menu-Item-Icon-Checkpoints-01-Extra.tga"),
        sprites::slot("Menu-Item-Icon-Checkpoints-02-Some.tga"),
        sprites::slot("Menu-Item-Icon-Checkpoints-03-None.tga"),
        sprites::slot("Menu-Item-Icon-Golden-Kostrel.tga"),
    };
    const float S = r.m.uiScale;
    const float iw = S * float(empty->width);
    const float ih = S * float(empty->height);
    const int32_t count = c.golden ? 4 : 3;
    for (int32_t i = 0; i < count; ++i)
    {
        const TextureEntry* icon = c.finished[i] ? sprite(r.ctx, kDone[i]) : empty;
        // Icons step by 0.9 of their width, so they overlap slightly. With three, the left edges
        // fall at -1.35, -0.45 and 0.45 widths, which keeps the row about centred. The factor q
        // scales both place and width, so the icons narrow together with a card that is turning
        // over.
        drawSpriteQuad(r.ctx, icon, f.matrix.m, s * q * iw * (0.9f * float(i) - 0.45f * float(count)),
                       -0.22f * s * r.m.polaroidScale, s * q * iw, s * ih, 1, 1, 1, 1, f.z0 + 0.0088f);
    }
}

// A card carries at most one tag. Not yet played wins over the others, then featured, then contest
// winner; the last two are given only to built-in cards that show no progress.
void drawTag(const RowFrame& r, const CardFrame& f, const LevelCard& c, float s, float q)
{
    int32_t slot = -1;
    if (!c.played)
        slot = sprites::slot("Card-Tag-NewLevel.png");
    else if (c.kind == CardKind::Builtin && !c.showProgress && c.featured)
        slot = sprites::slot("Card-Tag-FeaturedUserLevel.tga");
    else if (c.kind == CardKind::Builtin && !c.showProgress && c.contest)
        slot = sprites::slot("Card-Tag-ContestWinner.tga");
    const TextureEntry* tag = slot >= 0 ? sprite(r.ctx, slot) : nullptr;
    if (!tag)
        return;
    const float S = r.m.uiScale;
    drawSpriteQuad(r.ctx, tag, f.matrix.m, 0.02f * s * q * r.cards.pitch, 0.505f * s * r.m.polaroidScale,
                   s * q * float(tag->width) * S, s * float(tag->height) * S, 1, 1, 1, 1, f.z0 + 0.0088f);
}

// Texts are laid out at the origin and flushed turned with the card, their
// origin moved to the card's anchor plus the turned local place.
void flushCardText(const RowFrame& r, const CardFrame& f, Point anchor, float lx, float ly)
{
    // The local place is turned by the same angle as the text itself; turning only one of them
    // would make the text drift off a tilted card. The depth lies just above the icons and tag at
    // 0.0088.
    const Point p = turned(f.angle, lx, ly);
    const Mat4 placed =
        draw::placed(anchor.x + p.x, anchor.y + p.y, f.z0 + 0.009f, float(draw::degrees(f.angle)));
    r.rc.flushText(placed.m);
}

void drawTexts(const RowFrame& r, const CardFrame& f, const LevelCard& c, int32_t i, float s, float alpha)
{
    RenderContext& rc = r.rc;
    const float pw = r.cards.pitch;
    const float PS = r.m.polaroidScale;
    const float LH = r.m.lineHeight;
    // The card's centre across the screen: with an offset of -200 and a pitch of 400, card 1 is
    // centred at -200 + 400 + 200 = 400.
    const Point anchor{r.cards.offset + float(i) * pw + 0.5f * pw, f.cy};

    // The title is the level's own text, never a format; a long one is
    // shrunk to fit the card.
    const float fit = s * pw * 0.9f;
    rc.setTextScale(s * LH * 0.9f);
    float width = rc.literalTextWidth(c.title.c_str());
    if (width > fit)
    {
        // Text width grows with the scale, so a title 300 wide with room for 270 gets 0.9 of its
        // scale. The width is then set to the fitted value because the centring below relies on
        // it.
        rc.setTextScale(rc.textScale() * fit / width);
        width = fit;
    }
    rc.setTextColor(0, 0, 0, alpha);
    rc.drawLiteralText(c.title.c_str(), 0, 0);
    flushCardText(r, f, anchor, -width / 2.0f + 0.05f * s * pw, -0.38f * s * PS);

    rc.setTextScale(s * LH * 1.2f);
    // The number shown is the card's place in the row from 1, not the level's own number, which
    // can differ.
    rc.drawText("%d", 0, 0, i + 1);
    flushCardText(r, f, anchor, -0.38f * s * pw, 0.48f * s * PS);

    if (c.showProgress)
    {
        rc.setTextScale(s * LH * 0.9f);
        rc.setTextColor(1.0f, 0.945f, 0.573f, alpha);
        // Measured with the same format and value as the drawing call, so the two must be changed
        // together or the line goes off centre.
        width = rc.textWidth("%d%% UNLOCKED", c.progress);
        rc.drawTextShadowed("%d%% UNLOCKED", 0, 0, c.progress);
        flushCardText(r, f, anchor, -width / 2.0f + 0.05f * s * pw, -0.05f * s * PS);
    }
}

void drawCardStars(const RowFrame& r, const CardFrame& f, int32_t i, int32_t earned, float s, float alpha)
{
    const float pw = r.cards.pitch;
    const float PS = r.m.polaroidScale;
    const Point anchor{r.cards.offset + float(i) * pw + 0.5f * pw, f.cy};
    const float degrees = float(draw::degrees(f.angle));
    const float size = r.m.uiScale * 0.38f * s;
    for (int32_t place = 2; place >= 0; --place)
    {
        // Places 0, 1 and 2 land at about -0.17, 0.06 and 0.29 of the card's width from its
        // centre. They are filled from the left: with two stars earned, places 0 and 1 get the
        // full model and place 2 the empty one.
        const Point p = turned(f.angle, 0.23f * s * pw * (float(place) - 0.73f), -0.097f * s * PS);
        Mat4 m = draw::placed(anchor.x + p.x, anchor.y + p.y, starDepth(r.g), degrees);
        // Fans the stars out by -20, 0 and 20 degrees for places 0, 1 and 2. These turns are
        // multiplied in after the placement, so they act in the star's own frame on top of the
        // card's tilt.
        m = draw::multiply(m, draw::rotation(1, 20.0f * float(place + 1) - 40.0f));
        m = draw::multiply(m, draw::rotation(0, -20.0f));
        drawStarModel(r.ctx, place + 1 <= earned ? kStarModel : kEmptyStarModel, scaled(m, size), alpha);
    }
}

void drawCard(const RowFrame& r, int32_t i)
{
    GameData& g = r.g;
    const OverlayMetrics& m = r.m;
    const float pw = r.cards.pitch;
    const float PS = m.polaroidScale;
    LevelCard c = levelCard(g, r.row, i);
    const bool last = c.kind == CardKind::More;
    // The unlock slot counts from 1 and the card index from 0.
    const bool unlocking = g.animate_level_unlock && g.level_unlock_slot_id == i + 1;
    const UnlockLook look = unlocking ? unlockLook(g.level_unlock_timer) : UnlockLook{};
    if (unlocking && look.lockedFace && c.kind == CardKind::Builtin)
    {
        // The level is already unlocked in the game data when the animation begins, so levelCard
        // reports it open. The locked look is put back by hand until the card has narrowed to
        // nothing.
        c.locked = true;
        c.face = builtinCardFace(r.row.tab, i, c.number, true);
    }

    const CardFrame f = cardFrame(r.cards, r.ctx, i, r.cardCentreY, r.clock);
    // The card under the finger lifts towards the player.
    const bool under = !r.backPressed && isTouchInButton(g.flip_screen, m.touchX, m.touchY, f.cx - pw / 2.0f,
                                                         f.cy + PS / 2.0f, pw, PS);
    const float s = under ? 1.133f : 1.03f;
    const float q = look.width;
    // The shadow is about 5% larger than the photograph in both directions, so a rim of it shows
    // around the edge.
    const float shadow = s * 347.0f / 330.0f;
    cardQuad(r, f, sprite(r.ctx, sprites::slot("Card-Shadow.png")), shadow * pw * q, shadow * PS,
             f.z0 + 0.005f);
    cardQuad(r, f, sprite(r.ctx, c.face), s * pw * q, s * PS, f.z0 + 0.0075f);
    if (!last && !c.locked)
        drawIcons(r, f, c, s, q);
    if (!last)
        drawTag(r, f, c, s, q);
    // The card's sprites go out before its texts and star models, which use matrices of their own.
    // It stands ahead of the return below so that plain locked cards are flushed too.
    r.rc.flush();

    // A locked card stays bare unless it shows progress; then it gets its title, number and
    // percentage but still no stars.
    if (last || (c.locked && !c.showProgress))
        return;
    drawTexts(r, f, c, i, s, look.textAlpha);
    if (c.kind == CardKind::Builtin && !c.locked)
        drawCardStars(r, f, i, c.stars, s, look.textAlpha);
}

// The stock of banked stars at the top right, its star swinging.
Point drawStarStock(const RowFrame& r)
{
    const OverlayMetrics& m = r.m;
    const float pw = r.cards.pitch;
    // The star's centre, also returned as the starting point of the flying star. On a screen 1000
    // wide with cards 400 wide, x is 960 - 50 = 910.
    const Point at{0.96f * m.width - 0.125f * pw, 0.98f * m.height - 0.125f * pw};
    Mat4 star = draw::translation(at.x, at.y, 30.0f);
    // Swings 20 degrees to either side, one full swing taking about 63 frames of the interface
    // clock.
    star = draw::multiply(star, draw::rotation(1, 20.0f * std::sin(float(r.clock) / 10.0f)));
    star = draw::multiply(star, draw::rotation(0, -20.0f));
    drawStarModel(r.ctx, kStarModel, scaled(star, m.uiScale * 0.4f), 1.0f);

    r.rc.setTextScale(1.25f * m.lineHeight);
    r.rc.setTextColor(1, 1, 1, 1);
    const float w = r.rc.textWidth("%d", r.g.stars_bank);
    // The text's own width is subtracted, so the right edge stays put beside the star and a longer
    // number grows to the left.
    r.rc.drawText("%d", 0.96f * m.width - w - std::floor(0.275f * pw),
                  std::floor(0.98f * m.height - 0.025f * pw), r.g.stars_bank);
    return at;
}

void drawFlyingStar(const RowFrame& r, Point stock)
{
    const GameData& g = r.g;
    const UnlockLook look = unlockLook(g.level_unlock_timer);
    const float pw = r.cards.pitch;
    // Worked out from the row's current offset each frame, so the star still heads for its card if
    // the row moves. The height aimed at is the middle of the screen, not the card's own centre.
    const Point target{r.cards.offset + float(g.level_unlock_slot_id - 1) * pw + 0.5f * pw,
                       0.5f * r.m.height};
    const float x = stock.x + (target.x - stock.x) * look.starTravel;
    const float y = stock.y + (target.y - stock.y) * look.starTravel;
    Mat4 star = draw::multiply(draw::translation(x, y, 30.0f), draw::rotation(0, -20.0f));
    drawStarModel(r.ctx, kStarModel, scaled(star, r.m.uiScale * look.starScale), look.starAlpha);
}

} // namespace

UnlockLook unlockLook(int32_t u)
{
    UnlockLook l;
    l.lockedFace = u < 16;
    // The width runs 0.8 at 11 down to 0 at 15, then 0.2 at 16 up to 1 at 20. The face changes at
    // 16, right after the frame with no width, so the swap is not seen.
    if (u >= 11 && u <= 15)
        l.width = 1.0f - float(u - 10) / 5.0f;
    else if (u >= 16)
        l.width = std::min(1.0f, float(u - 15) / 5.0f);
    // Rounded down to a whole step of 255: at 25 the half becomes 127/255. It reaches 1 at 30.
    l.textAlpha = u < 21 ? 0.0f : std::floor(std::min(1.0f, float(u - 20) / 10.0f) * 255.0f) / 255.0f;
    if (u <= 10)
    {
        l.starTravel = float(u) / 10.0f;
        // Starts at 0.4, the size of the star in the stock, and reaches 0.55 at 10, where the
        // growth below takes over without a jump. At 30 the scale is 2.55 and the alpha 0.
        l.starScale = 0.4f + 0.015f * float(u);
        l.starAlpha = 1.0f;
    }
    else
    {
        l.starTravel = 1.0f;
        l.starScale = 0.55f + 0.1f * float(u - 10);
        l.starAlpha = 1.0f - float(u - 10) / 20.0f;
    }
    return l;
}

void drawLevelSelect(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    const OverlayMetrics& m = overlayMetrics();
    const float W = m.width;
    const float H = m.height;
    const LevelSelectLayout l = levelSelectLayout(g, ctx);

    drawSpriteQuadDefault(ctx, sprite(ctx, sprites::slot("LevelSelect-Background-01.png")), 0, H, W, H, 1, 1,
                          1, 1, 1.0f);
    // Settled before the row is drawn, because a finger on the back button must not also lift a
    // card beneath it.
    const bool backPressed =
        isTouchInButton(g.flip_screen, m.touchX, m.touchY, l.backX, l.backY, l.backW, l.backH);

    // Null for a tab that has no row of its own; the row is then drawn from offset 0.
    const float* offset = levelRowOffset(g, g.menu_levels_tab);
    const LevelRow row = levelRow(g, g.menu_levels_tab);
    const RowFrame r{g,
                     ctx,
                     rc,
                     m,
                     row,
                     CardRow{offset ? *offset : 0.0f, g.polaroid_width, row.count()},
                     l.cardCentreY,
                     backPressed,
                     g.ianimator ? g.ianimator->getFrame() : 0};
    rc.setTextScale(m.lineHeight);
    rc.setTextColor(0, 0, 0, 1);
    // The end is exclusive. Cards outside the screen are neither built nor drawn.
    const CardRange visible = visibleCards(r.cards, W);
    for (int32_t i = visible.first; i < visible.end; ++i)
        drawCard(r, i);

    const int32_t back =
        backPressed ? sprites::slot("Menu-Item-Back-Pressed.tga") : sprites::slot("Menu-Item-Back.tga");
    drawSpriteQuadDefault(ctx, sprite(ctx, back), l.backX, l.backY, l.backW, l.backH, 1, 1, 1, 1, 30.0f);
    const Point stock = drawStarStock(r);
    if (g.animate_level_unlock)
        drawFlyingStar(r, stock);
    drawDifficultyTabs(g, ctx, 1, g.level_difficulty_buttons_offset, 1.0f);
}
