#include "tools/levels/solve/RunSearch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "state/LevelProgress.h"
#include "world/BuiltinLevels.h"

namespace levelride
{

namespace
{

constexpr int32_t kChunk = 8;  // frames a chosen controller holds before the next choice
constexpr int32_t kChunks = 3; // controllers a candidate chains
constexpr int32_t kTail = 60;  // frames of the plain ride after them
constexpr int32_t kRandomCandidates = 12;
constexpr int32_t kSecond = 30;                   // frames
constexpr int32_t kStuckFrames = 5 * kSecond / 2; // without a metre of progress: stuck

// How a controller leans: not at all, held back or forward, level in the air
// (and out of a steep tilt), or towards a tilt of its own on every frame.
enum Lean : uint8_t
{
    kNoLean,
    kHoldBack,
    kHoldForward,
    kLevelInAir,
    kFirstTarget,
};
constexpr float kTiltTargets[] = {-0.5f, -0.2f, 0.2f, 0.5f, 0.8f};
constexpr int32_t kLeanCount = kFirstTarget + int32_t(std::size(kTiltTargets));
constexpr uint8_t kThrottles[] = {kAccelerate, 0, kBrake};
constexpr int32_t kControllerCount = kLeanCount * int32_t(std::size(kThrottles));
constexpr uint8_t kPlainRide = kLevelInAir; // accelerate, level in the air

using Candidate = std::array<uint8_t, kChunks>;

uint8_t controlsFor(uint8_t controller, const RiderState& r)
{
    uint8_t out = kThrottles[controller / kLeanCount];
    const uint8_t lean = controller % kLeanCount;
    const float tilt = std::remainder(r.angle, 2.0f * float(M_PI));
    auto towards = [&](float target)
    {
        const float wanted = 4.0f * (target - tilt);
        if (r.spin < wanted - 0.5f)
            out |= kLeanBack;
        else if (r.spin > wanted + 0.5f)
            out |= kLeanForward;
    };
    switch (lean)
    {
    case kNoLean:
        break;
    case kHoldBack:
        out |= kLeanBack;
        break;
    case kHoldForward:
        out |= kLeanForward;
        break;
    case kLevelInAir:
        if ((!r.backWheelDown && !r.frontWheelDown) || std::fabs(tilt) > 0.9f)
            towards(0.0f);
        break;
    default:
        towards(kTiltTargets[lean - kFirstTarget]);
        break;
    }
    return out;
}

// What a candidate led to, as its forked copy of the game reports it.
struct Trial
{
    float x = 0.0f;
    bool crashed = false;
    bool finished = false;
    int32_t timeMs = 0;
    int32_t frames = 0;
    int32_t coins = 0, pumpkins = 0, backflips = 0, frontflips = 0;
};

Trial ride(LevelRide& game, const Candidate& c)
{
    Trial t;
    auto frame = [&](uint8_t controller)
    {
        game.step(controlsFor(controller, game.rider()));
        ++t.frames;
        const RiderState r = game.rider();
        return !r.crashed && !r.finished;
    };
    bool going = true;
    for (int32_t k = 0; k < kChunks && going; ++k)
        for (int32_t i = 0; i < kChunk && going; ++i)
            going = frame(c[size_t(k)]);
    for (int32_t i = 0; i < kTail && going; ++i)
        going = frame(kPlainRide);
    const RiderState r = game.rider();
    t.x = r.x;
    t.crashed = r.crashed;
    t.finished = r.finished;
    t.timeMs = game.outcome().timeMs;
    t.coins = r.coins;
    t.pumpkins = r.pumpkins;
    t.backflips = r.backflips;
    t.frontflips = r.frontflips;
    return t;
}

// The candidate ridden in a child process, which then ends; the running game stays as it was.
Trial tryAhead(LevelRide& game, const Candidate& c)
{
    int fds[2];
    if (pipe(fds) != 0)
        return ride(game, c); // cannot fork: nothing sensible left
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        const Trial t = ride(game, c);
        const ssize_t written = write(fds[1], &t, sizeof t);
        _exit(written == ssize_t(sizeof t) ? 0 : 1);
    }
    close(fds[1]);
    Trial t;
    t.crashed = true;
    Trial got;
    if (child > 0 && read(fds[0], &got, sizeof got) == ssize_t(sizeof got))
        t = got;
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return t;
}

double score(const Trial& t, const LevelTargets& want)
{
    double s = t.finished ? 1.0e5 - 0.01 * t.timeMs : double(t.x);
    if (t.crashed)
        s -= 1.0e4;
    if (want.allCoins)
        s += 2.0 * t.coins;
    if (want.allPumpkins)
        s += 3.0 * t.pumpkins;
    s += 6.0 * std::min(t.backflips, want.backflips) + 6.0 * std::min(t.frontflips, want.frontflips);
    return s;
}

// What the search knows between its lines: the run so far and where it
// failed. A line is one ride of the level from its start in a child process
// of the untouched game, so every line starts from the same state.
struct SearchState
{
    std::vector<uint8_t> frames;         // the run so far
    std::vector<float> x;                // where each of its frames left the rider
    std::map<int32_t, int32_t> failures; // dead ends by the second they came at
    int32_t explore = 0;                 // choices left to make at random among the safe candidates
    uint64_t searchUntil = 0;            // the frame up to which every move is searched
    int32_t backtracks = 0;
    int64_t framesSimulated = 0;
    float furthest = 0.0f;
    bool finished = false;
    bool diverged = false;
    bool outOfTime = false;
};

template <class T> void put(std::string& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T> bool take(const std::string& in, size_t& at, T& v)
{
    if (at + sizeof v > in.size())
        return false;
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return true;
}

std::string encode(const SearchState& s)
{
    std::string out;
    put(out, uint64_t(s.frames.size()));
    out.append(reinterpret_cast<const char*>(s.frames.data()), s.frames.size());
    out.append(reinterpret_cast<const char*>(s.x.data()), s.x.size() * sizeof(float));
    put(out, uint64_t(s.failures.size()));
    for (const auto& [second, n] : s.failures)
    {
        put(out, second);
        put(out, n);
    }
    put(out, s.explore);
    put(out, s.searchUntil);
    put(out, s.backtracks);
    put(out, s.framesSimulated);
    put(out, s.furthest);
    put(out, uint8_t(s.finished | s.diverged << 1 | s.outOfTime << 2));
    return out;
}

std::optional<SearchState> decode(const std::string& in)
{
    SearchState s;
    size_t at = 0;
    uint64_t n = 0;
    if (!take(in, at, n) || at + n * (1 + sizeof(float)) > in.size())
        return std::nullopt;
    s.frames.assign(in.begin() + std::ptrdiff_t(at), in.begin() + std::ptrdiff_t(at + n));
    at += n;
    s.x.resize(n);
    std::memcpy(s.x.data(), in.data() + at, n * sizeof(float));
    at += n * sizeof(float);
    uint64_t failures = 0;
    if (!take(in, at, failures))
        return std::nullopt;
    for (uint64_t i = 0; i < failures; ++i)
    {
        int32_t second = 0, count = 0;
        if (!take(in, at, second) || !take(in, at, count))
            return std::nullopt;
        s.failures[second] = count;
    }
    uint8_t flags = 0;
    if (!take(in, at, s.explore) || !take(in, at, s.searchUntil) || !take(in, at, s.backtracks) ||
        !take(in, at, s.framesSimulated) || !take(in, at, s.furthest) || !take(in, at, flags))
        return std::nullopt;
    s.finished = flags & 1;
    s.diverged = flags & 2;
    s.outOfTime = flags & 4;
    return s;
}

// One line: the run so far replayed, then ridden on until the finish, a dead
// end (which leaves the state backed up for the next line) or the deadline.
class Line
{
  public:
    Line(LevelRide& game, const BuiltinLevel& level, const SearchLimits& limits, SearchState& state,
         std::chrono::steady_clock::time_point deadline)
        : m_game(game), m_level(level), m_want(levelTargets(level.luid)),
          m_rng(limits.seed + uint64_t(state.backtracks)), m_s(state), m_deadline(deadline)
    {
    }
    void ride();

  private:
    std::vector<Candidate> candidates(const Candidate& carried);
    bool replay();
    void backUp(size_t at);
    std::optional<size_t> deadEnd() const;
    void commit(uint8_t controller);
    bool choose(Candidate& carried);

    LevelRide& m_game;
    const BuiltinLevel& m_level;
    LevelTargets m_want;
    std::mt19937_64 m_rng;
    SearchState& m_s;
    std::chrono::steady_clock::time_point m_deadline;
};

std::vector<Candidate> Line::candidates(const Candidate& carried)
{
    std::vector<Candidate> out;
    for (int32_t c = 0; c < kControllerCount; ++c)
        out.push_back({uint8_t(c), uint8_t(c), uint8_t(c)});
    out.push_back(carried);
    std::uniform_int_distribution<int32_t> lean(0, kLeanCount - 1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int32_t i = 0; i < kRandomCandidates; ++i)
    {
        Candidate c;
        for (uint8_t& k : c)
        {
            const float u = unit(m_rng);
            const int32_t throttle = u < 0.6f ? 0 : u < 0.85f ? 1 : 2;
            k = uint8_t(throttle * kLeanCount + lean(m_rng));
        }
        out.push_back(c);
    }
    return out;
}

bool Line::replay()
{
    if (!m_game.start(m_level))
        return false;
    for (size_t i = 0; i < m_s.frames.size(); ++i)
    {
        m_game.step(m_s.frames[i]);
        if (m_game.rider().x != m_s.x[i])
            return false;
    }
    m_s.framesSimulated += int64_t(m_s.frames.size());
    return true;
}

void Line::backUp(size_t failedAt)
{
    const int32_t at = int32_t(failedAt);
    const int32_t n = ++m_s.failures[at / kSecond];
    const int32_t back = std::min(20 * kSecond, kSecond << std::min(n - 1, 5));
    ++m_s.backtracks;
    m_s.explore = n > 1 ? back / kChunk : 0;
    m_s.searchUntil = std::max(m_s.searchUntil, uint64_t(at + kSecond));
    const size_t keep = size_t(std::max(0, at - back));
    m_s.frames.resize(keep);
    m_s.x.resize(keep);
}

// Where the ride went wrong: the frame of a crash, or where the rider came
// to the place it has been stuck at since.
std::optional<size_t> Line::deadEnd() const
{
    const RiderState now = m_game.rider();
    const size_t at = m_s.frames.size();
    if (now.crashed)
        return at;
    if (at <= size_t(kStuckFrames) || m_s.x[at - size_t(kStuckFrames)] <= now.x - 1.0f)
        return std::nullopt;
    size_t arrived = at - size_t(kStuckFrames);
    while (arrived > 0 && m_s.x[arrived - 1] > now.x - 1.0f)
        --arrived;
    return arrived;
}

void Line::commit(uint8_t controller)
{
    for (int32_t i = 0; i < kChunk; ++i)
    {
        const uint8_t c = controlsFor(controller, m_game.rider());
        m_game.step(c);
        m_s.frames.push_back(c);
        m_s.x.push_back(m_game.rider().x);
        ++m_s.framesSimulated;
        if (m_game.rider().finished || m_game.rider().crashed)
            break;
    }
}

// One choice among all the candidates; false when every one crashes.
bool Line::choose(Candidate& carried)
{
    const std::vector<Candidate> tried = candidates(carried);
    std::vector<std::pair<double, size_t>> ranked;
    for (size_t i = 0; i < tried.size(); ++i)
    {
        const Trial t = tryAhead(m_game, tried[i]);
        m_s.framesSimulated += t.frames;
        if (!t.crashed)
            ranked.push_back({score(t, m_want), i});
    }
    if (ranked.empty())
        return false;
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    size_t pick = 0;
    if (m_s.explore > 0)
    {
        --m_s.explore;
        pick = std::uniform_int_distribution<size_t>(0, std::min<size_t>(ranked.size(), 6) - 1)(m_rng);
    }
    const Candidate chosen = tried[ranked[pick].second];
    commit(chosen[0]);
    carried = {chosen[1], chosen[2], kPlainRide};
    return true;
}

void Line::ride()
{
    if (!replay())
    {
        m_s.diverged = true;
        return;
    }
    // The plain ride goes where it can; the choices start a little before
    // where it failed and go on a second past it.
    Candidate carried{kPlainRide, kPlainRide, kPlainRide};
    for (;;)
    {
        if (std::chrono::steady_clock::now() > m_deadline)
        {
            m_s.outOfTime = true;
            return;
        }
        m_s.furthest = std::max(m_s.furthest, m_game.rider().x);
        if (m_game.rider().finished)
        {
            m_s.finished = true;
            return;
        }
        if (const std::optional<size_t> failed = deadEnd())
            return backUp(*failed);
        if (m_s.frames.size() >= m_s.searchUntil)
        {
            commit(carried[0]);
            carried = {carried[1], carried[2], kPlainRide};
        }
        else if (!choose(carried))
            return backUp(m_s.frames.size());
    }
}

} // namespace

LevelTargets levelTargets(int32_t luid)
{
    LevelTargets t;
    for (const BuiltinLevelGoals& row : builtinLevelGoals)
    {
        if (row.luid != luid)
            continue;
        for (int32_t k = 0; k < kGoalCount; ++k)
        {
            const BuiltinGoal& goal = row.goals[k];
            switch (goal.type)
            {
            case kGoalTime:
                t.timeMs = t.timeMs == 0 ? goal.value : std::min(t.timeMs, goal.value);
                t.timeGoals |= 1u << k;
                break;
            case kGoalAllCoins:
                t.allCoins = true;
                break;
            case kGoalAllPumpkins:
                t.allPumpkins = true;
                break;
            case kGoalBackflips:
                t.backflips = goal.value;
                break;
            case kGoalFrontflips:
                t.frontflips = goal.value;
                break;
            default:
                break;
            }
        }
    }
    return t;
}

namespace
{

// Lines from the state on until one finishes, the search diverges or the deadline passes.
SearchState searchLines(LevelRide& ride, const BuiltinLevel& level, const SearchLimits& limits,
                        SearchState state, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        const std::optional<std::string> reply = ride.isolated(
            [&]()
            {
                Line(ride, level, limits, state, deadline).ride();
                return encode(state);
            });
        std::optional<SearchState> next = reply ? decode(*reply) : std::nullopt;
        if (!next)
        {
            std::fprintf(stderr, "%s: a line of the search failed\n", level.fileName.c_str());
            state.outOfTime = true;
            return state;
        }
        state = std::move(*next);
        if (state.diverged)
            std::fprintf(stderr, "%s: the run so far rode differently from the start\n",
                         level.fileName.c_str());
        if (state.finished || state.diverged || state.outOfTime)
            return state;
    }
}

// The run as the replay test rides it: on the untouched game, frame by frame.
std::optional<RunScript> replayed(LevelRide& ride, const BuiltinLevel& level,
                                  const std::vector<uint8_t>& frames)
{
    RunScript run;
    run.level = level.fileName;
    run.frames = frames;
    const std::optional<std::string> reply = ride.isolated(
        [&]()
        {
            const RunOutcome o = ride.replay(level, run);
            std::string out;
            put(out, o);
            return out;
        });
    RunOutcome o;
    size_t at = 0;
    if (!reply || !take(*reply, at, o) || !o.finished || o.frames != int32_t(run.frames.size()))
    {
        std::fprintf(stderr, "%s: the run found rides differently when replayed\n", level.fileName.c_str());
        return std::nullopt;
    }
    run.timeMs = o.timeMs;
    run.goals = o.goals;
    return run;
}

} // namespace

