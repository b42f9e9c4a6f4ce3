// What touches do on the main menu and in the rider chooser.
#include <cmath>

#include "assets/ScreenAssets.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/InputDispatch.h"
#include "ui/levels/LevelSelect.h"
#include "ui/menu/TitleHooks.h"
#include "ui/menu/TitleLayout.h"
#include "ui/menu/TitleScreen.h"
#include "xt/base/Log.h"

namespace
{

// Used both for the fade counter and as the length of the crossfade, so a change shows 10 frames
// of fading out and 10 of fading in.
constexpr int32_t kChooserFadeFrames = 20;

bool inside(const ScreenInput& i, const MenuRect& r)
{
    return isInputInRect(i, r.x, r.y, r.w, r.h);
}

bool released(const ScreenInput& i, const MenuRect& r)
{
    return releaseButton(i, r.x, r.y, r.w, r.h);
}

// The tab whose rectangle holds the point; of two that overlap, the one
// drawn on top (the later).
int32_t tabAt(const ScreenInput& in, const MenuRect (&rects)[5])
{
    // Searching from the last tab down finds the upper one first. A rectangle without width stands
    // for a tab that can't be hit.
    for (int32_t i = 4; i >= 0; --i)
        if (rects[i].w > 0.0f && inside(in, rects[i]))
            return i;
    return -1;
}

// character_menu_on takes its new value at once, while the picture still crossfades. Until
// character_menu_fading is back at 0, the selector, the rider area and the chooser's release
// ignore touches. Its sign gives the direction: positive while opening.
void startChooserChange(GameData& g, bool open)
{
    g.character_menu_on = open;
    g.character_menu_fading = open ? kChooserFadeFrames : -kChooserFadeFrames;
    g.le_cam_change_duration = float(kChooserFadeFrames);
    g.le_cam_change_timer = g.le_cam_change_duration;
}

// The user-levels tab: the menu scene gives way to the level cards.
void openUserLevels(ScreenInput& in)
{
    // The menu scene is unloaded before the cards are loaded, so the two sets need not be held at
    // the same time.
    openUserLevelsScreen(in.g, in.ctx);
    unloadMainMenuScene(in.ctx, in.ctx.lowRes != 0);
    loadLevelCards(in.ctx, in.ctx.lowRes != 0);
}

// Sets the mode of the third under the point; true when it changed.
bool checkpointModeStep(ScreenInput& in)
{
    GameData& g = in.g;
    const int32_t mode = checkpointModeAt(in);
    // Outside the selector nothing changes. On the mode already chosen only the leaderboard page
    // is set to it, as that page can differ from the played mode.
    if (mode < 0 || mode == g.player_checkpoints)
    {
        if (mode >= 0)
            g.leaderboard_checkpoints = mode;
        return false;
    }
    // The stars are counted per mode, so the total that drawMenu shows has to be counted again
    // with the change.
    g.player_checkpoints = g.leaderboard_checkpoints = mode;
    g.countStarsUnlocked(mode);
    if (g.gc_available)
    {
        // The old mode's rows go before the new lists are asked for, so they never stand under the
        // new title. Without a hook the lists stay empty.
        g.topTenGlobalCount = 0;
        g.topTenFriendsCount = 0;
        if (titleHooks().reloadTopLists)
            titleHooks().reloadTopLists(g);
    }
    return true;
}

// The touch-to-pixel ratio of the window (1, or 2 on a high-density display).
double touchRatio(const GameData& g)
{
    // A screen of 2048 over a touch range of 1024 gives 2. A missing touch range, or one larger
    // than the screen, counts as 1.
    return g.touch_max_x > 0 && g.screen_max_x >= g.touch_max_x ? double(g.screen_max_x / g.touch_max_x)
                                                                : 1.0;
}

} // namespace

// One shared set for the whole program. A hook may be empty, so test it before calling, as the
// handlers here do.
TitleHooks& titleHooks()
{
    static TitleHooks hooks;
    return hooks;
}

// The selector is cut into thirds for extra, some and no checkpoints, from left to right. With its
// left edge at 300 and a width of 300, a point at 450 falls in the middle third and gives mode 0.
// Returns -1 outside.
int32_t checkpointModeAt(const ScreenInput& in)
{
    const TitleLayout l = titleLayout(in.g, in.ctx);
    const MenuRect& s = l.selector;
    const float third = s.w / 3.0f;
    const int32_t modes[3] = {1, 0, 2};
    for (int32_t i = 0; i < 3; ++i)
        if (isInputInRect(in, s.x + third * float(i), s.y, third, s.h))
            return modes[i];
    return -1;
}

void mainMenuPress(ScreenInput& in)
{
    GameData& g = in.g;
    const TitleLayout l = titleLayout(g, in.ctx);
    // One click for the button drawn on top of the point.
    bool clicked = pressButton(in, l.moreGames.x, l.moreGames.y, l.moreGames.w, l.moreGames.h);
    // Once a button has taken the press, the || keeps the later ones from being asked, so their
    // click isn't played as well.
    clicked = clicked || pressButton(in, l.settings.x, l.settings.y, l.settings.w, l.settings.h);
    if (g.gc_available)
    {
        clicked = clicked ||
                  pressButton(in, l.achievements.x, l.achievements.y, l.achievements.w, l.achievements.h);
        clicked = clicked ||
                  pressButton(in, l.leaderboards.x, l.leaderboards.y, l.leaderboards.w, l.leaderboards.h);
    }
    if (!clicked && tabAt(in, l.tabPress) >= 0)
    {
        playPressClick(in);
        clicked = true;
    }
    // The selector lies over the rider area and answers for itself.
    const bool onSelector = inside(in, l.selector);
    if (!clicked && !onSelector &&
        (isInputInRect(in, 0.3f * l.W, 0.85f * l.H, 0.4f * l.W, 0.4f * l.H) ||
         isInputInRect(in, 0.35f * l.W, 0.45f * l.H, 0.3f * l.W, 0.3f * l.H)))
        playPressClick(in);
    // The selector acts on the press, not on the release. Setting le_drag_down lets mainMenuDrag
    // go on changing the mode while the finger slides.
    if (g.character_menu_fading == 0 && onSelector)
    {
        playReleaseClick(in);
        g.le_drag_down = true;
        checkpointModeStep(in);
    }
}

