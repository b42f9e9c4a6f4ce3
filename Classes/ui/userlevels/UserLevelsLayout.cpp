/*
 * Works out where everything on the user-levels screen stands, from the screen size, the card
 * width, the scroll offset and the sprite sizes. The drawing and the touches both call
 * userLevelsLayout and keep no copy, so they agree as long as they see the same state. For a
 * single card, cardHits gives touch boxes already moved with its tilt, while cardTop gives
 * unturned places that the drawing turns itself. The hooks that tie the code panel to the shell's
 * text field are set up here on first use.
 */
#include <algorithm>
#include <cmath>

#include "assets/SpriteSlots.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/TextField.h"
#include "ui/levels/CardRow.h"
#include "ui/levels/LevelSelect.h"
#include "ui/userlevels/UserLevels.h"
#include "xt/gles2/Texture.h"

namespace
{

struct Size
{
    float w = 0.0f;
    float h = 0.0f;
};

// A missing texture gives a size of zero, so whatever is laid out from it collapses to an empty
// rectangle.
Size spriteSize(const EngineContext& ctx, int32_t slot, float S)
{
    const TextureEntry* t = ctx.uiSprites[slot];
    return t ? Size{S * float(t->width), S * float(t->height)} : Size{};
}

// A box of w x h centred at (u, v).
ScreenRect centred(float u, float v, float w, float h)
{
    return ScreenRect{u - w / 2.0f, v + h / 2.0f, w, h};
}

} // namespace

namespace
{

// May be null. The hooks look the field up on every call instead of keeping the pointer, so a
// field that is created or replaced later is still found.
sys::TextField* codeField()
{
    return sys::shellTextFields().levelCodeDownloadField.get();
}

// The shell's level-code field.
UserLevelsHooks codeFieldHooks()
{
    UserLevelsHooks h;
    h.showCodeField = [](GameData& g)
    {
        if (sys::TextField* f = codeField())
        {
            // The text is set before the field is shown, so it opens with the code held in
            // GameData.
            f->setText(g.levelCodeDownload);
            f->show();
        }
    };
    h.hideCodeField = [](GameData&)
    {
        if (sys::TextField* f = codeField())
            f->hide();
    };
    h.focusCodeField = [](GameData&)
    {
        if (sys::TextField* f = codeField())
            f->focus();
    };
    h.unfocusCodeField = [](GameData&)
    {
        if (sys::TextField* f = codeField())
            f->resign();
    };
    h.codeFieldEditing = [](const GameData&) { return codeField() && codeField()->isEditing(); };
    return h;
}

} // namespace

UserLevelsHooks& userLevelsHooks()
{
    // Built once, on the first call. The reference lets a caller replace single hooks, and the
    // change holds for the whole program.
    static UserLevelsHooks hooks = codeFieldHooks();
    return hooks;
}

// With 2 slots and 3 downloaded levels there are 6 cards: 0 is the menu, 1 and 2 are slots 0 and
// 1, 3 to 5 are downloaded levels 0 to 2. A negative index, or 6 and up, gives None.
UserCard UserLevelsLayout::card(int32_t i) const
{
    if (i == 0)
        return {UserCardKind::Menu, 0};
    if (i >= 1 && i <= slots)
        return {UserCardKind::Slot, i - 1};
    if (i > slots && i < cards())
        return {UserCardKind::Downloaded, i - slots - 1};
    return {};
}

