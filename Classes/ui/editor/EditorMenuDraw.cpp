// The editor menu's two pages.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/TextField.h"
#include "ui/Overlay.h"
#include "ui/Panels.h"
#include "ui/TextFit.h"
#include "ui/editor/EditorMenu.h"
#include "ui/menu/TitleScreen.h"
#include "xt/gles2/Texture.h"

namespace
{

using editor::MenuLayout;
using editor::Rect;

constexpr float kDark = 0.04f;
constexpr float kDarkNote = 0.047f;

// Carries what both pages draw with for one call of drawEditorMenu. It holds references only, the
// layout being a local of that call, so it must not be kept. The layout's rects give the left and
// top edge, with y growing upward, and a rect reaches down from y to y - h.
struct Painter
{
    GameData& g;
    EngineContext& ctx;
    RenderContext& rc;
    const MenuLayout& l;
    float LH;

    void sprite(int32_t slot, const Rect& r, float alpha, float z)
    {
        drawSpriteQuadDefault(ctx, ctx.uiSprites[slot], r.x, r.y, r.w, r.h, 1, 1, 1, alpha, z);
    }
    // A sprite at its size times S with its top edge at y, centred on cx.
    void centredSprite(int32_t slot, float cx, float y, float alpha, float z)
    {
        const editor::Size s = editor::spriteSize(ctx, slot, l.S);
        sprite(slot, {cx - s.w / 2, y, s.w, s.h}, alpha, z);
    }
    // Decides only the pressed look. It reads the overlay's own touch position, while the actions
    // come from the input branches, which partly test larger rects than the drawn ones.
    bool touched(const Rect& r) const
    {
        const OverlayMetrics& m = overlayMetrics();
        return g.settings_menu_drag_on == 0 &&
               isTouchInButton(g.flip_screen, m.touchX, m.touchY, r.x, r.y, r.w, r.h);
    }
    // Alpha runs from 0 to 255 here, unlike the sprites' 0 to 1, so the faded 100 matches a
    // sprite's 100.0f / 255.
    void button(const char* label, const Rect& r, int32_t style, float alpha, float labelDepth)
    {
        drawButton(ctx, label, r.x, r.y, 0, 0, style, touched(r), r.w, r.h, l.S, 0, alpha, labelDepth);
    }
    // The size that fits every line into width: size itself, or smaller for
    // the font's wider glyphs.
    float fitting(std::initializer_list<const char*> lines, float size, float width)
    {
        // Measuring needs the caller's font already set, and it leaves the text scale at size. A
        // caller has to pass the result to setTextScale itself.
        rc.setTextScale(size);
        float widest = 0;
        for (const char* line : lines)
            widest = std::max(widest, rc.literalTextWidth(line));
        return widest > width ? size * width / widest : size;
    }
    // Outside text (a level's name or code) is never a format.
    void centredText(const std::string& text, float cx, float y)
    {
        rc.drawLiteralText(text.c_str(), cx - rc.literalTextWidth(text.c_str()) / 2, y);
    }
};

void drawName(Painter& p)
{
    const GameData& g = p.g;
    const sys::TextField* field = sys::shellTextFields().levelNameField.get();
    const bool editing = field && field->isEditing();
    // The placeholder gives way as soon as editing starts, so an emptied name shows the cursor
    // alone.
    std::string shown = g.levelName.empty() && !editing ? "*CHANGE LEVEL NAME*" : g.levelName;
    // Fitted before the cursor is added, so the size doesn't pulse with the blinking. The 8
    // percent left over gives the cursor some room.
    p.rc.setTextScale(p.fitting({shown.c_str()}, p.LH * 1.05f, 0.92f * p.l.nameField.w));
    const float cx = p.l.W / 2 + p.l.U * 0.05f / 6;
    const float x = cx - p.rc.literalTextWidth(shown.c_str()) / 2;
    // The cursor blinks after the name without moving it.
    const int32_t frame = g.ianimator ? g.ianimator->getFrame() : 0;
    // On for frames 0 to 7 of every 15 and off for the other 7. Without an animator the frame
    // stays 0 and the cursor stays on.
    if (editing && frame % 15 <= 7)
        shown += "_";
    p.rc.drawLiteralText(shown.c_str(), x, 0.863f * p.l.H);
}

// "LEVEL NAME:" centred where it belongs, left of the name field and
// inside the panel: on two lines where one would run into the field, and in
// smaller text only where a word alone is too wide.
void drawNameLabel(Painter& p)
{
    const MenuLayout& l = p.l;
    RenderContext& rc = p.rc;
    const float gap = 0.02f * l.H;
    const float cx = l.W / 2 - l.U * 2.28f / 6;
    // The text is centred on cx, so the nearer of the two sides sets the width, doubled. With H =
    // 1000 the panel's side leaves 437 left of the middle against 570, that is 133, so the room is
    // 266 at most.
    const float room = 2 * std::min(cx - (l.panel.x + 1.5f * gap), l.nameField.x - gap - cx);
    rc.setTextScale(p.LH);
    const std::vector<std::string> lines = wrapText(
        "LEVEL NAME:", room, [&rc](const std::string& text) { return rc.literalTextWidth(text.c_str()); });
    float widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, rc.literalTextWidth(line.c_str()));
    rc.setTextScale(sizeToFitWidth(p.LH, widest, room));
    // The lines share the one line's middle.
    const float step = 0.8f * rc.textScale();
    // One line sits at 0.86 H. Two start half a step above it and end half a step below.
    float y = 0.86f * l.H + 0.5f * step * float(lines.size() - 1);
    for (const std::string& line : lines)
    {
        p.centredText(line, cx, y);
        y -= step;
    }
}

