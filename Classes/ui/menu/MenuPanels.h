#pragma once
// The title screen's three service panels, each over the dimmed menu and
// closed with Back: the more-games panel with today's featured level, the
// achievements and the leaderboard of the current checkpoint mode.

class GameData;
struct EngineContext;
struct ScreenInput;

void drawMoreGames(GameData& g, EngineContext& ctx);
// The achievements panel, or the leaderboard panel while gc_leaderboards_on.
void drawAchievements(GameData& g, EngineContext& ctx);
// Input of whichever of the three is open.
void moreGamesPress(ScreenInput& in);
void moreGamesRelease(ScreenInput& in);

// The name the panel gives an achievement of the service.
const char* achievementTitle(const char* identifier);
