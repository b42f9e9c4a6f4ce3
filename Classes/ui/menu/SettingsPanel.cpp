// The settings panel over the main menu: four sliders and five buttons, the
// statistics page and the about page with its credits roll.
#include <algorithm>
#include <cstdio>
#include <string>

#include "assets/SpriteSlots.h"
#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "sys/AppVersion.h"
#include "ui/AlertInput.h"
#include "ui/InputDispatch.h"
#include "ui/Overlay.h"
#include "ui/Panels.h"
#include "ui/TextFit.h"
#include "ui/menu/MenuTexts.h"
#include "ui/menu/TitleLayout.h"
#include "ui/menu/TitleScreen.h"
#include "xt/gles2/Texture.h"

namespace
{

// Passed to askConfirmation to mark the reset question. A release on the reset button just asks;
// it erases nothing itself.
constexpr int32_t kResetProgress = 8;

float spriteW(const EngineContext& ctx, int32_t slot)
{
    // A slot without a texture measures 0, so the layout still works out and its pieces collapse
    // to nothing instead of crashing. settingsDrag guards its division by the bar length for this
    // case.
    const TextureEntry* t = ctx.uiSprites[slot];
    return t ? float(t->width) : 0.0f;
}

float spriteH(const EngineContext& ctx, int32_t slot)
{
    const TextureEntry* t = ctx.uiSprites[slot];
    return t ? float(t->height) : 0.0f;
}

// The panel's geometry, shared by its drawing and its input.
struct SettingsLayout
{
    // Screen width and height in pixels, and the scale, which is 1 at a height of 768.
    float W, H, S;
    float L;      // slider bar length
    float barH;   // slider bar height
    float xb;     // the bars' left edge
    float kw, kh; // knob size
    float bh;     // drawn button height
    float hitH;   // the buttons' hit height
    // Top edges from the SFX row down to the controls row, y counted upwards. A knob's top sits
    // 0.005 H above its bar's.
    float knobRows[4];
    float barRows[4];
    MenuRect buttons[5]; // handedness, ghost, reset, statistics, about (drawn)
    MenuRect close;      // the back button's corner
};

// Worked out afresh on each call from the screen size and the sprites, with nothing cached, so
// drawing, press, drag and release get the same rectangles as long as those stay the same.
SettingsLayout settingsLayout(const GameData& g, const EngineContext& ctx)
{
    SettingsLayout l{};
    l.W = float(g.screen_max_x);
    l.H = float(g.screen_max_y);
    l.S = l.H / 768.0f;
    const float W = l.W, H = l.H, S = l.S;
    const int32_t slider = sprites::slot("Settings-Slider.tga");
    const int32_t knob = sprites::slot("Settings-Slider-Button.tga");
    const int32_t thick = sprites::slot("Button-Blue-Thick.png");
    l.L = 1.13f * S * spriteW(ctx, slider);
    l.barH = 1.13f * S * spriteH(ctx, slider);
    // Dividing by 2.2 instead of 2 shifts the bars right of centre by about 0.045 L, away from the
    // labels on their left.
    l.xb = W / 2.0f - l.L / 2.2f;
    l.kw = 1.13f * S * spriteW(ctx, knob);
    l.kh = 1.13f * S * spriteH(ctx, knob);
    l.bh = 1.13f * S * spriteH(ctx, thick);
    // Without the 1.13 of the drawn height. Rectangles hang from their top edge, so the lowest
    // strip of a drawn button takes no touch.
    l.hitH = S * spriteH(ctx, thick);
    const float knobRows[4] = {0.815f, 0.705f, 0.595f, 0.485f};
    const float barRows[4] = {0.81f, 0.7f, 0.59f, 0.48f};
    for (int32_t i = 0; i < 4; ++i)
    {
        l.knobRows[i] = knobRows[i] * H;
        l.barRows[i] = barRows[i] * H;
    }
    // Three columns that must not overlap. Measured from the screen's middle they run from -0.6 H
    // to -0.13 H, from -0.11 H to 0.22 H and from about 0.236 H to 0.566 H, inside the panel's
    // half width of 0.65 H. Widening a button or moving a column has to keep those gaps.
    const float left = W / 2.0f - 0.48f * 1.25f * H;
    const float middle = W / 2.0f - 0.33f * H / 3.0f;
    const float right = W / 2.0f + 0.33f * H / 1.4f;
    l.buttons[0] = {left, 0.35f * H, 0.47f * H, l.bh};
    l.buttons[1] = {middle, 0.35f * H, 0.33f * H, l.bh};
    l.buttons[2] = {left, 0.21f * H, 0.47f * H, l.bh};
    l.buttons[3] = {middle, 0.21f * H, 0.33f * H, l.bh};
    l.buttons[4] = {right, 0.21f * H, 0.33f * H, l.bh};
    // A fifth of the screen each way from the top left corner, so a touch near the back button
    // counts as well as one on it.
    l.close = {0.0f, H, 0.2f * W, 0.2f * H};
    return l;
}

// Points at the live setting, so a write through it changes the game's value at once. The index is
// not checked: callers must pass 0 to 3, which is settings_menu_drag_on less one.
float* sliderValue(GameData& g, int32_t i)
{
    float* values[4] = {&g.sfx_volume, &g.music_volume, &g.crowd_volume, &g.controls_position};
    return values[i];
}

// Decides just the pressed look of a button, from the touch position in the overlay metrics. What
// a button does is decided by settingsPress and settingsRelease.
bool touched(const GameData& g, const MenuRect& r)
{
    const OverlayMetrics& m = overlayMetrics();
    return isTouchInButton(g.flip_screen, m.touchX, m.touchY, r.x, r.y, r.w, r.h);
}

void drawBackButton(GameData& g, EngineContext& ctx, float pressedX)
{
    const OverlayMetrics& m = overlayMetrics();
    const int32_t back = sprites::slot("Menu-Item-Back.tga");
    const MenuRect r{0.05f * m.width, 0.99f * m.height, m.uiScale * spriteW(ctx, back),
                     m.uiScale * spriteH(ctx, back)};
    // pressedX moves the tested rectangle alone; the sprite is drawn at r.x whatever the caller
    // passes.
    const bool pressed = isTouchInButton(g.flip_screen, m.touchX, m.touchY, pressedX, r.y, r.w, r.h);
    drawSpriteQuadDefault(ctx, ctx.uiSprites[pressed ? sprites::slot("Menu-Item-Back-Pressed.tga") : back],
                          r.x, r.y, r.w, r.h, 1, 1, 1, 1, 101.0f);
}

// The width is measured at the current text scale, so the scale must be set before the call or the
// text ends up off centre.
void drawCentred(RenderContext& rc, const char* text, float centre, float y)
{
    rc.drawLiteralText(text, centre - rc.literalTextWidth(text) / 2.0f, y);
}

// The statistics page's rows under the title.
void drawStatistics(GameData& g, RenderContext& rc, float W, float H, float LH)
{
    // Each value is formatted once and kept, so the string that was measured is the one drawn.
    std::string values[kStatisticsRowCount];
    const float left = W / 2.0f - 1.25f * H / 2.1f;
    const float right = W / 2.0f + 1.25f * H / 2.15f;
    // One size for every row, small enough that no label runs into its value.
    rc.setTextScale(LH * 1.2f);
    float widest = 0.0f;
    for (int32_t i = 0; i < kStatisticsRowCount; ++i)
    {
        values[i] = statisticsValue(g, i);
        widest = std::max(widest,
                          rc.literalTextWidth(statisticsLabel(i)) + rc.literalTextWidth(values[i].c_str()));
    }
    // Six percent of the row stays free as the gap between the longest label and its value.
    const float room = 0.94f * (right - left);
    // Text width grows in step with the scale, so the ratio gives the fitting size directly: with
    // 800 pixels of room and a widest row of 1000, all rows shrink to 0.8 of their size.
    if (widest > room)
        rc.setTextScale(LH * 1.2f * room / widest);
    for (int32_t i = 0; i < kStatisticsRowCount; ++i)
    {
        // Thirteen rows from 0.8 H down in steps of 0.0525 H put the last one at 0.17 H. More rows
        // would need a smaller step to stay on the panel.
        const float y = 0.8f * H - float(i) * 0.0525f * H;
        rc.drawLiteralText(statisticsLabel(i), left, y);
        const std::string& value = values[i];
        rc.drawLiteralText(value.c_str(), right - rc.literalTextWidth(value.c_str()), y);
    }
}

void drawMainPage(GameData& g, EngineContext& ctx, RenderContext& rc, const SettingsLayout& l, float LH)
{
    const float W = l.W, H = l.H, S = l.S;
    const char* labels[8] = {"SFX", "VOLUME", "MUSIC", "VOLUME", "CROWD", "VOLUME", "CONTROLS", "POSITION"};
    const float labelRows[8] = {0.82f, 0.775f, 0.71f, 0.665f, 0.6f, 0.555f, 0.49f, 0.445f};
    const float labelLeft = W / 2.0f - 1.25f * H * 0.47f;
    // At the full line height our face's two label lines nearly touch and the
    // widest runs into a knob at the left end: keep a gap under each line and
    // before the leftmost knob.
    const float leftmostKnob = std::min(l.xb, l.xb + 0.05f * l.L - l.kw / 2.0f);
    // The two lines of a label are 0.045 H apart, so the glyphs may be at most 0.8 of that, 0.036
    // H, high.
    float labelSize = std::min(LH, 0.8f * (labelRows[0] - labelRows[1]) * H / kGlyphHeight);
    rc.setTextScale(labelSize);
    float widest = 0.0f;
    for (const char* label : labels)
        widest = std::max(widest, rc.literalTextWidth(label));
    // The second limit is the width: the widest label has to end 0.02 H before the leftmost knob.
    // It is measured at the size found above, so that scale must be set first.
    labelSize = sizeToFitWidth(labelSize, widest, leftmostKnob - 0.02f * H - labelLeft);
    rc.setTextScale(labelSize);
    for (int32_t i = 0; i < 8; ++i)
        rc.drawLiteralText(labels[i], labelLeft, labelRows[i] * H);
    const TextureEntry* bar = ctx.uiSprites[sprites::slot("Settings-Slider.tga")];
    const TextureEntry* knob = ctx.uiSprites[sprites::slot("Settings-Slider-Button.tga")];
    for (int32_t i = 0; i < 4; ++i)
        drawSpriteQuadDefault(ctx, bar, l.xb, l.barRows[i], l.L, l.barH, 1, 1, 1, 1, 101.0f);
    for (int32_t i = 0; i < 4; ++i)
    {
        // The knob's centre travels from 5 to 95 percent of the bar, so it stays off the bar's
        // very ends: value 0 gives 0.05 L, 0.5 gives 0.5 L and 1 gives 0.95 L.
        const float centre = l.xb + l.L * (0.9f * *sliderValue(g, i) + 0.05f);
        drawSpriteQuadDefault(ctx, knob, centre - l.kw / 2.0f, l.knobRows[i], l.kw, l.kh, 1, 1, 1, 1, 102.0f);
    }
    // The first two captions show the present state, not what a tap would change it to.
    const char* names[5] = {g.right_handed ? "RIGHT HANDED" : "LEFT HANDED",
                            g.ghost_on ? "GHOST ON" : "GHOST OFF", "RESET PROGRESS", "STATISTICS", "ABOUT"};
    for (int32_t i = 0; i < 5; ++i)
    {
        const MenuRect& r = l.buttons[i];
        // While a slider is held no button lights up, even if the finger strays over one;
        // settingsRelease ignores the buttons then too.
        const bool pressed = g.settings_menu_drag_on == 0 && touched(g, r);
        drawButton(ctx, names[i], r.x, r.y, 0, 0, 0, pressed, r.w, r.h, S, 0, 255, 101.0f);
    }
}

// Pixels per touch point by whole-number division, 2048 / 1024 giving 2. With no touch width set
// it gives 0 instead of dividing by zero.
int32_t pixelRatio(int32_t pixels, int32_t points)
{
    return points != 0 ? pixels / points : 0;
}

} // namespace

