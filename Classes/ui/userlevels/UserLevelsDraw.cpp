// The user-levels screen's drawing: the background and tabs, the row of
// cards (the untilted menu card, then the player's levels and the levels
// reached by code, each with its buttons, tag and icons, its title and
// number turning with it), the back button, and the two panels.
#include <algorithm>
#include <string>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/DifficultyTabs.h"
#include "ui/Overlay.h"
#include "ui/Panels.h"
#include "ui/levels/CardRow.h"
#include "ui/userlevels/UserLevels.h"
#include "world/draw/DrawMath.h"
#include "xt/gles2/Texture.h"

namespace
{

// The slot's texture may be null; spriteW and spriteH then answer 0, so callers can scale by the
// result without a check of their own.
const TextureEntry* sprite(const EngineContext& ctx, int32_t slot)
{
    return ctx.uiSprites[slot];
}

float spriteW(const EngineContext& ctx, int32_t slot)
{
    const TextureEntry* t = sprite(ctx, slot);
    return t ? float(t->width) : 0.0f;
}

float spriteH(const EngineContext& ctx, int32_t slot)
{
    const TextureEntry* t = sprite(ctx, slot);
    return t ? float(t->height) : 0.0f;
}

// What the helpers need for one frame, gathered once by drawUserLevels. It holds references, one
// of them to that function's local layout, so a Screen must not outlive the call that builds it.
struct Screen
{
    GameData& g;
    EngineContext& ctx;
    RenderContext& rc;
    const OverlayMetrics& m;
    const UserLevelsLayout& l;
    int32_t clock;
};

// Decides only the pressed look, from where the finger is now. Nothing is remembered between
// frames, and the action itself is decided by userLevelsRelease.
bool touched(const Screen& s, const ScreenRect& r)
{
    return isTouchInButton(s.g.flip_screen, s.m.touchX, s.m.touchY, r.x, r.y, r.w, r.h);
}

// Texts on a panel stand in front of it.
void flushPanelText(RenderContext& rc)
{
    // Depth 10.6 lies in front of the panel at 10.0 and of the code box and buttons at 10.5.
    const draw::Mat4 m = draw::placed(0.0f, 0.0f, 10.6f, 0.0f);
    rc.flushText(m.m);
}

// A sprite with a pressed look, anchored at its top-left corner.
void drawPressable(const Screen& s, int32_t normal, int32_t pressed, const ScreenRect& r, float z)
{
    drawSpriteQuadDefault(s.ctx, sprite(s.ctx, touched(s, r) ? pressed : normal), r.x, r.y, r.w, r.h, 1, 1, 1,
                          1, z);
}

// The queued text, turned with the card: its origin at the card's centre
// plus the turned local place.
void flushTurnedText(const Screen& s, const CardFrame& f, float lx, float ly, float z)
{
    // A plain rotation about the card's centre: at angle 0 the text starts at (cx + lx, cy + ly),
    // at a quarter turn at (cx - ly, cy + lx). The sine and cosine take radians, while the placing
    // matrix is given degrees.
    const float c = std::cos(f.angle);
    const float n = std::sin(f.angle);
    const draw::Mat4 m =
        draw::placed(f.cx + lx * c - ly * n, f.cy + lx * n + ly * c, z, float(draw::degrees(f.angle)));
    s.rc.flushText(m.m);
}

// The matrix only moves to the card's centre and leaves the frame's angle out. The two buttons
// come from the layout in screen coordinates, so a tilt here would part the card from its buttons.
void drawMenuCard(const Screen& s, const CardFrame& f)
{
    const UserLevelsLayout& l = s.l;
    const float identityTurn[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, f.cx, f.cy, 0, 1};
    const int32_t card = sprites::slot("Card-06-UserMenu.tga");
    const float w = l.S * spriteW(s.ctx, card);
    const float h = l.S * spriteH(s.ctx, card);
    // The top edge is set from the card width, not from the sprite's height: with pw 350 it stands
    // 1.03 * 350 * 40 / 35 / 2 = 206 above the centre, and the sprite hangs down from there.
    drawSpriteQuad(s.ctx, sprite(s.ctx, card), identityTurn, -w / 2.0f, (1.03f * l.pw * 40.0f / 35.0f) / 2.0f,
                   w, h, 1, 1, 1, 1, f.z0 + 0.0075f);
    drawPressable(s, sprites::slot("Button-Create.tga"), sprites::slot("Button-Create-Pressed.tga"), l.create,
                  f.z0 + 0.0085f);
    drawPressable(s, sprites::slot("Button-Download.tga"), sprites::slot("Button-Download-Pressed.tga"),
                  l.download, f.z0 + 0.0085f);
}

// Any kind but Slot is looked up among the levels reached by code. A missing entry or a missing
// name gives an empty title.
std::string cardTitle(const Screen& s, const UserCard& c)
{
    if (c.kind == UserCardKind::Slot)
        return s.g.getSaveSlotLevelName(c.index);
    const DownloadedLevelEntry* e = s.g.getDownloadedLevel(kCodeLevelsTab, c.index);
    const sys::PlistValue* name = e ? e->find("name") : nullptr;
    return name ? std::string(name->asString()) : std::string();
}

// ly is the button's top edge measured from the card's centre before turning. The button is drawn
// with the card's angle, while the pressed look is tested against the upright box. Alpha runs to
// 255 here, unlike the 0 to 1 colours of the sprites.
void drawCardButton(const Screen& s, const CardFrame& f, const char* label, float ly, float alpha)
{
    const float bw = 0.75f * 1.03f * s.l.pw;
    const float bh = 0.285f * bw;
    const ScreenRect pressed{f.cx - bw / 2.0f, f.cy + ly, bw, bh};
    drawButton(s.ctx, label, -bw / 2.0f, ly, f.cx, f.cy, 1, touched(s, pressed), bw, bh, s.l.S, f.angle,
               alpha, f.z0 + 0.0095f);
}

// Each text is queued at the origin and flushed with its own matrix, so the title has to go out
// before the number is queued. The number is the place in the row: with three save slots the first
// downloaded card shows 4.
void drawTitleAndNumber(const Screen& s, const CardFrame& f, const UserCard& c, int32_t i)
{
    const UserLevelsLayout& l = s.l;
    RenderContext& rc = s.rc;
    rc.setTextColor(0, 0, 0, 1);
    // The name is the player's or the uploader's text, never a format.
    const std::string title = cardTitle(s, c);
    rc.setTextScale(l.LH * 0.9f);
    float width = rc.literalTextWidth(title.c_str());
    if (width > 0.95f * l.pw)
    {
        // Shrinks the title to 0.95 of the card: 380 wide on a card of 200 is scaled by 190 / 380,
        // to half. The width is measured again because the centring below uses it.
        rc.setTextScale(l.LH * 0.9f * 0.95f * l.pw / width);
        width = rc.literalTextWidth(title.c_str());
    }
    rc.drawLiteralText(title.c_str(), 0, 0);
    flushTurnedText(s, f, -width / 2.0f, -0.4f * l.PS, f.z0 + 0.009f);

    rc.setTextScale(l.LH * 1.2f);
    rc.drawText("%d", 0, 0, i);
    flushTurnedText(s, f, -0.45f * l.pw, 0.5f * l.PS, f.z0 + 0.009f);
}

// The layers are offsets from the card's z0: shadow 0.005, face 0.0075, tag 0.0085, title, number
// and delete icon 0.009, buttons 0.0095, edit icon 0.05. A new piece needs an offset that fits
// this order.
void drawLevelCard(const Screen& s, const CardFrame& f, const UserCard& c, int32_t i)
{
    const UserLevelsLayout& l = s.l;
    const float pw = l.pw;
    const float PS = l.PS;
    const float k = 1.0830606f;
    drawSpriteQuad(s.ctx, sprite(s.ctx, sprites::slot("Card-Shadow.png")), f.matrix.m, -k * pw / 2.0f,
                   k * PS / 2.0f, k * pw, k * PS, 1, 1, 1, 1, f.z0 + 0.005f);
    drawSpriteQuad(s.ctx, sprite(s.ctx, sprites::slot("Card-05-User.tga")), f.matrix.m, -1.03f * pw / 2.0f,
                   1.03f * PS / 2.0f, 1.03f * pw, 1.03f * PS, 1, 1, 1, 1, f.z0 + 0.0075f);

    // The same height as in drawCardButton, and the two must change together. In these units the
    // upper button spans -0.45 to -1.45 and the lower one -1.4 to -2.4, which puts their middles
    // at the -0.95 and -1.9 that cardHits uses.
    const float bh = 0.285f * 0.75f * 1.03f * pw;
    const bool own = c.kind == UserCardKind::Slot;
    if (own)
    {
        // SHARE is dimmed under the same condition that tapCard tests before it opens the panel;
        // keep the two alike, or a bright button would do nothing.
        const bool shareable = s.g.isLevelApproved(c.index) && isShareCode(s.g.getSaveSlotLevelUid(c.index));
        drawCardButton(s, f, "PLAY/EDIT", -0.45f * bh, 255.0f);
        drawCardButton(s, f, "SHARE", -1.4f * bh, shareable ? 255.0f : 80.0f);
    }
    else
    {
        drawCardButton(s, f, "PLAY", -0.45f * bh, 255.0f);
        drawCardButton(s, f, "RESHARE", -1.4f * bh, 255.0f);
    }
    const CardTop top = cardTop(l, s.ctx, c.kind);
    // These rectangles are in the card's own unturned space; the frame's matrix turns and places
    // them.
    const auto local = [&](int32_t slot, const ScreenRect& r, float z)
    { drawSpriteQuad(s.ctx, sprite(s.ctx, slot), f.matrix.m, r.x, r.y, r.w, r.h, 1, 1, 1, 1, f.z0 + z); };
    local(own ? sprites::slot("Card-Tag-MyLevel.png") : sprites::slot("Card-Tag-Downloaded.png"), top.tag,
          0.0085f);
    local(sprites::slot("le_icon_delete2.png"), top.remove, 0.009f);
    if (!own)
        local(sprites::slot("le_icon_edit.png"), top.edit, 0.05f);
    s.rc.flush();
    drawTitleAndNumber(s, f, c, i);
}

// The darkened screen, the panel's back button and the panel with its title
// and code box, as both panels have them.
void drawPanelFrame(const Screen& s, const ScreenRect& back, const ScreenRect& p, const char* title)
{
    const UserLevelsLayout& l = s.l;
    const float W = l.W;
    const float H = l.H;
    RenderContext& rc = s.rc;
    // The dark sheet at 9.9 covers the row and the screen's own back button at 9.8, and stays
    // behind the panel at 10.0 and its back button at 10.5.
    drawSpriteQuadDefault(s.ctx, sprite(s.ctx, sprites::slot("black.png")), 0, H, W, H, 1, 1, 1, 0.78f, 9.9f);
    drawPressable(s, sprites::slot("Menu-Item-Back.tga"), sprites::slot("Menu-Item-Back-Pressed.tga"), back,
                  10.5f);
    const int32_t panel = sprites::slot("Level-Editor-Pause-Background.png");
    drawPanel9(s.ctx, p.x, p.y, sprite(s.ctx, panel), s.g.iRetina, p.w, p.h, 0.3f * spriteW(s.ctx, panel),
               10.0f, 1, 1, 1, 1);
    const ScreenRect& f = l.codeFace;
    drawSpriteQuadDefault(s.ctx, sprite(s.ctx, sprites::slot("white01.png")), f.x, f.y, f.w, f.h, 0.4f, 0.4f,
                          0.4f, 1, 10.5f);
    rc.flush();
    // Size and colour stay set on the context, so each panel sets its own again before it draws
    // the code.
    rc.setTextScale(l.panelTitleSize);
    rc.setTextColor(0.04f, 0.04f, 0.04f, 1);
    rc.drawLiteralText(title, W / 2.0f - rc.literalTextWidth(title) / 2.0f, l.panelTitleY);
    flushPanelText(rc);
}

// Shows le_reshare_code, which openReshare has put in upper case. The Twitter button appears only
// where it is supported, the same test as on release; the layout centres the e-mail button
// otherwise.
void drawResharePanel(const Screen& s)
{
    const UserLevelsLayout& l = s.l;
    RenderContext& rc = s.rc;
    drawPanelFrame(s, l.resharePanelBack, l.resharePanel, "SHARE LEVEL CODE");
    rc.setTextScale(l.LH * 1.55f);
    rc.setTextColor(1, 1, 1, 1);
    const char* code = s.g.le_reshare_code.c_str();
    rc.drawLiteralText(code, l.W / 2.0f - rc.literalTextWidth(code) / 2.0f, 0.75f * l.H);
    flushPanelText(rc);
    if (s.g.twitter_supported)
        drawPressable(s, sprites::slot("Button-Twitter.tga"), sprites::slot("Button-Twitter-Pressed.tga"),
                      l.twitterButton, 10.5f);
    rc.flush();
    const ScreenRect& e = l.emailButton;
    drawButton(s.ctx, "EMAIL FRIEND", e.x, e.y, 0, 0, 1, touched(s, e), e.w, e.h, l.S, 0.0f, 255.0f, 10.5f);
}

void drawCodePanel(const Screen& s)
{
    const UserLevelsLayout& l = s.l;
    RenderContext& rc = s.rc;
    drawPanelFrame(s, l.codePanelBack, l.codePanel, "ENTER LEVEL CODE");
    const UserLevelsHooks& hooks = userLevelsHooks();
    // Without an installed hook the field counts as not being edited, so no cursor is drawn.
    const bool editing = hooks.codeFieldEditing && hooks.codeFieldEditing(s.g);
    std::string code = s.g.levelCodeDownload;
    float shift = 0.0f;
    rc.setTextScale(l.LH * 1.55f);
    rc.setTextColor(1, 1, 1, 1);
    // The stars stand in for an empty code in the local copy only; levelCodeDownload stays empty.
    if (code.empty() && !editing)
        code = "****";
    // The cursor blinks on the right while the code stays centred.
    if (editing && s.clock % 15 <= 7)
    {
        // Shown for 8 of every 15 frames. The underscore widens the centred text, which would pull
        // the code left by half its width, and the shift undoes that: a code 80 wide with a cursor
        // of 20 starts at W/2 - 50 + 10, the same W/2 - 40 as without it.
        code += "_";
        shift = rc.literalTextWidth("_") / 2.0f;
    }
    rc.drawLiteralText(code.c_str(), l.W / 2.0f - rc.literalTextWidth(code.c_str()) / 2.0f + shift,
                       0.75f * l.H);
    flushPanelText(rc);
    drawPressable(s, sprites::slot("Menu-Item-Download.tga"), sprites::slot("Menu-Item-Download-Pressed.tga"),
                  l.downloadButton, 10.5f);
    rc.flush();
}

} // namespace

