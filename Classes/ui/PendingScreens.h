#pragma once
// The screens the overlay calls that are not built yet. Each draws nothing
// until its own file takes its place: the screen's change removes its line
// here and in PendingScreens.cpp.

class GameData;
struct EngineContext;

void drawMainMenu(GameData& g, EngineContext& ctx);
void drawLevelSelect(GameData& g, EngineContext& ctx);
void drawLevelComplete(GameData& g, EngineContext& ctx);
void drawPauseMenu(GameData& g, EngineContext& ctx);
void drawUserLevels(GameData& g, EngineContext& ctx);
void drawEditorMenu(GameData& g, EngineContext& ctx);
void drawSettings(GameData& g, EngineContext& ctx);
void drawAbout(GameData& g, EngineContext& ctx);
void drawMoreGames(GameData& g, EngineContext& ctx);
void drawAchievements(GameData& g, EngineContext& ctx);