// The order of the labels must match the cases of statisticsValue, since drawStatistics pairs them
// by index. An index out of range gives an empty text.
const char* statisticsLabel(int32_t i)
{
    static constexpr const char* kLabels[kStatisticsRowCount] = {
        "TIME SPENT IN GAME",
        "COINS COLLECTED",
        "PUMPKINS COLLECTED",
        "TOTAL BACKFLIPS",
        "TOTAL FRONTFLIPS",
        "TOTAL TIMES CRASHED",
        "TOTAL TIMES EXPLODED",
        "TOTAL TIMES FINISHED",
        "TOTAL TIMES RESTARTED LEVEL",
        "TOTAL DISTANCE DRIVEN",
        "TOTAL \"AIR TIME\"",
        "TOTAL \"BACK WHEELIE TIME\"",
        "TOTAL \"FRONT WHEELIE TIME\"",
    };
    return i >= 0 && i < kStatisticsRowCount ? kLabels[i] : "";
}

std::string statisticsValue(const GameData& g, int32_t i)
{
    char text[64];
    // Formats into the shared buffer and returns a copy, so the next use of the buffer cannot
    // change an earlier result.
    auto count = [&text](const char* format, int32_t n)
    {
        std::snprintf(text, sizeof text, format, n);
        return std::string(text);
    };
    switch (i)
    {
    case 0:
        return GameData::secsToTime(float(g.total_time_spent));
    case 1:
        return count("%d", g.total_coins_collected);
    case 2:
        return count("%d", g.total_pumpkins_collected);
    case 3:
        return count("%dx", g.total_backflips);
    case 4:
        return count("%dx", g.total_frontflips);
    case 5:
        return count("%d", g.total_times_crashed);
    case 6:
        return count("%d", g.total_times_exploded);
    case 7:
        return count("%d", g.total_times_finished);
    case 8:
        return count("%d", g.total_games_played);
    // A stored 1000000 is multiplied by 1.3, then divided by 100 for metres and by 1000 for
    // kilometres, and reads "13.00 KM".
    case 9:
        // Hundredths of a physics metre, shown at the game's scale.
        std::snprintf(text, sizeof text, "%.2f KM",
                      double(float(g.total_distance_driven) * 1.3f / 100.0f / 1000.0f));
        return text;
    case 10:
        // This counter and the two wheelie counters below are divided by 30 to get seconds, so 900
        // is shown as 30 seconds. The total time in case 0 is passed on undivided.
        return GameData::secsToTime(float(g.total_time_in_air) / 30.0f);
    case 11:
        return GameData::secsToTime(float(g.total_back_wheelie_time) / 30.0f);
    case 12:
        return GameData::secsToTime(float(g.total_front_wheelie_time) / 30.0f);
    default:
        return "";
    }
}

