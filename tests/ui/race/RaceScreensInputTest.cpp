// The race's screens answering touches and the gamepad, heard on OpenAL's
// null device with the bundle's cues: the level-complete and pause buttons,
// buying the next level with a banked star, the pause and its resume.
// Every sprite is 100 x 50 points on a 1024 x 768 screen, so the row of end
// buttons stands at 0.2 H with its centres at 243, 512 and 781.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "assets/SpriteSlots.h"
#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "game/FrameDriver.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "support/BuiltBundle.h"
#include "support/GameStateTest.h"
#include "sys/AudioSession.h"
#include "ui/InputDispatch.h"
#include "ui/race/RaceInput.h"
#include "world/LevelTable.h"
#include "xt/gles2/Texture.h"

namespace
{

// With H = 768 the buttons' top edge is at 0.2 * 768 = 153.6, so 125 lies inside a row 50 points
// high before scaling. The outer centres are 512 -/+ 0.35 * 768, about 243 and 781.
constexpr double kRowY = 125; // the row's middle, y up
constexpr double kLevelList = 243, kPlayAgain = 512, kRight = 781;
constexpr int32_t kUnlockCue = 57;
// Bit i of a mask is the pad's button i; setPad unpacks it that way.
constexpr uint8_t kA = 1 << 0, kB = 1 << 1, kY = 1 << 3;

// Drives the press and release handlers directly, without drawing. The tests check the game state
// left behind and the cues found on the sound channels.
class RaceScreensInput : public support::GameStateTest
{
  protected:
    RaceScreensInput() : g(game()), ctx(createEngine())
    {
        // The button layout needs only sprite sizes, so plain entries stand in for loaded
        // textures. The context keeps raw pointers into this fixture's array.
        for (int32_t i = 0; i < sprites::kNamedCount; ++i)
        {
            entries[i].width = 100;
            entries[i].height = 50;
            ctx.uiSprites[i] = &entries[i];
        }
        g.setStartValues();
        g.screen_max_x = g.touch_max_x = 1024;
        g.screen_max_y = g.touch_max_y = 768;
        // The start values make both clocks.
        g.ianimator->setFrame(1000);
        g.sfx_volume = 1.0f;
        g.game_state = GameState::Race;
        g.controls_enabled = true;
        // The noted pad presses live outside the fixture, so they are cleared here, or a press
        // from one test could count in the next.
        raceinput::padPresses() = raceinput::PadPresses{};
    }
    void SetUp() override
    {
        sys::AudioSession::instance().reset();
        sound = std::make_unique<SoundSystem>();
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(sound->hasDevice()) << "no OpenAL device; is ALSOFT_DRIVERS=null set?";
        ctx.sound = sound.get();
        // Only these three cues are loaded, so heard() can count no others.
        for (SfxId id : {sfx::kButtonDown, sfx::kButtonUp, kUnlockCue})
            ctx.sfx[id] = sound->loadSound((support::builtBundle() + kSfxFiles[id]).c_str());
    }
    void TearDown() override
    {
        // The context lets go of the sound system before it is destroyed, so it never holds a
        // dangling pointer.
        ctx.sound = nullptr;
        sound.reset();
    }

    // Finished t frames ago, on the first Easy level.
    void finishedFor(int32_t t)
    {
        g.actual_luid = 1;
        g.menu_levels_tab = 0;
        g.isFinished = true;
        g.controls_enabled = false;
        // Only these fields are set: game_state, fade_in and online_level keep their values, so a
        // test that finishes twice must restore them itself.
        g.game_finished_timer = t;
    }
    // One frame later on both clocks; the pad's edges last one frame.
    void tick()
    {
        g.ianimator->incrementBy(1);
        if (g.isFinished)
            ++g.game_finished_timer;
        // Passing the same mask again makes the previous and current buttons equal, which ends the
        // edge.
        setPad(held);
    }

