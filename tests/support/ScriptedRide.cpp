/*
 * Launches the game on the current GL context and steps its renderer frame by frame, with a button
 * mask standing in for the player. The renderer holds a pointer to m_input, so changing the mask
 * there steers the next update. reach() runs frames until a state has settled, while ride() sets
 * the mask from the cycle before each frame and records the timing.
 */
#include "support/ScriptedRide.h"

#include <GLES2/gl2.h>

#include <chrono>

#include "platform/GameWindow.h"
#include "platform/GamepadState.h"
#include "platform/Launch.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/UiScreens.h"

namespace support
{
namespace
{

// The until values must ascend, since the first step beyond the frame wins: throttle for frames 0
// to 119, nothing for 290 to 298, kPadB on 299 alone.
constexpr ScriptStep kCycle[] = {
    {120, padBit(kPadA)},
    {160, padBit(kPadA) | padBit(kPadRight)},
    {200, padBit(kPadA) | padBit(kPadLeft)},
    {240, padBit(kPadA)},
    {290, padBit(kPadX)},
    {kRideCycle - 1, 0},
    {kRideCycle, padBit(kPadB)}, // held one frame: a held retry restarts every frame
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Wraps the race frame by the last step's until: with kCycle, frame 425 becomes 125 and gets
// throttle with kPadRight.
uint32_t buttonsOnCycle(std::span<const ScriptStep> cycle, int32_t raceFrame)
{
    if (cycle.empty())
        return 0;
    const int32_t f = raceFrame % cycle.back().until;
    for (const ScriptStep& step : cycle)
        if (f < step.until)
            return step.buttons;
    return 0;
}

uint32_t scriptedButtons(int32_t raceFrame)
{
    return buttonsOnCycle(kCycle, raceFrame);
}

ScriptedRide::ScriptedRide(uint32_t width, uint32_t height, uint32_t seed) : m_cycle(kCycle)
{
    // The shell's launch: the desktop device's flags, then the view's GL state.
    didFinishLaunching(GameData::instance(), launchOptions(""));
    setupView(int32_t(width), int32_t(height));
    m_renderer = std::make_unique<OpenGLRenderer>(GameData::instance(), 0);
    m_renderer->screenSteps() = uiScreenSteps(); // the HUD and the overlay, as the shell installs them
    m_renderer->setRandomSeed(seed);
    m_renderer->resizeWithWidth(width, height, 0, 0);
    m_renderer->setInput(&m_input);
}

ScriptedRide::~ScriptedRide()
{
    shutDown();
}

FrameTiming ScriptedRide::frame()
{
    FrameTiming t;
    auto start = std::chrono::steady_clock::now();
    m_renderer->update();
    t.updateMs = millisecondsSince(start);
    start = std::chrono::steady_clock::now();
    m_renderer->render();
    // Waits for the GPU, so renderMs covers the drawing and not just the queuing of commands.
    glFinish();
    t.renderMs = millisecondsSince(start);
    ++m_frames;
    return t;
}

bool ScriptedRide::reachRace(int32_t maxFrames)
{
    m_input.buttons = 0;
    return reach(GameState::Race, maxFrames);
}

bool ScriptedRide::reach(GameState state, int32_t maxFrames)
{
    const GameData& g = GameData::instance();
    // The state is tested after a frame has run, so even a state already reached costs one frame,
    // and a maxFrames of 0 gives false.
    for (int32_t i = 0; i < maxFrames; ++i)
    {
        frame();
        if (m_renderer->startupFailed())
            return false;
        if (g.game_state == state && !g.fade_in && !g.fade_out)
            return true;
    }
    return false;
}

void ScriptedRide::ride(int32_t frames, const std::function<void(int32_t)>& afterFrame)
{
    m_timings.reserve(m_timings.size() + size_t(frames));
    for (int32_t i = 0; i < frames; ++i)
    {
        m_input.buttons = buttonsOnCycle(m_cycle, m_raceFrames);
        m_timings.push_back(frame());
        if (afterFrame)
            afterFrame(m_raceFrames);
        // Carries on across calls, so a second ride() resumes the cycle where the first one
        // stopped.
        ++m_raceFrames;
    }
    m_input.buttons = 0;
}

void ScriptedRide::shutDown()
{
    // The renderer doubles as the mark of a running game, which lets the destructor follow an
    // explicit shutDown() without a second teardown.
    if (!m_renderer)
        return;
    m_renderer.reset();
    if (EngineContext::instance())
        defaultLoaderSteps().destroy();
}

} // namespace support
