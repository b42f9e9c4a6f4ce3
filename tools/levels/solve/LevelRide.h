// Built-in levels ridden headless: the real frame driver on Mesa's software
// GL without a display, the built bundle, fresh data folders and a fixed
// seed. A level loads as the level list starts it, in checkpoint mode 0;
// each step is then one game frame (no drawing) with a set of controls held.
// Shared by the run solver and the test that replays the committed runs.
// One ride at a time per process: the game state is process-wide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/levels/solve/RunScript.h"

class GameData;
struct BuiltinLevel;

namespace wholerace
{
class WholeRace;
} // namespace wholerace

namespace levelride
{

// Where the rider is, in metres of the screen frame (x along the track).
struct RiderState
{
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float angle = 0.0f; // the frame's tilt, radians, nose up positive
    float spin = 0.0f;  // its angular velocity
    bool backWheelDown = false;
    bool frontWheelDown = false;
    bool crashed = false;
    bool finished = false;
    // Collected so far, the queued pick-ups of this frame included.
    int32_t coins = 0, allCoins = 0;
    int32_t pumpkins = 0, allPumpkins = 0;
    int32_t backflips = 0, frontflips = 0;
};

struct RunOutcome
{
    bool finished = false;
    bool crashed = false;
    int32_t timeMs = 0; // the finish time
    uint32_t goals = 0; // bit g: goal g of checkpoint mode 0 met
    int32_t frames = 0; // frames ridden
};

class LevelRide
{
  public:
    // Starts the game to its main menu. Throws std::runtime_error when the
    // start-up fails.
    explicit LevelRide(uint32_t seed = 1234);
    ~LevelRide();
    LevelRide(const LevelRide&) = delete;
    LevelRide& operator=(const LevelRide&) = delete;

    // Loads the level from the built bundle with its results cleared, ending
    // with the countdown running; the random sources restart from the seed,
    // so every start of a level rides the same. False when it did not load.
    bool start(const BuiltinLevel& level);
    // One game frame with the controls held.
    void step(uint8_t controls);
    RiderState rider() const;
    // The run so far: finished, crashed, the finish time and goals met.
    RunOutcome outcome() const;
    int32_t framesRidden() const { return m_frames; }

    // Starts the level and rides the frames of the script until the finish
    // or a crash (the rest of the frames unridden).
    RunOutcome replay(const BuiltinLevel& level, const RunScript& run);

    // Runs ride in a child process forked from the game as it stands, and
    // returns the bytes ride returned there; nothing when the child failed.
    // The game here stays untouched, so rides run this way all start from
    // the same state: a game that has ridden keeps traces of it (the physics
    // world's slot order, the rules' memory) that a later ride would feel.
    std::optional<std::string> isolated(const std::function<std::string()>& ride);

  private:
    void frame(uint8_t controls, bool draw);

    uint32_t m_seed;
    std::unique_ptr<wholerace::WholeRace> m_race;
    int32_t m_luid = 0;
    int32_t m_frames = 0;
};

} // namespace levelride
