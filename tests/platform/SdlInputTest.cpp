/*
 * Drives SdlInput with synthetic SDL events and reads the results from its touch table and gamepad
 * button table. The fixture's helpers each build one event and hand it to push, which sends it
 * through the SDL queue into handleEvent. Calls to frameSeen stand for the game having read the
 * input once. They matter in nearly all the tests, because a press or position no frame has seen
 * yet is held back from being replaced or released.
 */
#include "platform/SdlInput.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "state/GameData.h"

namespace
{

// Events go through SDL's own queue, as the frame loop reads them.
class SdlInputTest : public testing::Test
{
  public: // the table of short presses drives the fixture from lambdas
    // The event subsystem is started once for the whole suite, so the queue is shared by its
    // tests.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    // The game state gets a pointer to the table inside this fixture's input, which TearDown has
    // to take back before the fixture is destroyed. Startup keeps touches from starting a race,
    // and the flush drops events still queued from setup or an earlier test.
    void SetUp() override
    {
        GameData::resetForTests();
        GameData::instance().game_state = GameState::Startup;
        GameData::instance().touch_reader = &input.touches();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        GameData::instance().touch_reader = nullptr;
        GameData::resetForTests();
    }

    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it and a
    // negative value is an error. The loop empties the queue, so the event has been handled by the
    // time push returns. A failed ASSERT here leaves only this helper, not the calling test.
    void push(SDL_Event e)
    {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        SDL_Event got;
        while (SDL_PollEvent(&got))
            input.handleEvent(GameData::instance(), got);
    }
    void mouse(uint32_t type, int32_t x, int32_t y, uint8_t clicks = 1, uint8_t button = SDL_BUTTON_LEFT)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // The state is the mask of buttons held during the motion; 0 is a plain hover.
    void motion(int32_t x, int32_t y, uint32_t state)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = state;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, unlike the pixel
    // positions of the mouse.
    void finger(uint32_t type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    void key(SDL_Scancode code, bool down, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }
    void padButton(SDL_GameControllerButton b, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = uint8_t(b);
        push(e);
    }
    void padRemoved(SDL_JoystickID id)
    {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEREMOVED;
        e.cdevice.which = id;
        push(e);
    }
    // Gives x, y and the tap count of one slot, so that a single comparison covers all three.
    std::vector<int32_t> slot(uint32_t i) const
    {
        int32_t x, y;
        input.touches().getTouch(i, &x, &y);
        return {x, y, input.touches().getTouchTaps(i)};
    }
    // Lists the pressed buttons in ascending index order, so an expected list has to be written in
    // that order too.
    std::vector<int32_t> down() const
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < GamepadButtonTable::kButtonCount; ++i)
            if (input.gamepad().isGamePadButtonPressed(i))
                out.push_back(i);
        return out;
    }

    SdlInput input;
};

TEST_F(SdlInputTest, LeftMouseButtonIsSlotZeroWithItsClickCount)
{
    mouse(SDL_MOUSEBUTTONDOWN, 40, 50, 2);
    ASSERT_EQ(input.touches().getTouchCount(), 1);
    // Until a frame has seen the touch at 40, 50 a motion would not show in its slot, so this has
    // to come before the move.
    input.frameSeen();
    EXPECT_EQ(slot(0), (std::vector<int32_t>{40, 50, 2}));
    motion(60, 70, SDL_BUTTON_LMASK);
    EXPECT_EQ(slot(0), (std::vector<int32_t>{60, 70, 2}));
    motion(90, 90, 0); // hovering moves no touch
    EXPECT_EQ(slot(0), (std::vector<int32_t>{60, 70, 2}));
    // The right button makes no touch of its own, and the left one keeps its slot.
    mouse(SDL_MOUSEBUTTONDOWN, 5, 5, 1, SDL_BUTTON_RIGHT);
    EXPECT_EQ(input.touches().getTouchCount(), 1);
    input.frameSeen(); // a frame has seen where it went
    mouse(SDL_MOUSEBUTTONUP, 60, 70);
    EXPECT_EQ(input.touches().getTouchCount(), 0);
}