// Draws from back to front: background, tabs, cards, back button, panels. The layout is computed
// afresh each frame from the current scroll offset, and the touch functions compute it the same
// way.
void drawUserLevels(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    const OverlayMetrics& m = overlayMetrics();
    const UserLevelsLayout l = userLevelsLayout(g, ctx);
    const Screen s{g, ctx, rc, m, l, g.ianimator ? g.ianimator->getFrame() : 0};

    drawSpriteQuadDefault(ctx, sprite(ctx, sprites::slot("LevelSelect-Background-01.png")), 0, l.H, l.W, l.H,
                          1, 1, 1, 1, 1.0f);
    drawDifficultyTabs(g, ctx, 1, g.level_difficulty_buttons_offset, 1.0f);
    rc.setTextScale(l.LH);
    rc.setTextColor(0, 0, 0, 1);

    const CardRow row{g.le_slots_offset, l.pw, l.cards()};
    const CardRange visible = visibleCards(row, l.W);
    // The range is half open. The index must stay inside the row, because every kind but Menu goes
    // to drawLevelCard, which takes anything that is not a slot for a downloaded level.
    for (int32_t i = visible.first; i < visible.end; ++i)
    {
        const CardFrame f = cardFrame(row, ctx, i, l.cardCentreY, s.clock);
        const UserCard c = l.card(i);
        if (c.kind == UserCardKind::Menu)
            drawMenuCard(s, f);
        else
            drawLevelCard(s, f, c, i);
        // Flushed card by card, so one card's sprites and texts are out before the next card
        // starts.
        rc.flush();
    }
    rc.flush();
    drawPressable(s, sprites::slot("Menu-Item-Back.tga"), sprites::slot("Menu-Item-Back-Pressed.tga"), l.back,
                  9.8f);
    // Were both flags set, the code panel would be drawn last, and userLevelsRelease likewise asks
    // it first.
    if (g.le_reshare_menu_on)
        drawResharePanel(s);
    if (g.le_download_menu_on)
        drawCodePanel(s);
}