void drawMainPage(Painter& p)
{
    GameData& g = p.g;
    const MenuLayout& l = p.l;
    RenderContext& rc = p.rc;
    const float W = l.W, H = l.H, U = l.U, S = l.S, LH = p.LH;

    p.sprite(sprites::slot("Level-Editor-LevelName-InputArea.png"), l.nameField, 1, 6.0f);
    for (int32_t slot = 0; slot < 6; ++slot)
    {
        // l.themes goes by slot and level_theme by theme number, so the row has to be mapped
        // first: slot 4 shows theme 5.
        const int32_t theme = editor::kThemeRow[slot];
        p.sprite(editor::themeIconSlot(theme), l.themes[slot], theme == g.level_theme ? 1.0f : 0.6666667f,
                 7.0f);
    }
    const int32_t sign = editor::difficultySignSlot(g.levelDifficulty);
    const editor::Size s = editor::spriteSize(p.ctx, sign, S);
    // Same centre and top edge as l.difficulty, which the input tests and which is sized by the
    // Easy sign. Move both together.
    p.sprite(sign, {W / 2 + U * 2.35f / 6 - s.w / 2, 0.87f * H, s.w, s.h}, 1, 6.8f);
    rc.flush();

    rc.setFont(0);
    rc.setTextScale(LH);
    rc.setTextColor(kDark, kDark, kDark, 1);
    drawNameLabel(p);
    rc.setTextColor(1, 1, 1, 1);
    drawName(p);

    // Under the low-gravity theme's slot, clear of its picture, centred on it
    // and no wider than one and a half slots.
    const Rect& moon = l.themes[4];
    rc.setFont(1);
    // Font 1 has to be set before this, as the widths are measured in the current font.
    rc.setTextScale(p.fitting({"LOW", "GRAVITY"}, LH, 1.5f * moon.w));
    if (g.level_theme == editor::kLowGravityTheme)
        rc.setTextColor(1, 1, 1, 1);
    else
        rc.setTextColor(0.85f, 0.85f, 0.85f, 0.85f);
    // Glyphs start kGlyphTop times the text scale below the line's anchor. Adding that back puts
    // their visible top 0.01 H under the icon.
    const float below = moon.y - moon.h - 0.01f * H + kGlyphTop * rc.textScale();
    p.centredText("LOW", moon.x + moon.w / 2, below);
    p.centredText("GRAVITY", moon.x + moon.w / 2, below - 0.85f * rc.textScale());
    rc.setFont(0);

    p.button("QUIT", l.quit, 0, 255, 7);
    p.button("BACKUP", l.backup, 0, 255, 7);
    p.button("SHARE", l.share, 0, 255, 7);
}

