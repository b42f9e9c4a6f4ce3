#pragma once
// The title screen's three service panels, each over the dimmed menu and
// closed with Back: the more-games panel with today's featured level, the
// achievements and the leaderboard of the current checkpoint mode.

#include <functional>
#include <string>

#include "ui/ScreenRect.h"

class GameData;
struct EngineContext;
struct ScreenInput;

// The featured card at the foot of the more-games panel and the four lines
// beside it ("Today's featured", "user level:", the level's name, "Tap to
// play"), each at its size, smaller where it would run under the card or
// past the panel. width(text, size) measures a line.
struct FeaturedText
{
    std::string text;
    float x = 0.0f;
    float y = 0.0f; // the line's anchor, the top of its line
    float size = 0.0f;
    float width = 0.0f;
};
struct FeaturedLayout
{
    ScreenRect panel;
    ScreenRect card;
    FeaturedText lines[4];
};
FeaturedLayout featuredLayout(const EngineContext& ctx, float W, float H, const std::string& name,
                              const std::function<float(const std::string&, float)>& width);

void drawMoreGames(GameData& g, EngineContext& ctx);
// The achievements panel, or the leaderboard panel while gc_leaderboards_on.
void drawAchievements(GameData& g, EngineContext& ctx);
// Input of whichever of the three is open.
void moreGamesPress(ScreenInput& in);
void moreGamesRelease(ScreenInput& in);

// The name the panel gives an achievement of the service.
const char* achievementTitle(const char* identifier);
