#pragma once
// The game's frame loop without a window, on the current GL context: the real
// frame driver with the screens' steps installed, update then render per
// frame, fed by a scripted rider who holds gamepad buttons (accelerate, lean,
// brake, one-frame retries) by race frame. The caller makes the context and the data folders; the ride starts
// the game on them, reaches the race the start-up takes it into, rides it,
// and tears down as the game's shell does. Shared by the long-run test and
// the frame benchmark.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "game/FrameDriver.h"
#include "state/GameState.h"
#include "support/ScriptedInput.h"

namespace support
{

constexpr uint32_t padBit(int32_t button)
{
    return 1u << button;
}

// One step of a rider's cycle: the buttons held, as a mask of padBit, until
// the cycle frame `until`. The cycle is as long as its last step runs.
struct ScriptStep
{
    int32_t until; // first cycle frame after the step
    uint32_t buttons;
};
uint32_t buttonsOnCycle(std::span<const ScriptStep> cycle, int32_t raceFrame);

// What the scripted rider holds on a race frame (0 is the first frame of the
// race), as a mask of the frame driver's button indexes. The script repeats
// every kRideCycle frames: accelerate away, lean both ways under throttle,
// brake, and a retry on the cycle's last frame.
constexpr int32_t kRideCycle = 300;
uint32_t scriptedButtons(int32_t raceFrame);

// Wall-clock milliseconds of one frame's two halves.
struct FrameTiming
{
    double updateMs = 0.0;
    double renderMs = 0.0;
};

class ScriptedRide
{
  public:
    // The surface the current context draws to, in pixels.
    ScriptedRide(uint32_t width, uint32_t height, uint32_t seed = 1234);
    ~ScriptedRide();
    ScriptedRide(const ScriptedRide&) = delete;
    ScriptedRide& operator=(const ScriptedRide&) = delete;

    // The frame driver, for what the shell would set on it.
    OpenGLRenderer& renderer() { return *m_renderer; }

    // Runs unscripted frames until the race is on screen (loaded and faded
    // in); false when that takes more than maxFrames or the start-up fails.
    bool reachRace(int32_t maxFrames = 120);
    // Runs unscripted frames, the held buttons kept, until the game stands in
    // state with no fade running; false when that takes more than maxFrames
    // or the start-up fails.
    bool reach(GameState state, int32_t maxFrames);
    // The cycle ride() plays from now on instead of scriptedButtons' (kept
    // by the caller for as long as the ride runs).
    void useCycle(std::span<const ScriptStep> cycle) { m_cycle = cycle; }
    // Runs scripted race frames, timing each; the script counts from the
    // first of them. afterFrame, when given, sees each race frame's index.
    void ride(int32_t frames, const std::function<void(int32_t)>& afterFrame = {});
    // One frame as the loop runs it: update, then draw (finished, as the
    // present would wait for it).
    FrameTiming frame();

    int32_t framesRun() const { return m_frames; }
    int32_t raceFrames() const { return m_raceFrames; }
    const std::vector<FrameTiming>& timings() const { return m_timings; }

    // The shell's teardown: the frame driver, then the loader with the engine
    // block and every GPU object. Also run by the destructor.
    void shutDown();

  private:
    ButtonMaskInput m_input;
    std::unique_ptr<OpenGLRenderer> m_renderer;
    std::vector<FrameTiming> m_timings;
    std::span<const ScriptStep> m_cycle;
    int32_t m_frames = 0;
    int32_t m_raceFrames = 0;
};

} // namespace support
