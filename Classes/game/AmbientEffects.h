#pragma once
// The world's life that the frame makes by itself: smoke and sparks of lit
// barrels and bombs, the exhaust, the music's slow swell, the countdown's
// display and the level-unlock animation.

class GameData;
struct EngineContext;

void emitBarrelSmoke(GameData& g);
void emitExhaust(GameData& g);
void updateMusicLevel(GameData& g, EngineContext& ctx);
void updateCountdownDisplay(GameData& g);
void advanceLevelUnlock(GameData& g);
