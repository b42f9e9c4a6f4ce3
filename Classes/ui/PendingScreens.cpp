#include "ui/PendingScreens.h"

// Empty until each screen is built.
void drawMoreGames(GameData&, EngineContext&) {}
void drawAchievements(GameData&, EngineContext&) {}
