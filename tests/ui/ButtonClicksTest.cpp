// The clicks of a button, heard on OpenAL's null device with the bundle's
// own button cues: the press click on the press, the release click only
// where the touch ends on the button. The handlers reach the engine block
// the way the game installs them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InputFrames.h"
#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "state/EngineContext.h"
#include "support/BuiltBundle.h"
#include "sys/AudioSession.h"
#include "ui/InputDispatch.h"
#include "ui/UiScreens.h"

namespace
{

// A main-menu button whose top-left corner is (100, 700): x 100 to 300 and
// y 600 to 700 in overlay pixels, y up.
void pressOnButton(ScreenInput& in)
{
    pressButton(in, 100, 700, 200, 100);
}

void releaseOnButton(ScreenInput& in)
{
    if (releaseButton(in, 100, 700, 200, 100))
        in.g.player_checkpoints = 2; // the button's action
}

class ButtonClicks : public uitest::InputFrames
{
  protected:
    void SetUp() override
    {
        startSound();
        renderer.screenSteps() = uiScreenSteps();
    }
    void TearDown() override
    {
        EngineContext::destroy();
        sound.reset();
    }
    // A fresh engine block and sound system with the two button cues, so
    // every channel is free and unattached.
    void startSound()
    {
        EngineContext::destroy();
        sound.reset();
        sys::AudioSession::instance().reset();
        sound = std::make_unique<SoundSystem>();
        ASSERT_TRUE(sound->hasDevice()) << "no OpenAL device; is ALSOFT_DRIVERS=null set?";
        EngineContext& ctx = EngineContext::create();
        ctx.sound = sound.get();
        for (SfxId id : {sfx::kButtonDown, sfx::kButtonUp})
        {
            ctx.sfx[id] = sound->loadSound((support::builtBundle() + kSfxFiles[id]).c_str());
            ASSERT_NE(ctx.sfx[id], 0u) << kSfxFiles[id];
        }
    }

    // The cues attached to the channels, with their gains.
    std::vector<std::pair<SfxId, float>> cuesOnChannels() const
    {
        const EngineContext& ctx = *EngineContext::instance();
        std::vector<std::pair<SfxId, float>> cues;
        for (uint32_t channel = 1; channel <= SoundSystem::kChannelCount; ++channel)
        {
            const SoundSystem::ChannelInfo info = sound->channelInfo(channel);
            for (SfxId id = 0; id < kSfxCount; ++id)
                if (info.handle != 0 && ctx.sfx[id] == info.handle)
                    cues.emplace_back(id, info.gain);
        }
        return cues;
    }
    int count(SfxId id) const
    {
        int n = 0;
        for (const auto& cue : cuesOnChannels())
            n += cue.first == id;
        return n;
    }
    float gainOf(SfxId id) const
    {
        for (const auto& cue : cuesOnChannels())
            if (cue.first == id)
                return cue.second;
        return -1.0f;
    }
    // The game's table with the main menu's press and release replaced.
    void useButtonBranches()
    {
        g().player_checkpoints = 0;
        branches = screenBranches();
        branches.mainMenuPress = pressOnButton;
        branches.mainMenuRelease = releaseOnButton;
        renderer.screenSteps().handlePress = [this](GameData& gd, const GamePadSnapshot& pad)
        { handlePressInput(gd, *EngineContext::instance(), pad, branches); };
        renderer.screenSteps().handleRelease = [this](GameData& gd, const GamePadSnapshot& pad)
        { handleReleaseInput(gd, *EngineContext::instance(), pad, branches); };
    }

    std::unique_ptr<SoundSystem> sound;
    ScreenBranches branches{};
};

TEST_F(ButtonClicks, PressAndReleaseOnAButtonGiveBothClicksAtTheirVolumes)
{
    useButtonBranches();
    g().game_state = GameState::MainMenu;
    fingerAt(150, 100); // (150, 668) with y up: on the button
    EXPECT_EQ(cuesOnChannels(), (std::vector<std::pair<SfxId, float>>{{sfx::kButtonUp, 0.8f}}));
    EXPECT_EQ(g().player_checkpoints, 0) << "a press only clicks";

    lift();
    EXPECT_EQ(count(sfx::kButtonDown), 1);
    EXPECT_FLOAT_EQ(gainOf(sfx::kButtonDown), 0.3f * 0.8f);
    EXPECT_EQ(g().player_checkpoints, 2);
}

TEST_F(ButtonClicks, TheReleasePointAloneDecidesTheAction)
{
    useButtonBranches();
    g().game_state = GameState::MainMenu;
    const struct
    {
        int32_t fromX, fromY, toX, toY;
        int pressClicks, releaseClicks;
    } cases[] = {
        {150, 100, 500, 400, 1, 0}, // slides off the button
        {500, 400, 150, 100, 0, 1}, // slides onto it
        {150, 100, 299, 169, 1, 0}, // ends on its bottom edge, which is outside
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fromX);
        startSound();
        g().player_checkpoints = 0;
        fingerAt(c.fromX, c.fromY);
        EXPECT_EQ(count(sfx::kButtonUp), c.pressClicks);
        fingerAt(c.toX, c.toY);
        lift();
        EXPECT_EQ(count(sfx::kButtonDown), c.releaseClicks);
        EXPECT_EQ(g().player_checkpoints, c.releaseClicks ? 2 : 0);
    }
}

TEST_F(ButtonClicks, TheStartUpMenuAndAGamepadEdgeHitNoButton)
{
    // The game's own handlers: the start-up menu takes no input at all.
    g().game_state = GameState::StartupMenu;
    g().le_drag_start = point{3.0, 4.0};
    fingerAt(150, 100);
    lift();
    EXPECT_TRUE(cuesOnChannels().empty());
    EXPECT_EQ(g().le_drag_start.x, 0.0);
    EXPECT_EQ(g().le_drag_start.y, 0.0);

    // A gamepad press and release with no finger: the point is INT_MIN.
    useButtonBranches();
    g().game_state = GameState::MainMenu;
    input.buttons[0] = true;
    frame();
    input.buttons[0] = false;
    frame();
    EXPECT_TRUE(cuesOnChannels().empty());
    EXPECT_EQ(g().player_checkpoints, 0);
}

} // namespace
