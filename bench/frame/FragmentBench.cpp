// How many fragments a frame at 1280 x 720 writes per pixel: the first level,
// the busiest built-in level of each theme (most elements) and the editor.
// The count is exact: the frames are drawn by the same llvmpipe in a desktop
// OpenGL context (which takes the game's ES 2.0 shaders as they are), every
// draw of a frame and the gaps between them in GL_SAMPLES_PASSED queries of
// their own, which count every fragment that passes the depth and stencil
// tests, the 3D pass's and the overlay's, the shadow volumes' stencil-only
// ones too. Fragments the depth test rejects
// early are not shaded and not counted. A race is ridden by the scripted
// rider for 300 frames from its start; the editor is counted over 60 frames.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/FreshGameData.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/ScriptedRide.h"
#include "support/TempDataRoots.h"
#include "world/LevelTable.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/gles2/ShaderProgramGLES2.h"

namespace
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kRaceFrames = 300;
constexpr int32_t kEditorFrames = 60;
constexpr GLenum kSamplesPassed = 0x8914;

// A desktop OpenGL context on Mesa's surfaceless platform with a pbuffer of
// the frame's size, RGBA8 with depth 24 and stencil 8 as the game's. A frame
// is counted in segments, each in a query of its own, under a name; the
// results are read once the frame is drawn, so no draw waits for one.
class CountingContext
{
  public:
    CountingContext() : m_gl(kWidth, kHeight, support::GlContext::Api::Desktop)
    {
        m_genQueries = reinterpret_cast<GenQueries>(eglGetProcAddress("glGenQueries"));
        m_deleteQueries = reinterpret_cast<DeleteQueries>(eglGetProcAddress("glDeleteQueries"));
        m_beginQuery = reinterpret_cast<BeginQuery>(eglGetProcAddress("glBeginQuery"));
        m_endQuery = reinterpret_cast<EndQuery>(eglGetProcAddress("glEndQuery"));
        m_queryResult = reinterpret_cast<QueryResult>(eglGetProcAddress("glGetQueryObjectuiv"));
        if (!m_genQueries || !m_deleteQueries || !m_beginQuery || !m_endQuery || !m_queryResult)
            throw std::runtime_error("no occlusion queries");
    }
    ~CountingContext()
    {
        if (!m_queries.empty())
            m_deleteQueries(GLsizei(m_queries.size()), m_queries.data());
    }
    CountingContext(const CountingContext&) = delete;
    CountingContext& operator=(const CountingContext&) = delete;

    // Draws one frame of the ride and adds its fragments per pixel to
    // fragments by segment name; returns the frame's own.
    double countFrame(support::ScriptedRide& ride, bool scripted, std::map<std::string, double>& fragments)
    {
        beginSegment("other");
        if (scripted)
            ride.ride(1);
        else
            ride.frame();
        endSegment();
        double frame = 0.0;
        for (size_t i = 0; i < m_segments.size(); ++i)
        {
            GLuint samples = 0;
            m_queryResult(m_queries[i], 0x8866 /* GL_QUERY_RESULT */, &samples);
            const double perPixel = double(samples) / double(kWidth * kHeight);
            fragments[*m_segments[i]] += perPixel;
            frame += perPixel;
        }
        m_segments.clear();
        return frame;
    }
    // Closes the open segment and opens one under name.
    void nextSegment(const std::string& name)
    {
        endSegment();
        beginSegment(name);
    }

  private:
    void beginSegment(const std::string& name)
    {
        if (m_segments.size() == m_queries.size())
        {
            m_queries.push_back(0);
            m_genQueries(1, &m_queries.back());
        }
        m_beginQuery(kSamplesPassed, m_queries[m_segments.size()]);
        m_segments.push_back(&*m_names.insert(name).first);
    }
    void endSegment() { m_endQuery(kSamplesPassed); }

    using GenQueries = void (*)(GLsizei, GLuint*);
    using DeleteQueries = void (*)(GLsizei, const GLuint*);
    using BeginQuery = void (*)(GLenum, GLuint);
    using EndQuery = void (*)(GLenum);
    using QueryResult = void (*)(GLuint, GLenum, GLuint*);
    support::GlContext m_gl;
    GenQueries m_genQueries = nullptr;
    DeleteQueries m_deleteQueries = nullptr;
    BeginQuery m_beginQuery = nullptr;
    EndQuery m_endQuery = nullptr;
    QueryResult m_queryResult = nullptr;
    std::vector<GLuint> m_queries;              // the pool, reused every frame
    std::set<std::string> m_names;              // the segment names, kept in place
    std::vector<const std::string*> m_segments; // this frame's, in query order
};

