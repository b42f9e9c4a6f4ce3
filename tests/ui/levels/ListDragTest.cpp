// The level row, the user-levels row and the rider chooser follow the mouse
// one to one: the window's mouse events go through the game's input (the
// touch table the window fills, the frame's touch edges and the screens'
// handlers) and a drag of 300 points moves each list by 300 points' worth of
// screen pixels, however quickly the mouse moved between two frames.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "assets/SpriteSlots.h"
#include "game/FrameDriver.h"
#include "platform/GameWindow.h"
#include "platform/SdlInput.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/Alert.h"
#include "ui/InputDispatch.h"
#include "ui/Overlay.h"
#include "world/OnlineLevelServices.h"
#include "xt/gles2/Texture.h"

namespace
{

// A window of w x h points drawn at `density` pixels to the point.
struct Window
{
    int32_t w;
    int32_t h;
    int32_t density;
};

class ListDrag : public testing::Test
{
  public: // the gestures below drive the fixture
    ListDrag()
    {
        GameData::resetForTests();
        sys::AlertCenter::instance().clear();
        onlineLevelServices().openLevel = nullptr;
        // Every sprite 64 x 64 but those whose shape the layouts read.
        entries.resize(std::size(sprites::kNames));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const std::string name = sprites::kNames[i];
            const bool tab = name == "Menu-Item-Easy.tga" || name == "Menu-Item-Medium.tga" ||
                             name == "Menu-Item-Hard.tga" || name == "Menu-Item-Extreme.tga" ||
                             name == "Menu-Item-Editor.tga";
            entries[i].width = tab ? 180 : name == "Menu-Item-Bottom-Bar.tga" ? 920 : 64;
            entries[i].height = tab ? 72 : name == "Menu-Item-Bottom-Bar.tga" ? 24 : 64;
            ctx.uiSprites[i] = &entries[i];
        }
        driveTheFreshGame();
    }
    ~ListDrag() override
    {
        renderer.reset();
        sys::AlertCenter::instance().clear();
        GameData::resetForTests();
    }
    // The frame driver keeps the game it drives: one is built on every
    // fresh game.
    void driveTheFreshGame()
    {
        renderer.emplace(g(), 0);
        ScreenSteps& s = renderer->screenSteps();
        s.handlePress = [this](GameData& g, const GamePadSnapshot& pad) { handlePressInput(g, ctx, pad); };
        s.handleDrag = [this](GameData& g, const GamePadSnapshot& pad) { handleDragInput(g, ctx, pad); };
        s.handleRelease = [this](GameData& g, const GamePadSnapshot& pad)
        { handleReleaseInput(g, ctx, pad); };
        renderer->setInput(&input);
    }
    static GameData& g() { return GameData::instance(); }

    // The window's sizes as the game window publishes them, on the desktop's
    // high-density device class.
    void open(const Window& win)
    {
        renderer.reset();
        GameData::resetForTests();
        driveTheFreshGame();
        sys::AlertCenter::instance().clear();
        GameData& gd = g();
        const SurfaceSize s = surfaceSize(win.w * win.density, win.h * win.density, win.w, win.h);
        gd.screen_max_x = s.screenWidth;
        gd.screen_max_y = s.screenHeight;
        gd.touch_max_x = s.touchWidth;
        gd.touch_max_y = s.touchHeight;
        input.setTouchSpace(s.touchWidth, s.touchHeight, win.w, win.h);
        gd.setStartValues();
        gd.iRetina = true;
        gd.polaroid_width = float(gd.screen_max_y * 0.55) * 0.69f;
        gd.level_difficulty_buttons_offset = 0.88f;
        initOverlayMetrics(gd);
    }

    // One frame's input stages, as the frame driver runs them, then the
    // window loop's note that the frame has read the touches.
    void frame()
    {
        renderer->trackTouchEdges(g());
        renderer->pollGamepadEdges();
        renderer->dispatchInputHandlers(g());
        if (input.getTouchCount() < 1)
            g().menu_touch_start_x = g().menu_touch_start_y = INT_MIN;
        input.frameSeen();
    }
    void mouseButton(bool down, int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        ASSERT_TRUE(input.handleEvent(g(), e));
    }
    void mouseTo(int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
        ASSERT_TRUE(input.handleEvent(g(), e));
    }

