#pragma once
// The frame driver: the game starts lazily on the first two display-link
// ticks (update), then every tick runs one game frame (updateGame) and draws
// it (render). The platform shell owns the one instance, gives it the surface
// size (resizeWithWidth) and feeds it touches and gamepad buttons through a
// FrameInput. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "state/FixedString.h"
#include "world/draw/WorldDraw.h"

class GameData;
struct EngineContext;

// What the frame reads of the touch view and the gamepad once per frame.
// Positions are touch-view pixels (y downward); buttons are indexed A, B, X,
// Y, pad up, down, left, right, left shoulder, right shoulder.
struct FrameInput
{
    virtual ~FrameInput() = default;
    virtual int32_t getTouchCount() const = 0;
    virtual void getTouch(int32_t slot, int32_t* x, int32_t* y) const = 0;
    virtual int32_t getTouchTaps(int32_t slot) const = 0;
    virtual bool isGamePadButtonPressed(int32_t index) const = 0;
    virtual int32_t getGamePadPauseState() const = 0;
    // The idle timer: false keeps the screen from dimming while a gamepad
    // drives. Shells without one ignore it.
    virtual void setPowerSaveEnabled(bool) const {}
};

// The gamepad's current and previous snapshots: each set first moves the
// current copy into the previous one.
struct GamePadSnapshot
{
    static constexpr int32_t kButtonCount = 10;
    uint8_t isGamePadButtonPressed[kButtonCount] = {};
    uint8_t isGamePadButtonPressedPrev[kButtonCount] = {};
    int32_t gamePadPauseState = 0;
    int32_t gamePadPauseStatePrev = 0;

    void setIsGamePadButtonPressed(const uint8_t* buttons);
    void setGamePadPauseState(int32_t state);
};

// What the start-up asks of the asset loader, whose objects it cannot build
// itself. Each defaults to the loader's own step; tests replace them.
struct LoaderSteps
{
    // Frame 1: the engine block with its render layer, sound system and
    // texture registry (the frame driver adds the resource manager).
    std::function<EngineContext&(GameData&)> createEngineContext;
    // Frame 2: false when the loader cannot start.
    std::function<bool(EngineContext&, bool shadowsOn)> init;
    // The loader's teardown: the engine block and every GPU object with it.
    std::function<void()> destroy;
    std::function<void(EngineContext&, int32_t type, const std::string& podPath)> addLeObject;
    std::function<void(EngineContext&)> loadStartFinish;
    std::function<void(EngineContext&, int32_t index, const std::string& podPath)> addParticleObject;
};
LoaderSteps defaultLoaderSteps();

// What the frame asks of the screens above it: the overlay's layout values
// (at start-up and on every resize), the overlay pass between begin2D and
// end2D, and the three input handlers. Each left empty does nothing; the
// shell installs the screens' own.
struct ScreenSteps
{
    std::function<void(GameData&)> initOverlayMetrics;
    std::function<void(GameData&, EngineContext&)> drawOverlay;
    std::function<void(GameData&, const GamePadSnapshot&)> handlePress;
    std::function<void(GameData&, const GamePadSnapshot&)> handleDrag;
    std::function<void(GameData&, const GamePadSnapshot&)> handleRelease;
};

// Values the frame computes once at its top and hands to its later stages.
struct FrameLocals
{
    float sx = 0.0f; // screen size in pixels
    float sy = 0.0f;
    float S = 0.0f; // layout scale sy / 768
    bool pressed = false;
    bool released = false;
    bool padPressEdge = false;
    bool padReleaseEdge = false;
    bool pauseChanged = false;
};

class OpenGLRenderer
{
  public:
    // Drives the given game, which outlives the driver. Stores the default
    // framebuffer and drains GL's error flag, so an error left by the surface
    // set-up is not reported later.
    OpenGLRenderer(GameData& game, uint32_t defaultFBO);
    ~OpenGLRenderer();
    OpenGLRenderer(const OpenGLRenderer&) = delete;
    OpenGLRenderer& operator=(const OpenGLRenderer&) = delete;

    // The surface's size in pixels; touch extents become the landscape
    // surface in points.
    void resizeWithWidth(uint32_t w, uint32_t h, uint32_t originX, uint32_t originY);
    // One tick before drawing: false on the very first call only.
    bool update();
    // The render passes of one frame.
    void render();
    // One game frame; nothing before the start-up is complete.
    void updateGame();
    void setShuttingDown(bool flag);

    // The touch view and gamepad; without one no touch or button is seen.
    void setInput(const FrameInput* input) { m_input = input; }
    // Replaces the time seed, for reproducible runs. Before the first update.
    void setRandomSeed(uint32_t seed) { m_seed = seed; }
    LoaderSteps& loaderSteps() { return m_loader; }
    ScreenSteps& screenSteps() { return m_screens; }

    bool engineCreated() const { return m_engineCreated; }
    bool startupComplete() const { return m_startupComplete; }
    bool deviceInitialised() const { return m_deviceInitialised; }
    // The start-up stopped for good: the asset loader could not start.
    bool startupFailed() const { return m_startupFailed; }
    uint32_t defaultFramebuffer() const { return m_defaultFBOName; }
    const GamePadSnapshot& gamePad() const { return m_pad; }
    const FrameLocals& frameLocals() const { return m_frame; }
    // The world renderer's state, reset at start-up and on every resize.
    SceneRenderer& sceneRenderer() { return m_scene; }

    // The stages of a frame, in their order (UpdateGame.cpp); public for tests.
    void updateClocks(GameData& g);
    void trackTouchEdges(GameData& g);
    void pollGamepadEdges();
    // The screens' handlers on the edges just found: press, then the editor's
    // pan (GameState::LevelEditor), drag while a drag mode is armed, release.
    void dispatchInputHandlers(GameData& g);
    void panEditorCamera(GameData& g);

  private:
    void initAll(GameData& g);
    void createEngine(GameData& g);
    void startGame(GameData& g);
    void failStartup();

    GameData& m_game;
    uint32_t m_defaultFBOName = 0;
    bool m_engineCreated = false;
    bool m_startupComplete = false;
    bool m_deviceInitialised = false;
    bool m_loaderHeld = false;
    bool m_startupFailed = false;
    std::optional<uint32_t> m_seed;
    const FrameInput* m_input = nullptr;
    GamePadSnapshot m_pad;
    FrameLocals m_frame;
    SceneRenderer m_scene;
    LoaderSteps m_loader;
    ScreenSteps m_screens;
    FixedString<512> m_resourceRoot;
    FixedString<512> m_documentsRoot;
};
