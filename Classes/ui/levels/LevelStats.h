#pragma once
// The two lines under the pause and level-complete buttons that sum up the
// run: one cycling every 50 interface frames through the run's counters
// (best time, tries, flips, then coins and pumpkins where the level has
// them), and the current or finishing time with its difference from the
// record.

#include <string>

class GameData;
struct EngineContext;

struct LevelStatsLine
{
    std::string text;
    float fade = 1.0f; // fades in over the line's first 5 frames and out over its last 4
};
LevelStatsLine levelStatsLine(const GameData& g);

struct LevelTimeLine
{
    std::string text;    // "CURRENT TIME: ..." or "FINISH TIME: ..."
    std::string versus;  // "(+0:01.250)" against the record; empty without one
    bool slower = false; // the difference is drawn red-orange, else green
};
LevelTimeLine levelTimeLine(const GameData& g);

// Both lines centred, in the outline font, alpha 0 to 1 on top of the
// cycling fade; a line wider than maxWidth is drawn smaller to fit it.
// Leaves font 0 current.
void drawLevelStats(GameData& g, EngineContext& ctx, float alpha, float maxWidth);
