/*
 * Turns the game state and the flags of the open panels into a short ordered list, and draws an
 * entry of that list through a function table indexed by the enum. Choosing reads GameData without
 * changing it; the caller then walks the list in order, so panels come after the screen they lie
 * over.
 */
#include "ui/OverlayScreens.h"

#include <cstddef>

#include "state/GameData.h"
#include "ui/RideHud.h"
#include "ui/editor/EditorMenu.h"
#include "ui/editor/EditorScreen.h"
#include "ui/levels/LevelSelect.h"
#include "ui/menu/MenuPanels.h"
#include "ui/menu/TitleScreen.h"
#include "ui/race/EndScreens.h"
#include "ui/userlevels/UserLevels.h"

OverlayScreenList overlayScreens(const GameData& g)
{
    OverlayScreenList list;
    // There is no bounds check here. The tests of game_state exclude one another, so a new entry
    // that can join the others needs a larger array.
    auto add = [&list](OverlayScreen s) { list.screens[list.count++] = s; };
    const bool panelOpen =
        g.settings_menu_on || g.about_on || g.achievements_on || g.gc_leaderboards_on || g.moregames_menu_on;
    // The start-up menu looks like the main menu; the start-up, the replay and the
    // upload frame draw no screen.
    if ((g.game_state == GameState::MainMenu || g.game_state == GameState::StartupMenu) && !panelOpen)
        add(OverlayScreen::MainMenu);
    if (g.game_state == GameState::LevelSelect)
        add(OverlayScreen::LevelSelect);
    if (g.game_state == GameState::Race)
        // The finish camera keeps the riding HUD over a finished race.
        add(!g.isFinished || g.camera_mode ? OverlayScreen::RideHud : OverlayScreen::LevelComplete);
    if (g.game_state == GameState::Paused)
        add(OverlayScreen::PauseMenu);
    if (g.game_state == GameState::LevelEditor)
        add(OverlayScreen::EditorHud);
    if (g.game_state == GameState::UserLevels)
        add(OverlayScreen::UserLevels);
    if (g.game_state == GameState::EditorMenu)
        add(OverlayScreen::EditorMenu);
    // About takes the place of Settings and needs settings_menu_on as well.
    if (g.settings_menu_on)
        add(g.about_on ? OverlayScreen::About : OverlayScreen::Settings);
    if (g.moregames_menu_on)
        add(OverlayScreen::MoreGames);
    if (g.achievements_on || g.gc_leaderboards_on)
        add(OverlayScreen::Achievements);
    return list;
}

void drawOverlayScreen(OverlayScreen screen, GameData& g, EngineContext& ctx)
{
    using Draw = void (*)(GameData&, EngineContext&);
    // In OverlayScreen's order.
    static constexpr Draw kDraw[] = {
        drawMainMenu,   drawLevelSelect, drawRideHud,  drawLevelComplete, drawPauseMenu, drawEditorHud,
        drawUserLevels, drawEditorMenu,  drawSettings, drawAbout,         drawMoreGames, drawAchievements,
    };
    // This checks the table's length, not its order: two swapped entries still compile, and so
    // does an enumerator added after Achievements, which would index past the end.
    static_assert(sizeof kDraw / sizeof kDraw[0] == size_t(OverlayScreen::Achievements) + 1);
    kDraw[size_t(screen)](g, ctx);
}