// Shows one of three states: the test ride, the upload, or the code with its mail and post
// buttons. The conditions are the same as in releaseSharingPage and must stay so, or a button
// would show that doesn't act.
void drawSharingPage(Painter& p)
{
    GameData& g = p.g;
    const MenuLayout& l = p.l;
    RenderContext& rc = p.rc;
    const float H = l.H, LH = p.LH;
    const bool approved = g.isLevelApproved(g.actual_les);
    // The step still to do shows in full, the other faded.
    const float text1 = approved ? 0.4f : 1.0f, text2 = approved ? 1.0f : 0.4f;
    const float sign1 = approved ? 100.0f / 255 : 1.0f, sign2 = approved ? 1.0f : 100.0f / 255;

    p.sprite(sprites::slot("Menu-Item-Back.tga"), l.back, 1, 10);
    p.centredSprite(sprites::slot("Level-Editor-No1.png"), l.c1, 0.75f * H, sign1, 10);
    p.centredSprite(sprites::slot("Level-Editor-No2.png"), l.c2, 0.75f * H, sign2, 10);
    // Takes the place of the TEST LEVEL button, whose top edge is also at 0.25 H.
    if (approved)
        p.centredSprite(sprites::slot("Level-Editor-OK-Sign.png"), l.c1, 0.25f * H, 100.0f / 255, 5.0f);
    rc.flush();

    rc.setFont(0);
    const std::string title = "Share \"" + g.levelName + "\"";
    rc.setTextScale(p.fitting({title.c_str()}, LH * 1.3f, 0.95f * l.panel.w));
    rc.setTextColor(kDark, kDark, kDark, 1);
    p.centredText(title, l.W / 2, 0.88f * H);

    // Both columns in one size that keeps them apart.
    const char* step1[] = {"BEFORE YOU CAN", "SHARE THE LEVEL,", "PLEASE TEST THAT", "IT CAN BE FINISHED."};
    // The columns' centres are 0.575 H apart, so no measured line is wider than about 0.53 H. Two
    // neighbours centred on their columns, each reaching half of that, can't meet.
    const float columnText = p.fitting({step1[0], step1[1], step1[2], step1[3], "SHARE YOUR LEVEL WITH",
                                        "IT WILL BE SHARED WITH", "*IF WE LIKE YOUR LEVEL,"},
                                       LH, 0.92f * (l.c2 - l.c1));
    rc.setTextScale(columnText);
    rc.setTextColor(kDark, kDark, kDark, text1);
    for (int32_t i = 0; i < 4; ++i)
        p.centredText(step1[i], l.c1, (0.6f - 0.05f * float(i)) * H);
    rc.setTextColor(kDark, kDark, kDark, text2);
    p.centredText("SHARE YOUR LEVEL WITH", l.c2, 0.6f * H);
    p.centredText("YOUR FRIENDS!", l.c2, 0.55f * H);
    if (!approved)
        p.button("TEST LEVEL", l.testLevel, 1, 255, 5);

    const std::string code = g.getSaveSlotLevelUid(g.actual_les);
    if (approved && editor::hasShareCode(code))
    {
        // Set afresh in both branches, so that neither depends on the text state left by a button
        // drawn before.
        rc.setTextScale(columnText);
        rc.setTextColor(kDark, kDark, kDark, text2);
        p.centredText("LEVEL CODE: " + code, l.c2, 0.47f * H);
        p.button("EMAIL FRIEND", l.email, 1, 255, 5);
        if (g.twitter_supported)
        {
            const int32_t normal = sprites::slot("Button-Twitter.tga");
            const int32_t pressed = sprites::slot("Button-Twitter-Pressed.tga");
            // The pressed picture follows the sprite as drawn, while the release accepts the
            // larger l.tweetHit.
            p.centredSprite(p.touched(l.tweet) ? pressed : normal, l.c2, 0.37f * H, 1, 5.0f);
        }
        return;
    }
    rc.setTextScale(columnText);
    rc.setTextColor(kDarkNote, kDarkNote, kDarkNote, text2);
    p.centredText("*IF WE LIKE YOUR LEVEL,", l.c2, 0.47f * H);
    p.centredText("IT WILL BE SHARED WITH", l.c2, 0.42f * H);
    p.centredText("ALL PLAYERS!", l.c2, 0.37f * H);
    // Still drawn before approval, but faded, to show the step to come. The release branch ignores
    // it until the level is approved.
    p.button("SHARE LEVEL", l.shareLevel, 1, approved ? 255 : 100, 5);
}

} // namespace

void drawEditorMenu(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    const OverlayMetrics& m = overlayMetrics();
    // The input builds its rects with the same function, so a change of the layout moves the
    // picture and the touch areas together.
    const MenuLayout l = editor::menuLayout(ctx, m.width, m.height);
    Painter p{g, ctx, rc, l, m.lineHeight};

    clearSceneDepth(rc); // the panel lies over the frozen editor
    const int32_t pause = sprites::slot("button_pause.tga");
    const editor::Size ps = editor::spriteSize(ctx, pause, l.S);
    // Flush with the screen's top right corner. It has no rect in the layout: a press in that
    // corner counts as one on the margin and returns to the editor.
    p.sprite(pause, {l.W - ps.w, l.H, ps.w, ps.h}, 1, 6.8f);
    if (const TextureEntry* panel = ctx.uiSprites[sprites::slot("Level-Editor-Pause-Background.png")])
        drawPanel9(ctx, l.panel.x, l.panel.y, panel, g.iRetina, l.panel.w, l.panel.h,
                   0.3f * float(panel->width), 5.0f, 1, 1, 1, 1);
    rc.flush();
    if (g.le_sharing_menu_on)
        drawSharingPage(p);
    else
        drawMainPage(p);
}
