// The title screen's clicks, heard on OpenAL's null device with the bundle's
// own button cues: one cue for one press, from whatever is drawn on top of
// the point, and the tabs' press and release each on their own band.
#include <memory>
#include <string>

#include "TitleInputFixture.h"
#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "support/BuiltBundle.h"
#include "sys/AudioSession.h"

namespace
{

class TitleClicks : public uitest::TitleInput
{
  protected:
    void TearDown() override
    {
        ctx.sound = nullptr;
        sound.reset();
    }
    // A fresh sound system with the two button cues: every channel free.
    void startSound()
    {
        ctx.sound = nullptr;
        sound.reset();
        sys::AudioSession::instance().reset();
        sound = std::make_unique<SoundSystem>();
        ASSERT_TRUE(sound->hasDevice()) << "no OpenAL device; is ALSOFT_DRIVERS=null set?";
        ctx.sound = sound.get();
        for (SfxId id : {sfx::kButtonDown, sfx::kButtonUp})
        {
            ctx.sfx[id] = sound->loadSound((support::builtBundle() + kSfxFiles[id]).c_str());
            ASSERT_NE(ctx.sfx[id], 0u) << kSfxFiles[id];
        }
    }

    // How many channels the cue has been put on.
    int heard(SfxId id) const
    {
        int n = 0;
        for (uint32_t channel = 1; channel <= SoundSystem::kChannelCount; ++channel)
            n += sound->channelInfo(channel).handle == ctx.sfx[id] ? 1 : 0;
        return n;
    }
    std::unique_ptr<SoundSystem> sound;
};

TEST_F(TitleClicks, APressGivesTheCueOfTheOneDrawnOnTopAndTabsClickOnTheirBands)
{
    const std::pair<int32_t, int32_t> sizes[] = {{1280, 720}, {1024, 768}};
    for (const auto& [w, h] : sizes)
    {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        screen(w, h);
        const TitleLayout l = layout();
        const float TH = 1.065f * 72.0f * float(h) / 768.0f;
        const MenuRect& s = l.selector;
        const MenuRect& medium = l.tabs[1];
        struct Case
        {
            const char* what;
            float x, y;
            int pressUp, pressDown, releaseDown; // cue 51 is the press click, 50 the release click
            int32_t mode;                        // player_checkpoints after the click
        };
        const Case cases[] = {
            // The selector's middle third lies over the rider area: its own
            // cue (the release click) alone, and the mode changes.
            {"selector", s.x + s.w / 2, s.y - s.h / 2, 0, 1, 0, 0},
            // Above the tab's picture but within its height: a press click;
            // let go there, above the lower three fifths, nothing more.
            {"tab press band", medium.x + medium.w / 2, 0.8f * TH, 1, 0, 0, 1},
            {"tab", medium.x + medium.w / 2, 0.3f * TH, 1, 0, 1, 1},
            // The rider area alone: its press click, and the chooser's on the release.
            {"rider area", 0.5f * float(w), 0.6f * float(h), 1, 0, 1, 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            screen(w, h);
            g().player_checkpoints = g().leaderboard_checkpoints = 1;
            g().character_menu_on = false;
            g().character_menu_fading = 0;
            startSound();
            touchAt(c.x, c.y);
            EXPECT_EQ(heard(sfx::kButtonUp), c.pressUp);
            EXPECT_EQ(heard(sfx::kButtonDown), c.pressDown);
            lift();
            EXPECT_EQ(heard(sfx::kButtonUp), c.pressUp) << "no press click on the release";
            EXPECT_EQ(heard(sfx::kButtonDown), c.pressDown + c.releaseDown);
            EXPECT_EQ(g().player_checkpoints, c.mode);
        }
    }
}

} // namespace