UserLevelsLayout userLevelsLayout(const GameData& g, const EngineContext& ctx)
{
    UserLevelsLayout l;
    const LevelSelectLayout lists = levelSelectLayout(g, ctx);
    l.W = float(g.screen_max_x);
    l.H = float(g.screen_max_y);
    // Sprites are drawn at their own pixel size on a screen 768 high; at 1536 they double.
    l.S = l.H / 768.0f;
    l.LH = 0.06f * l.H;
    l.pw = g.polaroid_width;
    // Width over height is 0.69: a card 345 wide is 500 high.
    l.PS = l.pw / 0.69f;
    // Keeps the count of slot cards within the capacity even if the stored number is not.
    l.slots = std::clamp(g.save_slots_count, 0, kSaveSlotCapacity);
    l.downloaded = g.getDownloadedLevelsCount(kCodeLevelsTab);
    l.cardCentreY = lists.cardCentreY;
    l.back = ScreenRect{lists.backX, lists.backY, lists.backW, lists.backH};
    l.listTop = lists.listTop;
    l.pressListHeight = lists.listHeight;
    l.releaseListHeight = 0.65f * l.H;

    const float W = l.W;
    const float H = l.H;
    // Has to agree with the centre cardFrame gives card 0, since the card is drawn from that frame
    // and its buttons from here.
    const float cx0 = g.le_slots_offset + 0.55f * l.pw; // the menu card's centre
    const Size c = spriteSize(ctx, sprites::slot("Button-Create.tga"), l.S);
    const Size d = spriteSize(ctx, sprites::slot("Button-Download.tga"), l.S);
    // The buttons stand either side of the centre line: at a height of 100, Create spans 103 to 3
    // above it and Download 3 to 103 below it.
    l.create = ScreenRect{cx0 - c.w / 2.0f, l.cardCentreY + 0.5f * c.h + 0.53f * c.h, c.w, c.h};
    l.download = ScreenRect{cx0 - d.w / 2.0f, l.cardCentreY - 0.5f * d.h + 0.47f * d.h, d.w, d.h};

    const Size back = spriteSize(ctx, sprites::slot("Menu-Item-Back.tga"), l.S);
    l.codePanelBack = ScreenRect{0.18f * W, 0.93f * H, back.w, back.h};
    l.resharePanelBack = ScreenRect{0.15f * W, 0.93f * H, back.w, back.h};
    // The four strips around the code panel that close it. With W 1000, m is 200, so the side
    // strips cover x below 200 and above 800; the other two cover the top tenth and the lowest 0.3
    // of the screen.
    const float m = (W - 0.6f * W) / 2.0f;
    l.surround[0] = ScreenRect{0, H, W, 0.1f * H};
    l.surround[1] = ScreenRect{0, H, m, H};
    l.surround[2] = ScreenRect{0, 0.3f * H, W, 0.3f * H};
    l.surround[3] = ScreenRect{W - m, H, m, H};
    l.codePanel = ScreenRect{(W - 0.6f * W) / 2.0f, 0.9f * H, 0.6f * W, 0.55f * H};
    l.resharePanel = ScreenRect{(W - 0.67f * W) / 2.0f, 0.9f * H, 0.67f * W, 0.55f * H};
    l.panelTitleY = 0.85f * H;
    l.panelTitleSize = 1.3f * l.LH;
    l.codeBox = ScreenRect{(W - 0.2f * W) / 2.0f, 0.75f * H, 0.2f * W, 0.1f * H};
    l.codeFace = ScreenRect{l.codeBox.x, l.codeBox.y, l.codeBox.w, 0.09f * H};
    // The buttons under the code box stand as far below it as the title
    // stands above it, rather than against its lower edge.
    const float belowCode = 0.62f * H;
    const Size dl = spriteSize(ctx, sprites::slot("Menu-Item-Download.tga"), l.S);
    l.downloadButton = ScreenRect{(W - dl.w) / 2.0f, belowCode, dl.w, dl.h};
    const float shareY = belowCode;
    const Size tw = spriteSize(ctx, sprites::slot("Button-Twitter.tga"), l.S);
    // With both buttons, each keeps 0.01 W from the middle, e-mail on the left (0.21 W to 0.49 W).
    // Alone, e-mail is centred, from 0.36 W to 0.64 W.
    l.twitterButton = ScreenRect{0.5f * W + 0.01f * W, shareY, tw.w, tw.h};
    const float eh = spriteSize(ctx, sprites::slot("Button-Blue-Thin.png"), l.S).h;
    l.emailButton = g.twitter_supported ? ScreenRect{0.5f * W - 0.01f * W - 0.28f * W, shareY, 0.28f * W, eh}
                                        : ScreenRect{(W - 0.28f * W) / 2.0f, shareY, 0.28f * W, eh};
    return l;
}

CardHits cardHits(const UserLevelsLayout& l, const EngineContext& ctx, const CardFrame& f)
{
    const float cs = std::cos(f.angle);
    const float sn = std::sin(f.angle);
    auto at = [&](float x, float y, float w, float h)
    { return centred(f.cx + x * cs - y * sn, f.cy + x * sn + y * cs, w, h); };
    // The touch box is half as wide again as the icon, to be easier to hit.
    const float D = 1.5f * spriteSize(ctx, sprites::slot("le_icon_delete2.png"), l.S).w;
    const float bw = 0.75f * l.pw;
    const float bh = 0.285f * bw;
    CardHits h;
    h.remove = at(0.515f * l.pw - 0.2f * D, 0.515f * l.PS - 0.2f * D, D, D);
    h.upper = at(0.0f, -0.95f * bh, bw, bh);
    h.lower = at(0.0f, -1.9f * bh, bw, bh);
    h.edit = at(0.0f, 0.515f * l.PS - 0.2f * bh, bw, bh);
    return h;
}

CardTop cardTop(const UserLevelsLayout& l, const EngineContext& ctx, UserCardKind kind)
{
    const float face = 0.5f * 1.03f * l.pw; // half the card's width
    const float top = 0.5f * 1.03f * l.PS;
    const float gap = 0.01f * l.pw; // between the tag and an icon
    CardTop t;
    const float d = spriteSize(ctx, sprites::slot("le_icon_delete2.png"), l.S).w;
    // Three tenths of the icon hang over the card's corner each way: 15 pixels for an icon of 50.
    t.remove = ScreenRect{face - 0.7f * d, 0.3f * d + top, d, d};
    const float e = spriteSize(ctx, sprites::slot("le_icon_edit.png"), l.S).w;
    const bool own = kind == UserCardKind::Slot;
    if (!own)
        t.edit = ScreenRect{-e / 2.0f, 0.3f * e + top, e, e};

    const Size tag = spriteSize(
        ctx, own ? sprites::slot("Card-Tag-MyLevel.png") : sprites::slot("Card-Tag-Downloaded.png"), l.S);
    // The room left of the delete icon: a save-slot card's tag may take the
    // middle, where a downloaded card has its edit icon, but never the
    // number's corner; a downloaded card's starts past the edit icon.
    const float left = own ? -e / 2.0f : t.edit.x + t.edit.w + gap;
    const float right = t.remove.x - gap;
    // The room can come out negative, hence the floor at 0, and a missing tag sprite must not be
    // divided by. With room for 192, a tag of 240 is scaled by 0.8.
    const float scale = tag.w > 0.0f ? std::min(1.0f, std::max(0.0f, right - left) / tag.w) : 1.0f;
    const float w = scale * tag.w;
    const float h = scale * tag.h;
    // The usual place is just right of the middle; a wide tag is pushed left until it ends at
    // right, but never past left.
    const float x = std::max(left, std::min(0.02f * 1.03f * l.pw, right - w));
    // A smaller tag keeps the middle line of its band.
    t.tag = ScreenRect{x, 1.01f * top - (tag.h - h) / 2.0f, w, h};
    return t;
}

bool isShareCode(const std::string& code)
{
    return !code.empty() && code != "0" && code != "(null)";
}