void drawSettings(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    const OverlayMetrics& m = overlayMetrics();
    const SettingsLayout l = settingsLayout(g, ctx);
    const float W = l.W, H = l.H, S = l.S;
    const float LH = m.lineHeight;
    const float textAlpha = float(m.textAlpha) / 255.0f;

    clearSceneDepth(rc);
    // The last argument layers the panel: the dimming at 99, the panel at 100, buttons and slider
    // bars at 101, knobs at 102. A new piece needs a value that fits this order.
    drawSpriteQuadDefault(ctx, ctx.uiSprites[sprites::slot("black.png")], 0, H, W, H, 1, 1, 1, 0.6f, 99.0f);

    if (const TextureEntry* panel = ctx.uiSprites[sprites::slot("Level-Editor-Pause-Background.png")])
        drawPanel9(ctx, (W - 1.3f * H) / 2.0f, (H + 0.95f * H) / 2.0f, panel, g.iRetina, 1.3f * H, 0.95f * H,
                   float(panel->width) * 0.3f, 100.0f, 1, 1, 1, 1);
    drawBackButton(g, ctx, 0.15f * H - S * spriteW(ctx, sprites::slot("Menu-Item-Back.tga")) / 2.0f);
    // The version in the top right corner. Where the panel reaches under it
    // (the panel is 1.3 H wide, so at 4:3 it nearly meets the edges) it
    // shrinks into the strip above the panel, where it stays readable.
    rc.flush();
    rc.setTextColor(0.6f, 0.6f, 0.6f, textAlpha);
    const float margin = 0.01f * H; // in from the edge, where the last glyph would be cut
    // On a 1024 by 768 screen the panel's right edge is at 1011.2, which leaves about 5 pixels for
    // the version, so it shrinks. At a width of 1366 about 176 pixels are left.
    const float panelRight = (W + 1.3f * H) / 2.0f;
    const float panelTop = 0.975f * H;
    rc.setTextScale(LH);
    float versionY = H;
    if (W - rc.textWidth("ver: %s", sys::bundleVersion()) - margin < panelRight)
    {
        const float size = std::min(LH, (H - panelTop - 0.2f * margin) / kGlyphHeight);
        rc.setTextScale(size);
        versionY = H + kGlyphTop * size; // the glyphs start at the top edge
    }
    // The width is measured again because the scale may have changed since the test above.
    rc.drawText("ver: %s", W - rc.textWidth("ver: %s", sys::bundleVersion()) - margin, versionY,
                sys::bundleVersion());
    rc.flush();

    rc.setTextScale(LH * 1.4f);
    if (g.statistics_on)
    {
        rc.setTextColor(0.04f, 0.04f, 0.04f, textAlpha);
        drawCentred(rc, "STATISTICS", W / 2.0f, 0.92f * H);
        drawStatistics(g, rc, W, H, LH);
        return;
    }
    rc.setTextColor(0.04f, 0.04f, 0.04f, 1);
    drawCentred(rc, "SETTINGS", W / 2.0f, 0.92f * H);
    drawMainPage(g, ctx, rc, l, LH);
}