TEST_F(SdlInputTest, FingersScaleToTheTouchSpaceAndFocusLossCancelsThem)
{
    // Fractions are multiplied by this size: 0.25 of 1000 and 0.5 of 500 put the first finger at
    // 250, 250.
    input.setTouchSpace(1000, 500);
    finger(SDL_FINGERDOWN, 11, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 12, 0.75f, 0.1f);
    mouse(SDL_MOUSEBUTTONDOWN, 1, 2);
    ASSERT_EQ(input.touches().getTouchCount(), 3);
    EXPECT_EQ(slot(0), (std::vector<int32_t>{250, 250, 1}));
    input.frameSeen();
    finger(SDL_FINGERMOTION, 12, 0.5f, 0.5f);
    EXPECT_EQ(slot(1), (std::vector<int32_t>{500, 250, 1}));
    // Finger 11 was seen at 250, 250 and sent no motion since, so it leaves at once even though
    // the lift names another place. Finger 12 then slides from slot 1 to slot 0 and brings its
    // 500, 250 along.
    finger(SDL_FINGERUP, 11, 0.5f, 0.5f);
    ASSERT_EQ(input.touches().getTouchCount(), 2);
    EXPECT_EQ(slot(0), (std::vector<int32_t>{500, 250, 1}));

    key(SDL_SCANCODE_UP, true);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Losing the focus drops touches and keys without waiting for a frame, even though no frame
    // has seen the key go down yet. The key's release may never reach a window without focus, so
    // waiting for it could leave the button held.
    push(e);
    EXPECT_EQ(input.touches().getTouchCount(), 0);
    EXPECT_TRUE(down().empty());
}

