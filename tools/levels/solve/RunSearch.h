// The search for a run of one built-in level on the headless race. The
// plain ride (full throttle, level in the air) goes as far as it can; where it
// crashes or sticks, the search backs up a second or more and, up to a second
// past the place, chooses every few frames among candidate controllers
// (throttle, coast or brake, each with a lean rule), each tried ahead in a
// forked copy of the running game and scored by the progress it makes, the
// goals it collects and whether it crashes. A dead end backs up further the
// more often it recurs. Each line of the search rides the level from its start
// in a forked copy of the untouched game, so a line rides exactly as the
// replay will. The winning frames are the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/levels/solve/LevelRide.h"
#include "tools/levels/solve/RunScript.h"

struct BuiltinLevel;

namespace levelride
{

// What a level's mode-0 goals ask for, from the built-in goal table.
struct LevelTargets
{
    int32_t timeMs = 0; // the tightest time goal; 0 when none
    bool allCoins = false;
    bool allPumpkins = false;
    int32_t backflips = 0;
    int32_t frontflips = 0;
    uint32_t timeGoals = 0; // bit g: goal g is a time goal
};
LevelTargets levelTargets(int32_t luid);

struct SearchLimits
{
    double seconds = 150.0; // wall-clock budget for the level
    uint64_t seed = 1;      // for the sampled candidates
};

struct SearchResult
{
    std::optional<RunScript> run; // the finishing run; none when the budget ran out
    int32_t backtracks = 0;
    int64_t framesSimulated = 0;
    double seconds = 0.0;
    float furthest = 0.0f; // metres reached
};

// Searches a finishing run of the level on ride (already started up).
SearchResult searchRun(LevelRide& ride, const BuiltinLevel& level, const SearchLimits& limits);

} // namespace levelride
