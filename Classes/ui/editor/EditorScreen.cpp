// The editor layer's plan (what shows where this frame) and its drawing.
#include "ui/editor/EditorScreen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/Overlay.h"
#include "ui/editor/EditorKinds.h"
#include "world/PropCatalogue.h"

namespace editor
{
namespace
{

// A button's rectangle from its sprite's size: each button has one formula,
// evaluated with the normal sprite for the hit and with the pressed sprite
// for drawing it pressed.
using Place = Rect (*)(float W, float H, Size s);

// A tool button as constant data. The placing lambdas capture nothing, which lets them convert to
// the plain function pointer and keeps the tables constexpr.
struct Button
{
    int32_t normal; // sprite slots
    int32_t pressed;
    Place place;
    float z;
};

// The inputs of one frame, gathered so that each button call needs only its list and table entry.
// It holds references, so it must not outlive the call that built it.
struct Planner
{
    const GameData& g;
    const EngineContext& ctx;
    float W, H, S;
    double touchX, touchY;
    HudPlan& plan;

    // Adds one sprite to the list, normal or pressed. It copies plan.alpha, which therefore has to
    // be set beforehand.
    void button(std::vector<HudSprite>& out, const Button& b)
    {
        const Size normal = spriteSize(ctx, b.normal, S);
        const Rect r = b.place(W, H, normal);
        // The hit is tested on the normal sprite's rectangle even while the pressed one shows, so
        // a pressed sprite of another size cannot shift the touch area under a resting finger.
        const bool down = isTouchInButton(g.flip_screen, touchX, touchY, r.x, r.y, r.w, r.h);
        if (!down)
        {
            out.push_back({b.normal, r, plan.alpha, b.z});
            return;
        }
        // Placing again with the pressed size keeps the anchoring: at W = 1000 a menu button 80
        // wide starts at 920, a pressed one 100 wide at 900, and both end at the right edge.
        out.push_back({b.pressed, b.place(W, H, spriteSize(ctx, b.pressed, S)), plan.alpha, b.z});
    }
};

constexpr Button kEditorMenu{sprites::slot("button_pause.tga"), sprites::slot("button_pause_pressed.tga"),
                             [](float W, float H, Size s) {
                                 // The rectangle's y is its top edge, with y up, so H hangs a
                                 // button from the top of the screen.
                                 return Rect{W - s.w, H, s.w, s.h};
                             },
                             6.8f};
constexpr Button kCameraZoom{sprites::slot("Level-Editor-Item-Camera.tga"),
                             sprites::slot("Level-Editor-Item-Camera-Pressed.tga"),
                             [](float W, float, Size s) {
                                 // A top edge at s.h puts the bottom edge at 0, so the button
                                 // stands on the lower border whatever its sprite's height.
                                 return Rect{0.55f * W, s.h, s.w, s.h};
                             },
                             6.8f};
constexpr Button kSnapOn{sprites::slot("Level-Editor-Item-SnapOn.tga"),
                         sprites::slot("Level-Editor-Item-SnapOn-Pressed.tga"),
                         [](float W, float, Size s) {
                             return Rect{0.1f * W, s.h, s.w, s.h};
                         },
                         6.8f};
// Shares the placing formula of kSnapOn, because the two are states of one toggle and only one
// shows at a time.
constexpr Button kSnapOff{sprites::slot("Level-Editor-Item-SnapOff.tga"),
                          sprites::slot("Level-Editor-Item-SnapOff-Pressed.tga"), kSnapOn.place, 6.8f};
constexpr Button kLocations{sprites::slot("Level-Editor-Item-Locations.tga"),
                            sprites::slot("Level-Editor-Item-Locations-Pressed.tga"),
                            [](float W, float, Size s) {
                                return Rect{0.65f * W, s.h, s.w, s.h};
                            },
                            6.0f};
constexpr Button kTestRide{sprites::slot("Level-Editor-Item-TestLevel.tga"),
                           sprites::slot("Level-Editor-Item-TestLevel-Pressed.tga"),
                           [](float W, float H, Size s) {
                               return Rect{0.7f * W, H, s.w, s.h};
                           },
                           6.0f};
constexpr Button kDelete{sprites::slot("Level-Editor-Item-Delete.tga"),
                         sprites::slot("Level-Editor-Item-Delete-Pressed.tga"),
                         [](float W, float, Size s) {
                             return Rect{W - s.w, s.h, s.w, s.h};
                         },
                         6.8f};
constexpr Button kTexture{sprites::slot("Level-Editor-Item-Texture.tga"),
                          sprites::slot("Level-Editor-Item-Texture-Pressed.tga"),
                          [](float W, float, Size s) {
                              return Rect{0.31f * W, s.h, s.w, s.h};
                          },
                          6.0f};

// Adds the entries that are in or near the view, with positions worked out from the scroll offset.
// Item.entry keeps the index in the full list, since skipped entries make it differ from the place
// in plan.palette.
void planPalette(const GameData& g, float H, float S, HudPlan& plan)
{
    const int32_t n = getVisibleObjectsCount(g);
    // A margin of one whole row at either end, so an entry whose centre has left the screen is
    // kept while part of it may still show.
    const float band = 90.0f * S;
    for (int32_t i = 0; i < n; ++i)
    {
        // Centres lie 90 units apart, the first 45 below the top. With H = 640, S = 1 and no
        // scroll, entry 2 stands at 640 - 225 = 415; an offset of -100 lifts it to 515. The cast
        // drops the fraction to keep whole pixels.
        const float y = float(int32_t(H - g.le_dash_off - (90.0f * float(i) + 45.0f) * S));
        if (y - band > H || y + band < 0.0f)
            continue; // scrolled out of sight
        const le_object e = getVisibleLeObject(g, i);
        PaletteItem item;
        item.entry = i;
        item.type = e.uid;
        item.x = float(int32_t(40.0f * S));
        item.y = y;
        // A max_count below 1 means no limit, so such a kind is never used up.
        const bool usedUp = e.max_count >= 1 && e.current_count >= e.max_count;
        // Both cases round down to a whole step of 255: at a layer alpha of 0.5 a used-up entry
        // gets 17 / 255 and any other 127 / 255.
        item.alpha =
            usedUp ? std::trunc(35.0f * plan.alpha) / 255.0f : std::floor(255.0f * plan.alpha) / 255.0f;
        item.badge = e.max_count > 0;
        // Clamped because a level may hold more than the limit: 5 placed of 3 allowed shows 0, not
        // -2.
        item.left = std::max(e.max_count - e.current_count, 0);
        plan.palette.push_back(item);
    }
}

} // namespace

// Works out the frame without drawing or changing the game state. Each list is filled in the order
// in which its sprites are later drawn.
HudPlan planEditorHud(const GameData& g, const EngineContext& ctx, float W, float H, float S, double touchX,
                      double touchY)
{
    HudPlan plan;
    // Comes first, since every sprite and palette entry below takes its alpha from the plan.
    plan.alpha = hudAlpha(g.element_selected_timer);
    Planner p{g, ctx, W, H, S, touchX, touchY, plan};

    // Up to two elements still count as an empty level; the pictures go once a third is placed.
    if (g.show_le_help && g.propCount <= 2)
    {
        constexpr std::pair<int32_t, float> kPictures[] = {{sprites::slot("Tutorial-Screen-03.tga"), 0.1f},
                                                           {sprites::slot("Tutorial-Screen-04.tga"), 0.6f}};
        for (const auto& [slot, x] : kPictures)
        {
            const Size s = spriteSize(ctx, slot, S * 1.13f);
            // The top edge is half the picture's height above the middle: with H = 640 and a
            // height of 200 it spans 420 down to 220.
            plan.before.push_back({slot, {x * W, H / 2 + s.h / 2, s.w, s.h}, plan.alpha, 6.8f});
        }
    }
    p.button(plan.before, kEditorMenu);
    p.button(plan.before, kCameraZoom);
    p.button(plan.before, g.le_snap_on ? kSnapOn : kSnapOff);
    p.button(plan.before, kLocations);
    p.button(plan.before, kTestRide);

    planPalette(g, H, S, plan);

    const int32_t white = sprites::slot("white01.png");
    // The strip is sized from H alone, so a wider screen does not widen it.
    plan.after.push_back({white, {0, H, 0.12f * H, H}, 0.4f * plan.alpha, -1.0f});
    // The length of the whole list, using the same 90 units per entry as planPalette; change both
    // together. With H = 640 and L = 900 the bar is 640 x 640 / 900, about 455 high, and an offset
    // of -90 lowers its top by 64.
    const float L = 90.0f * float(getVisibleObjectsCount(g)) * S;
    if (L > 0.0f) // an empty palette has nothing to scroll
        plan.after.push_back(
            {white, {0.11f * H, H + H * g.le_dash_off / L, 0.008f * H, H * H / L}, plan.alpha, 0});

    // A negative index means no selection, and one past the current count is ignored as well.
    if (g.le_selected_element >= 0 && g.le_selected_element < g.propCount)
    {
        if (const myElement* e = g.getElement(g.le_selected_element))
        {
            // The start and finish markers get no delete button, though they may still get the
            // texture button below.
            if (e->type != kStartMarker && e->type != kFinishMarker)
                p.button(plan.after, kDelete);
            if (e->can_change_texture)
                p.button(plan.after, kTexture);
        }
    }
    return plan;
}

} // namespace editor