    ScreenInput input(double x, double y) { return ScreenInput{g, ctx, pad, 1024, 768, 1, x, y}; }
    void press(double x, double y)
    {
        ScreenInput in = input(x, y);
        // The state is read at each call, so after a press that pauses or resumes, the release
        // goes to the other screen's handler.
        g.game_state == GameState::Paused ? handlePauseTouch(in, TouchPhase::Press) : racePress(in);
    }
    void release(double x, double y)
    {
        ScreenInput in = input(x, y);
        g.game_state == GameState::Paused ? handlePauseTouch(in, TouchPhase::Release) : raceRelease(in);
    }
    void click(double x, double y = kRowY)
    {
        press(x, y);
        release(x, y);
    }
    // The pad's buttons now held; a press or release edge runs its handler.
    void setPad(uint8_t mask)
    {
        uint8_t buttons[GamePadSnapshot::kButtonCount] = {};
        // Buttons past the eighth stay up. A mask of 9, A and Y, sets entries 0 and 3.
        for (int32_t i = 0; i < 8; ++i)
            buttons[i] = (mask >> i) & 1;
        pad.setIsGamePadButtonPressed(buttons);
    }
    void holdPad(uint8_t mask)
    {
        const uint8_t before = held;
        held = mask;
        setPad(mask);
        // The snapshot is already updated when the handler runs. An x of INT32_MIN lies far off
        // every button, so only the pad can cause a reaction. Going from A to B would run the
        // press first, then the release.
        if (mask & ~before)
            press(INT32_MIN, 0);
        if (before & ~mask)
            release(INT32_MIN, 0);
    }
    void togglePause()
    {
        // The pause state is a toggle, not a held button: each flip between 0 and 1 asks for one
        // pause or resume.
        pad.setGamePadPauseState(pad.gamePadPauseState ^ 1);
        press(INT32_MIN, 0);
        pad.setGamePadPauseState(pad.gamePadPauseState); // the toggle seen, no change since
    }

    // Counts the channels holding the cue's handle, so plays add up over a test. Channel numbers
    // start at 1, and the zero check keeps idle channels from matching a cue that was not loaded.
    int32_t heard(SfxId id) const
    {
        int32_t n = 0;
        for (uint32_t c = 1; c <= SoundSystem::kChannelCount; ++c)
        {
            const SoundSystem::ChannelInfo info = sound->channelInfo(c);
            n += info.handle != 0 && info.handle == ctx.sfx[id];
        }
        return n;
    }

