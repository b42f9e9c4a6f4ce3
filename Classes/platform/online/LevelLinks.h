#pragma once
// A level link ("zandrel://CODE") that reaches the game while it runs: the
// game leaves the race or the editor it is in, closes the menu panels and
// opens the linked level as a level reached by code.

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

// A link the game took and has not opened yet, as a link again
// ("zandrel://CODE"), for the next start to open once this game has ended;
// empty when there is none. That is one remembered before the start-up was
// complete, or one (a launch link the start-up opened, too) whose own level
// is still coming (OnlineLevelService::levelComing). Once its level has
// loaded, or its fetch has failed, the link is spent, whatever download runs
// then.
std::string linkLeftPending(const GameData& g, bool startupComplete, const OnlineLevelService& online);