void drawAbout(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext || !g.animator)
        return;
    RenderContext& rc = *ctx.renderContext;
    const OverlayMetrics& m = overlayMetrics();
    const float W = m.width, H = m.height, S = m.uiScale;
    clearSceneDepth(rc);
    drawBackButton(g, ctx, 0.1f * W - S * spriteW(ctx, sprites::slot("Menu-Item-Back.tga")) / 2.0f);

    const float s = 0.05f * H;
    const float k = g.iRetina ? 2.0f : 1.0f;
    // The text has risen by k x f pixels. The roll restarts once that passes 5.55 H: at a height
    // of 768 this is 4262.4 pixels, reached at frame 4263, or 2132 with the doubled step. This
    // frame still draws with the old value, when the lines are already past the top.
    const float f = float(g.animator->getFrame());
    // Past its end the roll starts over. The clock is set back here, where
    // the roll is drawn, once for the frame value that ran past the end.
    if (H - k * f < -0.1f * H - float(kCreditLineCount) * s)
        g.animator->setFrame(0);

    rc.setFont(1);
    float y = 0.98f * H;
    // Starts at 1 because each line looks at the entry before it to learn whether it is a heading.
    for (int32_t j = 1; j < kCreditLineCount; ++j)
    {
        const bool heading = creditLines[j - 1].c_str()[0] == '\0';
        // At frame 0 the first line lies at -0.02 H, just under the bottom edge, and it rises from
        // there.
        const float yy = y - (H - k * f);
        if (heading)
        {
            rc.setTextScale(m.lineHeight * 1.1f);
            rc.setTextColor(242.0f / 255.0f, 208.0f / 255.0f, 36.0f / 255.0f, 1);
        }
        else
        {
            rc.setTextScale(m.lineHeight);
            rc.setTextColor(1, 1, 1, 1);
        }
        if (yy > -s && yy - s < H)
            drawCentred(rc, creditLines[j].c_str(), W / 2.0f, yy);
        // Moves down for lines off the screen and for empty entries too. The latter make the gaps
        // between groups, and skipping any line would shift those after it.
        y -= heading ? 1.2f * s : s;
    }
    // The settings pages set no font of their own, so the credits' font must not stay selected.
    rc.setFont(0);
}