    GameData& g;
    EngineContext& ctx;
    TextureEntry entries[sprites::kNamedCount];
    GamePadSnapshot pad;
    uint8_t held = 0;
    std::unique_ptr<SoundSystem> sound;
};

TEST_F(RaceScreensInput, ALockedNextLevelTakesABankedStarAndTheNextReleaseLoadsIt)
{
    finishedFor(20);
    g.stars_bank = 2;
    click(kRight);
    EXPECT_EQ(heard(kUnlockCue), 1);
    // kButtonUp is the click of a press and kButtonDown that of a release, the reverse of what the
    // names suggest.
    EXPECT_EQ(heard(sfx::kButtonUp), 1);
    EXPECT_EQ(g.stars_bank, 1);
    EXPECT_TRUE(g.getLevelInfo(2).unlocked);
    EXPECT_TRUE(g.animate_level_unlock);
    EXPECT_EQ(g.level_unlock_timer, 0);
    EXPECT_EQ(g.level_unlock_slot_id, -1);
    EXPECT_FALSE(g.fade_in) << "bought, not loaded";

    // The same button now finds level 2 unlocked, so it loads the level and takes no second star.
    click(kRight);
    EXPECT_EQ(g.stars_bank, 1);
    EXPECT_TRUE(g.fade_in);
    EXPECT_EQ(g.actual_luid, 2);
    // The slot counts from 0 and the ordered slot from 1, so level 2 is slot 1 and ordered slot 2.
    EXPECT_EQ(g.menu_levels_slot, 1);
    EXPECT_EQ(g.menu_levels_slot_orderd, 2);
    EXPECT_EQ(g.actual_level_name, getLocalLevelName(0, 1));
    EXPECT_EQ(g.loadlevel_a_file_path, getFullLevelPath(ctx, 0, 2));
    EXPECT_TRUE(g.loadlevel_a_init_pos);
}

TEST_F(RaceScreensInput, FromThePauseTheBoughtLevelIsSavedAtOnceAndTheGameStaysPaused)
{
    g.actual_luid = 1;
    g.menu_levels_tab = 0;
    g.game_state = GameState::Paused;
    g.stars_bank = 1;
    click(kRight);
    EXPECT_EQ(heard(kUnlockCue), 1);
    EXPECT_EQ(g.stars_bank, 0);
    // A purchase from the pause starts this timer at 15, where one on the finish screen starts it
    // at 0.
    EXPECT_EQ(g.level_unlock_timer, 15);
    EXPECT_EQ(g.game_state, GameState::Paused);
    EXPECT_TRUE(std::filesystem::exists(roots.documents() + kUserPrefsFileName));
}

TEST_F(RaceScreensInput, TheFirstSixteenFramesAfterTheFinishTakeNoInputAndThePauseNever)
{
    // The timer starts at 0, so 15 is the sixteenth and last blocked frame. The banked stars make
    // sure a purchase would show if a click got through.
    finishedFor(15);
    g.stars_bank = 2;
    for (double x : {kLevelList, kPlayAgain, kRight})
        click(x);
    togglePause();
    EXPECT_EQ(heard(sfx::kButtonDown) + heard(sfx::kButtonUp), 0);
    EXPECT_EQ(heard(kUnlockCue), 0);
    EXPECT_EQ(g.game_state, GameState::Race);
    EXPECT_TRUE(g.isFinished);
    EXPECT_FALSE(g.fade_in);
}

TEST_F(RaceScreensInput, PadButtonsHeldIntoTheScreenDoNothingWhenTheyComeUp)
{
    // With level 2 open, A's release would load it if it were accepted.
    g.unlockLevel(2);
    finishedFor(10);
    holdPad(kA | kY); // accelerating over the line
    // Ten ticks take the timer from 10 to 20, past the blocked frames, so only the early press can
    // make the release do nothing.
    for (int32_t i = 0; i < 10; ++i)
        tick();
    holdPad(0);
    EXPECT_FALSE(g.fade_in);
    EXPECT_TRUE(g.isFinished);

    // Pressed on the screen: Y plays again, A takes the next level.
    holdPad(kY);
    tick();
    holdPad(0);
    EXPECT_FALSE(g.isFinished);
    EXPECT_EQ(g.game_state, GameState::Race);

    finishedFor(30);
    holdPad(kA);
    tick();
    holdPad(0);
    EXPECT_TRUE(g.fade_in);
    EXPECT_EQ(g.actual_luid, 2);
}

TEST_F(RaceScreensInput, OnTheFinishedScreenBClicksAndYPlaysAgainSilently)
{
    finishedFor(30);
    holdPad(kY);
    EXPECT_EQ(heard(sfx::kButtonUp) + heard(sfx::kButtonDown), 0) << "Y's press is silent";
    tick();
    holdPad(0);
    EXPECT_FALSE(g.isFinished) << "Y's release plays the level again";
    EXPECT_EQ(heard(sfx::kButtonDown), 1) << "with the release click";

    finishedFor(30);
    holdPad(kB);
    // Y's press was silent, so this single click is B's.
    EXPECT_EQ(heard(sfx::kButtonUp), 1) << "B gives the play-again button's press click";
    tick();
    holdPad(0);
    EXPECT_TRUE(g.isFinished) << "B's release does not play again";
}

TEST_F(RaceScreensInput, ThePauseScreenResumesOnlyFromThePauseButtonsSquareInTheCorner)
{
    // 1280 x 720 with the bundle's 96-point corner buttons: the square is
    // 90 pixels, from x 1190 and from y 630 up.
    entries[sprites::slot("button_pause.tga")].width = 96;
    entries[sprites::slot("button_pause.tga")].height = 96;
    entries[sprites::slot("button_resume.tga")].width = 96;
    entries[sprites::slot("button_resume.tga")].height = 96;
    struct Case
    {
        double x, y;
        bool resumes;
    };
    // The first point is 5 pixels below the square and the second 5 pixels left of it; the last
    // two lie just inside opposite corners.
    for (const Case& c :
         {Case{1195, 625, false}, Case{1185, 700, false}, Case{1195, 635, true}, Case{1275, 715, true}})
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        g.game_state = GameState::Paused;
        // Built by hand because input() is fixed at 1024 x 768 with a scale of 1.
        ScreenInput in{g, ctx, pad, 1280, 720, 720.0f / 768.0f, c.x, c.y};
        handlePauseTouch(in, TouchPhase::Press);
        EXPECT_EQ(g.game_state == GameState::Race, c.resumes);
    }
}

