#pragma once
// The title screen: the main menu, the rider chooser that opens over it, and
// the settings panel with its statistics and about pages. Each screen's
// drawing (called by the overlay pass) and its input branches (called by the
// input dispatch while game_state is GameState::MainMenu).

#include <cstdint>
#include <string>

class GameData;
struct EngineContext;
class RenderContext;
struct ScreenInput;

// Which of the menu and the chooser a frame shows, and how opaque: the old
// screen fades out over the first half of le_cam_change_duration, the new
// one in over the second.
struct MenuCrossfade
{
    bool chooser = false;
    float alpha = 1.0f; // nothing is drawn at 0 or below
};
MenuCrossfade menuCrossfade(bool chooserOn, float timer, float duration);

void drawMainMenu(GameData& g, EngineContext& ctx);
// Lets the title screen's sprites cover the menu scene wherever it lies.
void clearSceneDepth(RenderContext& rc);
void drawSettings(GameData& g, EngineContext& ctx);
void drawAbout(GameData& g, EngineContext& ctx);

// A leaderboard row as the menu shows it: 20 characters or fewer whole,
// longer ones cut to 18 and "..".
std::string leaderboardRowText(const std::string& text);
// The menu's top lists: up to three world rows and five friends rows, the
// player's own (tinted) under his alias.
struct LeaderboardRow
{
    std::string text;
    bool own = false;
};
struct LeaderboardRows
{
    LeaderboardRow world[3];
    int32_t worldCount = 0;
    LeaderboardRow friends[5];
    int32_t friendsCount = 0;
};
LeaderboardRows leaderboardRows(const GameData& g, const std::string& alias);

// The statistics page: row i's label and value (i from 0 to 12).
inline constexpr int32_t kStatisticsRowCount = 13;
const char* statisticsLabel(int32_t i);
std::string statisticsValue(const GameData& g, int32_t i);

// The checkpoint mode that a point over the selector picks (1 left third, 0
// middle, 2 right), or -1 off the selector.
int32_t checkpointModeAt(const ScreenInput& in);

void mainMenuPress(ScreenInput& in);
void mainMenuDrag(ScreenInput& in);
void mainMenuRelease(ScreenInput& in);
void chooserPress(ScreenInput& in);
void chooserDrag(ScreenInput& in);
void chooserRelease(ScreenInput& in);
void settingsPress(ScreenInput& in);
void settingsDrag(ScreenInput& in);
void settingsRelease(ScreenInput& in);