void mainMenuDrag(ScreenInput& in)
{
    GameData& g = in.g;
    if (!g.le_drag_down || g.character_menu_fading != 0)
        return;
    const TitleLayout l = titleLayout(g, in.ctx);
    if (!inside(in, l.selector))
        return;
    const int32_t before = g.player_checkpoints;
    const int32_t mode = checkpointModeAt(in);
    // The click is decided before checkpointModeStep stores the mode; afterwards the two would be
    // equal and a change would make no sound.
    if (mode >= 0 && mode != before)
        playReleaseClick(in);
    checkpointModeStep(in);
}

void mainMenuRelease(ScreenInput& in)
{
    GameData& g = in.g;
    const TitleLayout l = titleLayout(g, in.ctx);
    TitleHooks& hooks = titleHooks();
    // One click opens one screen: the first button that holds the point acts.
    if (released(in, l.moreGames))
    {
        if (hooks.openMoreGames)
            hooks.openMoreGames(g, in.ctx);
    }
    else if (released(in, l.settings))
    {
        g.settings_menu_on = true;
        g.settings_menu_drag_on = 0;
    }
    else if (g.gc_available && released(in, l.achievementsRelease))
    {
        if (hooks.showAchievements)
            hooks.showAchievements(g);
    }
    else if (g.gc_available && released(in, l.leaderboardsRelease))
    {
        if (hooks.showLeaderboards)
            hooks.showLeaderboards(g);
    }
    else
    {
        // The tabs come after the buttons, so a button wins where they overlap. Tab 4 is the user
        // levels; 0 to 3 go to selectLevelsTab.
        const int32_t tab = tabAt(in, l.tabRelease);
        if (tab >= 0)
        {
            playReleaseClick(in);
            xt::logPrintf("Main menu: opening the level list of tab %d\n", tab);
        }
        if (tab == 4)
            openUserLevels(in);
        else if (tab >= 0)
            selectLevelsTab(g, in.ctx, tab);
        else if (g.character_menu_fading == 0 && released(in, l.riderArea))
        {
            // The carousel is placed on the current rider before the chooser starts to fade in.
            g.character_menu_offset = chooserOffsetFor(g.player_character, l.spacing);
            startChooserChange(g, true);
        }
    }
    // Ends the selector's drag whichever branch ran.
    g.le_drag_down = false;
}

// A drag starts only inside the carousel band. Clearing drag_fade drops the movement left over
// from the drag before.
void chooserPress(ScreenInput& in)
{
    GameData& g = in.g;
    const TitleLayout l = titleLayout(g, in.ctx);
    if (!pressButton(in, l.carouselBand.x, l.carouselBand.y, l.carouselBand.w, l.carouselBand.h))
        return;
    g.le_drag_down = true;
    g.le_drag_start = g.le_drag_prev = point{in.x, in.y};
    g.drag_fade = 0.0f;
}

void chooserDrag(ScreenInput& in)
{
    GameData& g = in.g;
    if (!g.le_drag_down)
        return;
    // Touch units to pixels, so the carousel follows the pointer.
    const double ratio = touchRatio(g);
    // With a ratio of 2, a step of 6 touch units moves the carousel 12 pixels. That is over the
    // limit of 10, so the touch stops being a tap.
    const double dx = (in.x - g.le_drag_prev.x) * ratio;
    const double dy = (in.y - g.le_drag_prev.y) * ratio;
    g.character_menu_offset += float(dx);
    g.drag_fade = float(dx);
    g.le_drag_prev = point{in.x, in.y};
    if (std::fabs(dx) > 10.0 || std::fabs(dy) > 10.0)
        g.le_drag_start = point{-100.0, -100.0}; // no longer a tap
}

void chooserRelease(ScreenInput& in)
{
    GameData& g = in.g;
    if (g.character_menu_fading != 0)
        return;
    playReleaseClick(in);
    const TitleLayout l = titleLayout(g, in.ctx);
    // The point (-100, -100) is the mark that chooserDrag leaves when the touch has moved too far.
    const bool tap = !(g.le_drag_start.x == -100.0 && g.le_drag_start.y == -100.0);
    // A tap on a neighbour pushes the carousel by a third of the spacing through drag_fade: to the
    // right for the left rider, to the left for the right one.
    if (tap && inside(in, l.leftRider))
        g.drag_fade += l.spacing / 3.0f;
    if (tap && inside(in, l.rightRider))
        g.drag_fade -= l.spacing / 3.0f;
    // Both buttons just close the chooser; no rider is stored here.
    if (inside(in, l.select) || inside(in, l.back))
        startChooserChange(g, false);
    g.le_drag_down = false;
}