// The fragments of a level's frames are counted by the effect that drew
// them (the stencil-only volumes apart), the rest (clears aside, text
// batches) under "other": each draw in a segment of its own.
CountingContext* counting = nullptr;

void observeDraw(const xt::ShaderProgramGLES2& program, bool after)
{
    if (after)
    {
        counting->nextSegment("other");
        return;
    }
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    counting->nextSegment(std::string(program.name.c_str()) +
                          (mask[0] || mask[1] || mask[2] ? "" : " (stencil only)"));
}

struct CountedLevel
{
    const char* counter;
    int32_t difficulty; // 0 Easy to 3 Extreme
    int32_t number;
};

// The busiest built-in level of each theme: the one with the most elements.
constexpr CountedLevel kLevels[] = {
    {"fpp_first_level", 0, 1},     {"fpp_greenhills_extreme_03", 3, 3}, {"fpp_coldmountains_hard_41", 2, 41},
    {"fpp_desert_hard_18", 2, 18}, {"fpp_bluenight_hard_34", 2, 34},    {"fpp_hardrocks_extreme_09", 3, 9},
    {"fpp_moon_hard_36", 2, 36},
};

// The mean fragments per pixel of frames of the ride, printed by effect
// under the level's name.
double countFrames(CountingContext& gl, support::ScriptedRide& ride, const char* name, int32_t frames,
                   bool scripted)
{
    std::map<std::string, double> parts;
    counting = &gl;
    xt::RenderDevice::setDrawObserver(observeDraw);
    for (int32_t i = 0; i < frames; ++i)
        gl.countFrame(ride, scripted, parts);
    xt::RenderDevice::setDrawObserver(nullptr);
    counting = nullptr;
    double sum = 0.0;
    for (const auto& [effect, fragments] : parts)
    {
        std::printf("  %s, %s: %.3f fragments per pixel\n", name, effect.c_str(), fragments / frames);
        sum += fragments;
    }
    return sum / frames;
}

bool startLevel(support::ScriptedRide& ride, const CountedLevel& level)
{
    GameData& g = GameData::instance();
    EngineContext& ctx = *EngineContext::instance();
    g.fadeIn(1); // away to the level select, as the pause screen's level list
    ride.reach(GameState::LevelSelect, 120);
    g.menu_levels_tab = level.difficulty;
    g.actual_luid = level.difficulty * 100 + level.number;
    g.menu_levels_slot = level.number - 1;
    g.online_level = 0;
    g.online_unofficial_level = 0;
    g.actual_level_name = getLocalLevelName(level.difficulty, level.number - 1);
    g.loadlevel_a_file_path = getFullLevelPath(ctx, level.difficulty, level.number);
    g.loadlevel_a_init_pos = true;
    g.loadlevel_a_add_dynamic_elements = true;
    g.fadeIn(2);
    return ride.reach(GameState::Race, 200);
}

void BM_FragmentsPerPixel(benchmark::State& state)
{
    support::useTestEnvironment();
    unsetenv("MESA_GLES_VERSION_OVERRIDE"); // a desktop context here
    support::TempDataRoots roots;
    setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
    gametest::freshGameData();
    for (auto _ : state)
    {
        CountingContext gl;
        support::ScriptedRide ride(kWidth, kHeight);
        if (!ride.reachRace())
        {
            state.SkipWithError("the start-up did not reach the race");
            break;
        }
        // ZANDREL_FRAGMENTS_FIRST=1 counts the first level alone.
        const char* first = std::getenv("ZANDREL_FRAGMENTS_FIRST");
        const bool firstOnly = first && *first == '1';
        double worst = 0.0;
        for (const CountedLevel& level : kLevels)
        {
            if (level.number != 1 && !startLevel(ride, level))
            {
                state.SkipWithError(level.counter);
                return;
            }
            const double fpp = countFrames(gl, ride, level.counter + 4, kRaceFrames, true);
            state.counters[level.counter] = fpp;
            worst = std::max(worst, fpp);
            if (firstOnly)
                break;
        }
        GameData& g = GameData::instance();
        g.fadeIn(1);
        ride.reach(GameState::LevelSelect, 120);
        g.le_can_edit = true;
        g.editlevel_slot_id = 0;
        g.fadeIn(3);
        if (!ride.reach(GameState::LevelEditor, 200))
        {
            state.SkipWithError("the editor did not open");
            break;
        }
        state.counters["fpp_editor"] = countFrames(gl, ride, "editor", kEditorFrames, false);
        state.counters["fpp_worst_race"] = worst;
        ride.shutDown();
        gametest::freshGameData();
    }
}
BENCHMARK(BM_FragmentsPerPixel)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