TEST_F(RaceScreensInput, BOnThePauseScreenRestartsOnlyAfterAPressThere)
{
    g.actual_luid = 901;
    g.controls_enabled = false; // waiting at the start
    holdPad(kB);                // the retry held while pausing
    tick();
    togglePause();
    ASSERT_EQ(g.game_state, GameState::Paused);
    tick();
    holdPad(0);
    EXPECT_EQ(g.game_state, GameState::Paused);

    holdPad(kB);
    tick();
    holdPad(0);
    EXPECT_EQ(g.game_state, GameState::Race);
    // One click in all: the ignored release of the held B made no sound either.
    EXPECT_EQ(heard(sfx::kButtonDown), 1) << "the release click";
}

TEST_F(RaceScreensInput, PauseStopsTheControlsAndResumeHoldsTheRaceUnlessTheRiderLies)
{
    struct Case
    {
        bool crashed;
        bool controlsAfter;
        bool countdownAfter;
    };
    // A riding player comes back to a countdown with the controls still off; a crashed one gets
    // the controls at once and no countdown.
    for (const Case& c : {Case{false, false, true}, Case{true, true, false}})
    {
        SCOPED_TRACE(c.crashed ? "crashed" : "riding");
        g.game_state = GameState::Race;
        g.isCrashed = c.crashed;
        g.controls_enabled = true;
        g.race_countdown = false;
        g.acc_down = true;
        togglePause();
        EXPECT_EQ(g.game_state, GameState::Paused);
        // Pausing lets go of the accelerator, so it cannot stay down through the pause.
        EXPECT_FALSE(g.acc_down);

        togglePause();
        EXPECT_EQ(g.game_state, GameState::Race);
        EXPECT_EQ(g.controls_enabled, c.controlsAfter);
        EXPECT_EQ(g.race_countdown, c.countdownAfter);
    }
    // Two cases with two toggles each make four.
    EXPECT_EQ(heard(sfx::kButtonUp), 4) << "a press click for each pause and resume";
}

TEST_F(RaceScreensInput, ADownloadedLevelHasNoNextLevelAndPlaysAgainRightOfTheMiddle)
{
    finishedFor(20);
    g.online_level = 1500;
    g.actual_luid = 1500;
    // Level 2 is open, so a lock cannot be the reason nothing loads.
    g.unlockLevel(2);
    click(kRight);
    EXPECT_FALSE(g.fade_in);
    EXPECT_TRUE(g.isFinished);
    click(kPlayAgain); // no button stands in the middle
    EXPECT_TRUE(g.isFinished);
    // The centre is 704 and the button 113 wide, from 647.5 to 760.5, so neither 512 nor 781 hits
    // it.
    click(512 + 0.25 * 768);
    EXPECT_FALSE(g.isFinished);
    EXPECT_EQ(g.game_state, GameState::Race);
}

TEST_F(RaceScreensInput, AFinishedTestRideLeavesForTheUserLevelsOrTheEditor)
{
    finishedFor(20);
    g.le_can_edit = true;
    click(kRight);
    EXPECT_EQ(g.game_state, GameState::LevelEditor);

    finishedFor(20);
    // The first click left the state at LevelEditor, which finishedFor does not undo.
    g.game_state = GameState::Race;
    g.le_can_edit = true;
    g.actual_les = 3;
    click(kLevelList);
    EXPECT_EQ(g.game_state, GameState::UserLevels);
    EXPECT_EQ(g.menu_levels_tab, 4);
    EXPECT_FALSE(g.le_can_edit);
}

} // namespace