namespace
{

// The slot subscripts uiSprites unchecked, so the lists must carry valid slots. The colour factors
// of 1 leave the sprites untinted.
void drawSprites(EngineContext& ctx, const std::vector<editor::HudSprite>& list)
{
    for (const editor::HudSprite& s : list)
        drawSpriteQuadDefault(ctx, ctx.uiSprites[s.slot], s.rect.x, s.rect.y, s.rect.w, s.rect.h, 1, 1, 1,
                              s.alpha, s.z);
}

} // namespace

// Plans and draws in one go. The touch comes from the same metrics as the sizes, so the pressed
// look matches this frame's layout.
void drawEditorHud(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    RenderContext& rc = *ctx.renderContext;
    const OverlayMetrics& m = overlayMetrics();
    const float W = m.width, H = m.height, S = m.uiScale;
    const editor::HudPlan plan = editor::planEditorHud(g, ctx, W, H, S, m.touchX, m.touchY);
    rc.setEffect(EffectAlphaTestAndBlendColorize);
    drawSprites(ctx, plan.before);
    editor::drawPalette(g, ctx, plan, S, m.lineHeight);
    // The palette's own drawing comes in between, so the effect is set again instead of being
    // relied on.
    rc.setEffect(EffectAlphaTestAndBlendColorize);
    drawSprites(ctx, plan.after);
}