TEST_F(SdlInputTest, KeyboardMapFeedsTheButtonTable)
{
    struct Case
    {
        SDL_Scancode key;
        int32_t button;
    };
    const Case cases[] = {
        {SDL_SCANCODE_UP, kPadA},        {SDL_SCANCODE_W, kPadA},       {SDL_SCANCODE_DOWN, kPadX},
        {SDL_SCANCODE_S, kPadX},         {SDL_SCANCODE_LEFT, kPadLeft}, {SDL_SCANCODE_A, kPadLeft},
        {SDL_SCANCODE_RIGHT, kPadRight}, {SDL_SCANCODE_D, kPadRight},   {SDL_SCANCODE_R, kPadB},
        {SDL_SCANCODE_BACKSPACE, kPadY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        key(c.key, true);
        EXPECT_EQ(down(), (std::vector<int32_t>{c.button}));
        // The press has to be seen first; otherwise the release would be put off for a frame and
        // the button would still be listed.
        input.frameSeen();
        key(c.key, false);
        EXPECT_TRUE(down().empty());
    }
    key(SDL_SCANCODE_Q, true);
    EXPECT_TRUE(down().empty());
}

TEST_F(SdlInputTest, PauseTogglesOncePerPressFromKeysAndStart)
{
    // Each new press flips the state, whichever source it comes from: Escape gives 1, P gives 0
    // and Start gives 1 again. Releases and repeats leave it alone.
    key(SDL_SCANCODE_ESCAPE, true);
    key(SDL_SCANCODE_ESCAPE, true, true); // held: repeats toggle nothing
    EXPECT_EQ(input.getGamePadPauseState(), 1);
    key(SDL_SCANCODE_ESCAPE, false);
    key(SDL_SCANCODE_P, true);
    EXPECT_EQ(input.gamepad().getGamePadPauseState(), 0);
    padButton(SDL_CONTROLLER_BUTTON_START, true);
    padButton(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(input.gamepad().getGamePadPauseState(), 1);
}

TEST_F(SdlInputTest, ControllerButtonsAndKeysHoldTheSameByteTogether)
{
    padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    padButton(SDL_CONTROLLER_BUTTON_Y, true);
    padButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    EXPECT_EQ(down(), (std::vector<int32_t>{kPadY, kPadRight, kPadRightShoulder}));
    input.frameSeen();
    // The button is already held by the pad and seen by a frame, so this quick tap leaves no press
    // waiting to be shown. That is why the pad's release below clears the button at once.
    key(SDL_SCANCODE_RIGHT, true);
    key(SDL_SCANCODE_RIGHT, false);
    EXPECT_TRUE(input.gamepad().isGamePadButtonPressed(kPadRight)); // the pad still holds it
    padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_FALSE(input.gamepad().isGamePadButtonPressed(kPadRight));

    // A disconnect clears only the connected flag, the game's copy with it; held buttons stay.
    input.gamepad().didGamePadConnect();
    GameData::instance().gamepad_connected = true;
    // No controller with this id was opened by the test, and the flag is cleared all the same.
    padRemoved(1234);
    EXPECT_FALSE(input.gamepad().isGamePadConnected());
    EXPECT_FALSE(GameData::instance().gamepad_connected);
    EXPECT_TRUE(input.gamepad().isGamePadButtonPressed(kPadY));
}

// A press and its release between two frames: the next frame sees the press,
// the one after it the release, for keys, the mouse and controller buttons.
TEST_F(SdlInputTest, APressReleasedBeforeAnyFrameShowsToOneFrame)
{
    // Each row pairs a way to press and release with a way to read the result, so keys,
    // controller, mouse and finger go through the same steps.
    const struct
    {
        const char* what;
        std::function<void(SdlInputTest&, bool)> press;
        std::function<bool(const SdlInputTest&)> down;
    } cases[] = {
        {"R", [](SdlInputTest& t, bool d) { t.key(SDL_SCANCODE_R, d); },
         [](const SdlInputTest& t) { return t.input.gamepad().isGamePadButtonPressed(kPadB); }},
        {"controller B", [](SdlInputTest& t, bool d) { t.padButton(SDL_CONTROLLER_BUTTON_B, d); },
         [](const SdlInputTest& t) { return t.input.gamepad().isGamePadButtonPressed(kPadB); }},
        {"left mouse button",
         [](SdlInputTest& t, bool d) { t.mouse(d ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, 30, 40); },
         [](const SdlInputTest& t) { return t.input.touches().getTouchCount() == 1; }},
        {"finger",
         [](SdlInputTest& t, bool d) { t.finger(d ? SDL_FINGERDOWN : SDL_FINGERUP, 7, 0.5f, 0.5f); },
         [](const SdlInputTest& t) { return t.input.touches().getTouchCount() == 1; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.press(*this, true);
        c.press(*this, false);
        EXPECT_TRUE(c.down(*this)) << "the first frame sees the press";
        input.frameSeen();
        EXPECT_FALSE(c.down(*this)) << "the next one its release";
        // A second frame makes sure the press is not shown again.
        input.frameSeen();
        EXPECT_FALSE(c.down(*this));

        // Held across a frame, the release shows at once.
        c.press(*this, true);
        input.frameSeen();
        EXPECT_TRUE(c.down(*this));
        c.press(*this, false);
        EXPECT_FALSE(c.down(*this));
        // The next row may use the same button, as R and controller B both do, so nothing may be
        // left waiting.
        input.frameSeen();
    }
    // A quick click that moved is seen where the button went down, then
    // where it came up, then released.
    mouse(SDL_MOUSEBUTTONDOWN, 30, 40);
    mouse(SDL_MOUSEBUTTONUP, 32, 44);
    ASSERT_EQ(input.touches().getTouchCount(), 1);
    EXPECT_EQ(slot(0), (std::vector<int32_t>{30, 40, 1}));
    // Once the starting point 30, 40 has been seen, the place of the release, 32, 44, takes over
    // for one frame. A click that does not move has no second place to show and is gone here.
    input.frameSeen();
    ASSERT_EQ(input.touches().getTouchCount(), 1);
    EXPECT_EQ(slot(0), (std::vector<int32_t>{32, 44, 1}));
    input.frameSeen();
    EXPECT_EQ(input.touches().getTouchCount(), 0);
}

TEST_F(SdlInputTest, KeysAndControllerButtonsCountAsAPadUntilAClickOrTouch)
{
    GameData& g = GameData::instance();
    const struct
    {
        const char* what;
        std::function<void(SdlInputTest&)> input;
        // The expected flag after the event. The right click expects true because it leaves the
        // value set by the key before it, so the order of the rows counts.
        bool pad;
    } cases[] = {
        {"accelerate key", [](SdlInputTest& t) { t.key(SDL_SCANCODE_UP, true); }, true},
        {"left click", [](SdlInputTest& t) { t.mouse(SDL_MOUSEBUTTONDOWN, 10, 10); }, false},
        {"pause key", [](SdlInputTest& t) { t.key(SDL_SCANCODE_P, true); }, true},
        {"finger", [](SdlInputTest& t) { t.finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f); }, false},
        {"controller A", [](SdlInputTest& t) { t.padButton(SDL_CONTROLLER_BUTTON_A, true); }, true},
        {"a key the game does not use", [](SdlInputTest& t) { t.key(SDL_SCANCODE_Q, true); }, true},
        {"right click", [](SdlInputTest& t) { t.mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 1, SDL_BUTTON_RIGHT); },
         true},
    };
    for (const auto& c : cases)
    {
        c.input(*this);
        EXPECT_EQ(g.last_input_was_pad, c.pad) << c.what;
        // Touches are dropped between rows so that a click or finger of one row does not stay down
        // in the next.
        input.frameSeen();
        input.touches().touchesCancelled();
    }
}

} // namespace