    std::vector<TextureEntry> entries;
    EngineContext ctx;
    SdlInput input;
    std::optional<OpenGLRenderer> renderer;
};

// Drags the mouse from (x, y) to (x - 300, y) in window points.
struct Gesture
{
    const char* name;
    std::function<void(ListDrag&, int32_t x, int32_t y)> run;
};

const Gesture kGestures[] = {
    {"a flick between two frames",
     [](ListDrag& t, int32_t x, int32_t y)
     {
         t.mouseButton(true, x, y);
         for (int32_t step = 1; step <= 3; ++step)
             t.mouseTo(x - 100 * step, y);
         t.mouseButton(false, x - 300, y);
     }},
    {"a steady drag, a step a frame, the first before the first frame",
     [](ListDrag& t, int32_t x, int32_t y)
     {
         t.mouseButton(true, x, y);
         for (int32_t step = 1; step <= 30; ++step)
         {
             t.mouseTo(x - 10 * step, y);
             if (step < 30)
                 t.frame();
         }
         t.mouseButton(false, x - 300, y);
     }},
    {"held, then moved and lifted between two frames",
     [](ListDrag& t, int32_t x, int32_t y)
     {
         t.mouseButton(true, x, y);
         t.frame();
         t.frame();
         t.mouseTo(x - 300, y);
         t.mouseButton(false, x - 300, y);
     }},
};

// Each list: how to open its screen and where its offset (pixels) is.
struct List
{
    const char* name;
    GameState state; // the screen's
    std::function<void(GameData&)> show;
    std::function<float(const GameData&)> offset;
};

const List kLists[] = {
    {"level row", GameState::LevelSelect,
     [](GameData& g)
     {
         g.menu_levels_tab = 0;
         g.easy_level_offset = -1000.0f;
     },
     [](const GameData& g) { return g.easy_level_offset; }},
    {"user-levels row", GameState::UserLevels,
     [](GameData& g)
     {
         g.menu_levels_tab = 4;
         g.le_slots_offset = -1000.0f;
     },
     [](const GameData& g) { return g.le_slots_offset; }},
    {"rider chooser", GameState::MainMenu,
     [](GameData& g)
     {
         g.character_menu_on = true;
         g.character_menu_fading = 0;
         g.character_menu_offset = -1000.0f;
     },
     [](const GameData& g) { return g.character_menu_offset; }},
};

TEST_F(ListDrag, EveryListMovesAsFarAsTheMouseHoweverQuicklyItMoves)
{
    for (const Window& win : {Window{1280, 720, 1}, Window{1024, 768, 1}, Window{1280, 720, 2}})
        for (const List& list : kLists)
            for (const Gesture& gesture : kGestures)
            {
                SCOPED_TRACE(std::to_string(win.w) + " x " + std::to_string(win.h) + " points at " +
                             std::to_string(win.density) + " px, " + list.name + ", " + gesture.name);
                open(win);
                g().game_state = list.state;
                list.show(g());
                const float before = list.offset(g());
                // Across the middle of the list band, clear of every button.
                gesture.run(*this, win.w - 124, win.h / 2 + 40);
                for (int32_t i = 0; i < 4; ++i)
                    frame();
                ASSERT_EQ(input.getTouchCount(), 0);
                EXPECT_FLOAT_EQ(list.offset(g()) - before, -300.0f * float(win.density));
                EXPECT_FALSE(g().le_drag_down);
                // A drag is never a tap: nothing starts and no alert shows.
                EXPECT_FALSE(g().fade_in);
                EXPECT_EQ(sys::AlertCenter::instance().current(), nullptr);
                EXPECT_EQ(g().game_state, list.state);
                EXPECT_EQ(g().character_menu_on, list.state == GameState::MainMenu);
            }
}

} // namespace
