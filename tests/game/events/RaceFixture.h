/*
 * Gives each test a GameData singleton reset before it and again after it, so no state leaks
 * between tests. The constructor then puts the game into a running race with controls on, and
 * SoundLog keeps the calls made on RaceSound in order, for tests to read by index or by kind.
 */
#pragma once
// A fresh game state with its matrices and a player, and a sound outlet that
// logs what the race rules play.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/RidingStats.h"
#include "state/GameData.h"

struct PlayedSound
{
    std::string kind; // "voice", "cue" or "crowd"
    int id = 0;
    float volume = 0.0f;
};

class SoundLog final : public RaceSound
{
  public:
    void voice(int32_t, int32_t voice, float volume) override { played.push_back({"voice", voice, volume}); }
    void cue(int32_t sfxId, float volume) override { played.push_back({"cue", sfxId, volume}); }
    // The crowd call carries no id, so the entry gets 0 and is told apart by its kind.
    void crowd(float volume) override { played.push_back({"crowd", 0, volume}); }
    int count(const std::string& kind) const
    {
        int n = 0;
        for (const PlayedSound& s : played)
            n += s.kind == kind;
        return n;
    }
    std::vector<PlayedSound> played;
};

class RaceFixture : public testing::Test
{
  protected:
    RaceFixture()
    {
        g.screen_max_x = g.touch_max_x = 1024;
        g.screen_max_y = g.touch_max_y = 768;
        g.setStartValues();
        g.player = new Player;
        g.game_state = GameState::Race;
        g.controls_enabled = true;
        g.sfx_volume = 1.0f;
        g.player_checkpoints = 0;
    }
    // Runs after the destructors and members of derived fixtures, so a b2World held there is
    // already gone. Those fixtures must clear their pointers to it first.
    ~RaceFixture() override { GameData::resetForTests(); }

    static GameData& freshGameData()
    {
        GameData::resetForTests();
        return GameData::instance();
    }

    // Initialised before the constructor body runs, so the reset is over before any field is set.
    GameData& g = freshGameData();
    SoundLog sound;
};
