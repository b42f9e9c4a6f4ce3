#include "ui/PendingScreens.h"

// Empty until each screen is built.
void drawUserLevels(GameData&, EngineContext&) {}
void drawEditorMenu(GameData&, EngineContext&) {}
void drawMoreGames(GameData&, EngineContext&) {}
void drawAchievements(GameData&, EngineContext&) {}
