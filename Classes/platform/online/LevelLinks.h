#pragma once
// A level link ("zandrel://CODE") that reaches the game while it runs: the
// game leaves the race or the editor it is in, closes the menu panels and
// opens the linked level as a level reached by code.

#include <cstdint>
#include <string>
#include <string_view>

class GameData;
class OnlineLevelService;
struct EngineContext;

// Returns true in every case, as the platform expects; a link whose host is
// not a level code changes nothing. Unlike a launch link, this keeps
// gameStarted, so the lifecycle saves go on working. online opens the level.
bool handleOpenURL(OnlineLevelService& online, GameData& g, EngineContext& ctx, std::string_view url);

// Before the game has started a link is only remembered, as one given at
// launch is, and the start-up opens it.
void rememberLaunchLink(GameData& g, std::string_view url);

// The level link this game took and has not opened yet, for the next start
// to open if this game ends first. This is the game's own bookkeeping, kept
// apart from run_online and its fellows, which the link and download rules
// set and clear for their own ends. A link is pending from when it is taken
// (given at launch, kept by the last game, or handed over by a later start)
// until its own open, the first of its level after it was taken, has loaded
// the level or failed, or was given up for another level's (only one open
// waits for a download under way): then it is spent, and no later open of
// the same level brings it back.
class PendingLink
{
  public:
    explicit PendingLink(OnlineLevelService& online);
    ~PendingLink();
    PendingLink(const PendingLink&) = delete;
    PendingLink& operator=(const PendingLink&) = delete;

    // A link without a level code is not taken; one taken replaces the last.
    void take(std::string_view url);
    // The pending link as a link again ("zandrel://CODE"); empty when none is.
    std::string left() const;

  private:
    OnlineLevelService& m_online;
    std::string m_code; // empty: none taken
    int32_t m_id = -1;
    uint64_t m_open = 0; // its own open, once asked for
};