// Offers the press to the controls that are live at the moment. With the about or statistics page
// open that is the back corner alone, so the sliders and buttons beneath cannot be reached.
void settingsPress(ScreenInput& in)
{
    GameData& g = in.g;
    const SettingsLayout l = settingsLayout(g, in.ctx);
    if (g.about_on || g.statistics_on)
    {
        pressButton(in, l.close.x, l.close.y, l.close.w, l.close.h);
        return;
    }
    if (g.settings_menu_drag_on != 0)
        return;
    pressButton(in, l.close.x, l.close.y, l.close.w, l.close.h);
    // The buttons' hit rectangles are their drawn ones, at the hit height.
    for (const MenuRect& r : l.buttons)
        pressButton(in, r.x, r.y, r.w, l.hitH);
    for (int32_t i = 0; i < 4; ++i)
    {
        const float value = *sliderValue(g, i);
        // The touch area is two knob widths wide, centred on xb + L x value. The drawn knob can
        // lie up to 0.05 L from that centre, at either end of the bar, and the extra width helps
        // to cover the difference.
        if (!isInputInRect(in, l.xb + l.L * value - l.kw, l.knobRows[i], 2.0f * l.kw, l.kh))
            continue;
        // Stored as index plus one, because 0 means that no slider is held.
        g.settings_menu_drag_on = i + 1;
        // The SFX and crowd sliders start a sound to judge the volume by, and its channel is kept
        // for settingsDrag to adjust and settingsRelease to stop. The added 0.01 starts it above
        // zero even with the slider at the bottom. The controls slider has no sound.
        if (i == 0)
            in.ctx.throttleChannel = playSfx(in.ctx, sfx::kEngineThrottle, 1, g.sfx_volume + 0.01f);
        else if (i == 1 && in.ctx.sound)
            in.ctx.sound->setMusicVolume(g.music_volume);
        else if (i == 2)
            in.ctx.throttleChannel = playSfx(in.ctx, sfx::kCrowdPreview, 1, g.crowd_volume + 0.01f);
    }
}