SearchResult searchRun(LevelRide& ride, const BuiltinLevel& level, const SearchLimits& limits)
{
    const auto began = std::chrono::steady_clock::now();
    const auto deadline = began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(limits.seconds));
    const uint32_t timeGoals = levelTargets(level.luid).timeGoals;
    SearchResult result;
    auto account = [&](const SearchState& s)
    {
        result.backtracks += s.backtracks;
        result.framesSimulated += s.framesSimulated;
        result.furthest = std::max(result.furthest, s.furthest);
    };
    // First the plain ride with choices only where it fails; when that is
    // too slow for a time goal, choices all the way.
    const SearchState quick = searchLines(ride, level, limits, SearchState{}, deadline);
    account(quick);
    if (quick.finished)
        result.run = replayed(ride, level, quick.frames);
    if (!result.run || (result.run->goals & timeGoals) != timeGoals)
    {
        SearchState everywhere;
        everywhere.searchUntil = UINT64_MAX;
        const SearchState thorough = searchLines(ride, level, limits, everywhere, deadline);
        account(thorough);
        std::optional<RunScript> better;
        if (thorough.finished)
            better = replayed(ride, level, thorough.frames);
        if (better && (!result.run || better->timeMs < result.run->timeMs))
            result.run = better;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

} // namespace levelride
