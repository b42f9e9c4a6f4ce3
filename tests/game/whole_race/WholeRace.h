#pragma once
// A whole race headless: the real frame driver on an EGL surfaceless context,
// the built bundle, fresh data roots and a fixed seed. A level of our own is
// written to the documents folder and loaded through the level-load fade as
// the level lists load one; each tick then runs one game frame and its render
// with a scripted set of gamepad buttons held.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/FrameDriver.h"
#include "support/ScriptedInput.h"
#include "sys/PropertyList.h"

class GameData;
struct EngineContext;

namespace support
{
class GlContext;
class TempDataRoots;
} // namespace support

namespace wholerace
{

// Gamepad buttons as bits of a mask, in the frame driver's button order.
enum Button : uint16_t
{
    kA = 1 << 0, // accelerate, and the countdown skip
    kB = 1 << 1, // retry
    kX = 1 << 2, // brake
    kY = 1 << 3, // restart from the start, play again
    kLeft = 1 << 6,
    kRight = 1 << 7,
};

// A placed element, in metres of the screen frame (x along the track, y up).
struct Element
{
    int32_t type = 0;
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0; // degrees
    bool mirrored = false;
};

// Element types the tracks below use.
inline constexpr int32_t kCheckpoint = 11;
inline constexpr int32_t kCoin = 15;
inline constexpr int32_t kTallBox = 42;
inline constexpr int32_t kRamp = 46; // 22.5 degrees

struct Track
{
    double startX = 2.0;
    double startY = 0.65; // the bike stands on the floor
    double finishX = 17.0;
    int32_t theme = 0;
    std::vector<Element> elements; // the start and finish markers are added
};

// Start, the finish 15 m on, one checkpoint, two coins and a ramp.
Track shortTrack();
// The same start and finish with a tall box in the way.
Track wallTrack();

// The level file of a track: markers first, then its elements.
sys::PlistValue levelFile(const Track& track);

class WholeRace
{
  public:
    // Starts the game to its main menu: a stored preferences file (so it is
    // not the very first run), then the first two ticks. screens: the
    // overlay and input handlers, none by default.
    explicit WholeRace(uint32_t seed = 1234, uint32_t width = 160, uint32_t height = 120,
                       ScreenSteps screens = {});
    ~WholeRace();
    WholeRace(const WholeRace&) = delete;
    WholeRace& operator=(const WholeRace&) = delete;

    // Writes the track as "<luid>.dat" in the documents folder and loads it
    // as level luid in the checkpoint mode, ending with the countdown running.
    // Returns false when the load did not reach the race.
    bool load(const Track& track, int32_t luid, int32_t checkpointMode = 0);

    // Ends the game as a closed program does and starts it again on the same
    // data folders, without writing anything itself: what the game left
    // there decides where it begins. The new game runs startupTicks ticks
    // (two finish its start-up).
    void restart(int32_t startupTicks = 2);

    // One tick (update, then render) with buttons held.
    void frame(uint16_t buttons);
    // Flips the gamepad's pause toggle (as its START button, Escape or P do).
    void togglePause() { m_pad.pause ^= 1; }
    // One tick without drawing, for rides that only need the game's rules.
    void update(uint16_t buttons);
    // Ticks with buttons held until done() holds after a tick or maxFrames
    // ticks have run; returns the ticks run. each() runs after every tick.
    int32_t runUntil(uint16_t buttons, int32_t maxFrames, const std::function<bool(const GameData&)>& done,
                     const std::function<void(const GameData&)>& each = {});

    GameData& game();
    EngineContext& engine();
    OpenGLRenderer& renderer() { return *m_renderer; }
    const std::string& documents() const;
    // Where the suspended race or editor is kept.
    const std::string& settings() const;
    // The bytes of a file in the documents folder; empty when missing.
    std::string documentBytes(const std::string& name) const;
    // Sound channels now attached to the effect cue (SfxId).
    int32_t channelsWithCue(int32_t sfxId);

  private:
    void boot(int32_t startupTicks = 2);

    uint32_t m_seed;
    uint32_t m_width;
    uint32_t m_height;
    ScreenSteps m_screens;
    std::unique_ptr<support::GlContext> m_gl;
    std::unique_ptr<support::TempDataRoots> m_roots;
    std::unique_ptr<OpenGLRenderer> m_renderer;
    support::ButtonMaskInput m_pad;
};

// The rider's drawn pose is all finite.
bool poseIsFinite(const GameData& g);

} // namespace wholerace
