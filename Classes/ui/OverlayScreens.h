#pragma once
// Which screens the overlay draws in a frame: the one of the game state,
// then the panels open over it, in this order.

#include <cstdint>

class GameData;
struct EngineContext;

enum class OverlayScreen : int32_t
{
    MainMenu,
    LevelSelect,
    RideHud,
    LevelComplete,
    PauseMenu,
    EditorHud,
    UserLevels,
    EditorMenu,
    Settings,
    About,
    MoreGames,
    Achievements,
};

struct OverlayScreenList
{
    // One screen of the state, and at most the three kinds of panel.
    OverlayScreen screens[4] = {};
    int32_t count = 0;
};

OverlayScreenList overlayScreens(const GameData& g);
void drawOverlayScreen(OverlayScreen screen, GameData& g, EngineContext& ctx);