void settingsDrag(ScreenInput& in)
{
    GameData& g = in.g;
    const int32_t slider = g.settings_menu_drag_on;
    // Also keeps the index for sliderValue within 0 to 3.
    if (slider < 1 || slider > 4 || g.about_on || g.statistics_on)
        return;
    const SettingsLayout l = settingsLayout(g, in.ctx);
    // Touches arrive in points while the layout is in pixels. With the bar starting at 300 and 400
    // long, X = 500 gives 0.5; beyond either end the value is held at 0 or 1.
    const double X = in.x * double(pixelRatio(g.screen_max_x, g.touch_max_x));
    float v = l.L > 0.0f ? float((X - double(l.xb)) / double(l.L)) : 0.0f;
    v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    *sliderValue(g, slider - 1) = v;
    // The value above is stored on each move, but the sound system hears of it just on frames
    // divisible by 3, which spares it a call for every small movement.
    if (!g.ianimator || g.ianimator->getFrame() % 3 != 0)
        return;
    if (slider == 1)
        setSfxChannelVolume(in.ctx, in.ctx.throttleChannel, g.sfx_volume);
    else if (slider == 2 && in.ctx.sound)
        in.ctx.sound->setMusicVolume(g.music_volume);
    else if (slider == 3)
        setSfxChannelVolume(in.ctx, in.ctx.throttleChannel, g.crowd_volume);
}

// The branches run from the topmost page down and each returns, so one release has one effect:
// closing a page, for example, cannot also close the settings beneath it.
void settingsRelease(ScreenInput& in)
{
    GameData& g = in.g;
    const SettingsLayout l = settingsLayout(g, in.ctx);
    const MenuRect& c = l.close;
    if (g.about_on)
    {
        if (releaseButton(in, c.x, c.y, c.w, c.h))
            g.about_on = false;
        return;
    }
    if (g.statistics_on)
    {
        if (releaseButton(in, c.x, c.y, c.w, c.h))
            g.statistics_on = false;
        return;
    }
    if (g.settings_menu_drag_on != 0)
    {
        // The end of a slide presses no button.
        if (g.settings_menu_drag_on == 1 || g.settings_menu_drag_on == 3)
        {
            // Ends the sound that settingsPress started and clears the channel, so that no later
            // volume change goes to a stopped sound.
            stopSfxChannel(in.ctx, in.ctx.throttleChannel);
            in.ctx.throttleChannel = 0;
        }
        g.settings_menu_drag_on = 0;
        return;
    }
    if (releaseButton(in, c.x, c.y, c.w, c.h))
    {
        // Preferences are saved here, on leaving the panel. Until then slider and button changes
        // live in g alone.
        saveUserPrefs(g);
        g.settings_menu_on = false;
        g.settings_menu_drag_on = 0;
        return;
    }
    // Uses the same rectangle as the press, with the hit height and not the drawn one. The chain
    // below stops at the first button that accepts the release.
    auto hit = [&](int32_t i)
    { return releaseButton(in, l.buttons[i].x, l.buttons[i].y, l.buttons[i].w, l.hitH); };
    if (hit(0))
        g.right_handed = !g.right_handed;
    else if (hit(1))
        g.ghost_on = !g.ghost_on;
    else if (hit(2))
        askConfirmation(g, kResetProgress, "CONFIRM", "Do you really want to reset game progress?", "Reset",
                        "Cancel");
    else if (hit(3))
        g.statistics_on = true;
    else if (hit(4))
    {
        // The credits run on this clock, so setting it back before the page opens makes them begin
        // at the bottom edge.
        if (g.animator)
            g.animator->setFrame(0);
        g.about_on = true;
    }
}
