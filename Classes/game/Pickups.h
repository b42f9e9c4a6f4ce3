#pragma once
// Pickups: what the bike touched during the physics step (the contact queue
// of GameData, filled by the contact listener as element uids) turned into
// collected coins, pumpkins, jet-packs and golden mascots, lit fuses,
// crumbling ice and animal calls.

#include <cstdint>

class GameData;
class RaceSound;

inline constexpr const char* kCoinAchievement = "achievement.collect_5000_coins";

class PickupRules
{
  public:
    // Stage 13: every queued contact in order; removed elements are skipped,
    // so a pickup touched by several bike parts counts once.
    void processPickups(GameData& gd, RaceSound& sound);

    int32_t lastJetpackVoice = -1;
};

// The achievement share of a coin total: total / 5000 x 100, 100 from 5000 on.
float coinAchievementPercent(int32_t totalCoins);
