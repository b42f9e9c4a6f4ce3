#pragma once
// The two screens that stand over a stopped race: the level-complete screen
// after the finish (GameState::Race, finished, no free camera) and the pause
// screen (GameState::Paused). The overlay pass draws one of them every frame; they
// change no game state, except that the level-complete screen plays the star
// cues as its stars turn.

class GameData;
struct EngineContext;

void drawLevelComplete(GameData& g, EngineContext& ctx);
void drawPauseMenu(GameData& g, EngineContext& ctx);
