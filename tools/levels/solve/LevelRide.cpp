/*
 * Drives the real game one frame at a time and reads the results straight out of its process-wide
 * GameData. The constructor brings the game up, start puts a level into the race state, and each
 * step then maps held controls to buttons and advances one undrawn frame. rider and outcome only
 * read, so they may be called between steps, but they describe a ride only after start has
 * returned true. replay chains these calls over a script, while isolated wraps any ride in a
 * forked child and carries its bytes back through a pipe.
 */
#include "tools/levels/solve/LevelRide.h"

#include <box2d/box2d.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "game/FrameDriver.h"
#include "game/whole_race/WholeRace.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Random.h"
#include "support/GlContext.h"
#include "world/BuiltinLevels.h"
#include "world/LevelLoading.h"
#include "world/LevelTable.h"

namespace levelride
{

namespace
{

// Bounds the wait in start: a fade that never ends makes the load fail instead of hanging.
constexpr int32_t kLoadFrameLimit = 60; // frames of the level's fade-in

} // namespace

LevelRide::LevelRide(uint32_t seed) : m_seed(seed)
{
    // Rides run in forked copies of the game, which must not need a thread
    // the fork left behind: no sound device (its mixer thread) and no
    // rasteriser threads.
    setenv("ALSOFT_DRIVERS", "none", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    support::useTestEnvironment();
    // Comes after the environment is set, because the sound and graphics libraries read those
    // variables as they start.
    m_race = std::make_unique<wholerace::WholeRace>(seed, 64, 64);
    if (!m_race->renderer().startupComplete())
        throw std::runtime_error("the game did not start");
}

// Defined here, where WholeRace is a complete type, as the unique_ptr needs in order to delete it.
LevelRide::~LevelRide() = default;

void LevelRide::frame(uint8_t controls, bool draw)
{
    const uint16_t buttons =
        (controls & kAccelerate ? wholerace::kA : 0) | (controls & kBrake ? wholerace::kX : 0) |
        (controls & kLeanBack ? wholerace::kLeft : 0) | (controls & kLeanForward ? wholerace::kRight : 0);
    if (draw)
        m_race->frame(buttons);
    else
        m_race->update(buttons);
}

bool LevelRide::start(const BuiltinLevel& level)
{
    GameData& g = GameData::instance();
    EngineContext* ctx = EngineContext::instance();
    if (!ctx)
        return false;
    if (g.ianimator)
        g.ianimator->setFrame(0);
    // Every ride is the player's first of the level: no ghost, no best time.
    std::error_code ignored;
    std::filesystem::remove(m_race->documents() + "level_replay_" + std::to_string(level.luid) + ".dat",
                            ignored);
    // info is a local copy, so the cleared results count only once they are written back.
    level_info info = g.getLevelInfo(level.luid);
    ProgressTables::clearLevelResults(info);
    g.setLevelInfo(level.luid, info);

    g.online_level = 0;
    g.menu_levels_tab = level.difficulty;
    // Level numbers count from 1 and slots from 0: level 1 is slot 0.
    g.menu_levels_slot = level.number - 1;
    g.actual_luid = level.luid;
    g.player_checkpoints = 0;
    set_loadlevel_a_file_path(g, getFullLevelPath(*ctx, level.difficulty, level.number));
    g.loadlevel_a_init_pos = true;
    g.loadlevel_a_add_dynamic_elements = true;
    g.fadeIn(2);
    for (int32_t i = 0; i < kLoadFrameLimit && (g.fade_in || g.fade_out); ++i)
        frame(0, true);
    m_luid = level.luid;
    m_frames = 0;
    // The load's frames draw on the random sources as the screen before it
    // did (the menu or a race); the race itself starts them afresh, and the
    // rider's idle sway follows the interface clock, which the load starts
    // from the same frame.
    std::srand(m_seed);
    setRandomState(m_seed);
    // A fade still running at the frame limit, another game state or a missing bike body all count
    // as a failed load.
    return !g.fade_in && !g.fade_out && g.game_state == GameState::Race && g.mainBody != nullptr;
}

void LevelRide::step(uint8_t controls)
{
    frame(controls, false);
    ++m_frames;
}

RiderState LevelRide::rider() const
{
    const GameData& g = GameData::instance();
    RiderState r;
    r.crashed = g.isCrashed;
    r.finished = g.isFinished;
    r.backWheelDown = g.back_wheel_down_life != 0;
    r.frontWheelDown = g.front_wheel_down_life != 0;
    r.coins = g.race_coins_count + g.race_coins_queued_count;
    r.allCoins = g.race_all_coins_count;
    r.pumpkins = g.race_pumpkins_count + g.race_pumpkins_queued_count;
    r.allPumpkins = g.race_all_pumpkins_count;
    r.backflips = g.race_backflip_count + g.race_backflip_queued_count;
    r.frontflips = g.race_frontflip_count + g.race_frontflip_queued_count;
    if (const b2Body* b = g.mainBody)
    {
        // The world lies on its side: its x is up and its y points back along the track.
        const b2Vec2 p = b->GetPosition();
        const b2Vec2 v = b->GetLinearVelocity();
        // A body at (2, -30) is reported as x 30, y 2. This is a quarter turn without mirroring,
        // so the spin below keeps its sign.
        r.x = -p.y;
        r.y = p.x;
        r.vx = -v.y;
        r.vy = v.x;
        r.angle = b->GetAngle();
        r.spin = b->GetAngularVelocity();
    }
    return r;
}

RunOutcome LevelRide::outcome() const
{
    GameData& g = GameData::instance();
    RunOutcome o;
    o.finished = g.isFinished;
    o.crashed = g.isCrashed;
    o.frames = m_frames;
    // An unfinished run keeps time and goals at zero; only its flags and frame count are filled
    // in.
    if (!o.finished)
        return o;
    o.timeMs = int32_t(g.race_finished_time);
    const level_info info = g.getLevelInfo(m_luid);
    // Packs the goals of mode 0 into bits: goals 0 and 2 met give 1 | 4 = 5.
    for (int32_t k = 0; k < kGoalCount; ++k)
        if (info.goal_unlocked[0][k])
            o.goals |= 1u << k;
    return o;
}

RunOutcome LevelRide::replay(const BuiltinLevel& level, const RunScript& run)
{
    // A failed load returns the default outcome, which looks like a ride of no frames.
    if (!start(level))
        return RunOutcome{};
    const GameData& g = GameData::instance();
    for (uint8_t controls : run.frames)
    {
        step(controls);
        if (g.isFinished || g.isCrashed)
            break;
    }
    return outcome();
}

std::optional<std::string> LevelRide::isolated(const std::function<std::string()>& ride)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    // Empties the stdio buffers first, or the child would inherit pending text and could print it
    // again.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        std::string out;
        try
        {
            out = ride();
        }
        catch (...)
        {
            // _exit skips the exit handlers and static destructors copied from the parent, and no
            // exception may unwind into the parent's copied call stack.
            _exit(1);
        }
        size_t sent = 0;
        while (sent < out.size())
        {
            // A pipe may accept only part of the data, so sending resumes after the bytes already
            // taken.
            const ssize_t n = write(fds[1], out.data() + sent, out.size() - sent);
            if (n <= 0)
                _exit(1);
            sent += size_t(n);
        }
        _exit(0);
    }
    // The parent must drop its own write end, or the read loop below would never see end of file.
    close(fds[1]);
    if (child < 0)
    {
        close(fds[0]);
        return std::nullopt;
    }
    std::string got;
    char buffer[65536];
    // Drains the pipe before waiting: a child with more output than the pipe holds blocks in write
    // until someone reads.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;)
    {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        got.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Partial output from a child that failed or was killed by a signal is dropped; an empty
    // string from a clean exit is still a valid result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return got;
}

} // namespace levelride
