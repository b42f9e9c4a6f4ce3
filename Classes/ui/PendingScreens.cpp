#include "ui/PendingScreens.h"

// Empty until each screen is built.
void drawMainMenu(GameData&, EngineContext&) {}
void drawLevelSelect(GameData&, EngineContext&) {}
void drawLevelComplete(GameData&, EngineContext&) {}
void drawPauseMenu(GameData&, EngineContext&) {}
void drawUserLevels(GameData&, EngineContext&) {}
void drawEditorMenu(GameData&, EngineContext&) {}
void drawSettings(GameData&, EngineContext&) {}
void drawAbout(GameData&, EngineContext&) {}
void drawMoreGames(GameData&, EngineContext&) {}
void drawAchievements(GameData&, EngineContext&) {}
