// Sound effects, the audio session and teardown, on OpenAL's null driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SoundTestFiles.h"
#include "audio/SoundSystem.h"
#include "sys/AudioSession.h"

namespace
{

// Gives each test a fresh SoundSystem with one short tone already loaded as handle 1. The tests
// count on that: the next free slot is 2, so a later load that returns 2 proves earlier failed
// loads kept nothing.
class SoundSystemTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The session is shared by the whole process, so a category or other-audio flag left by an
        // earlier test must be cleared before the SoundSystem is built.
        sys::AudioSession::instance().reset();
        sound = std::make_unique<SoundSystem>();
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so no
        // test goes on without a device.
        ASSERT_TRUE(sound->hasDevice()) << "no OpenAL device; is ALSOFT_DRIVERS=null set?";
        tone = files.tone("tone.wav");
        handle = sound->loadSound(tone.c_str());
        ASSERT_EQ(handle, 1u);
    }
    // Destroys the sound system while its files still exist. A test that has already reset the
    // pointer is fine, since resetting an empty unique_ptr does nothing.
    void TearDown() override { sound.reset(); }

    support::SoundTestFiles files;
    std::unique_ptr<SoundSystem> sound;
    std::string tone;
    uint32_t handle = 0;
};

// One playSound call and what must come of it: whether a channel is returned, and the exact text
// printed.
struct PlayCase
{
    uint32_t handle; // 1 stands for the loaded sound
    float volume;
    float pitch;
    bool plays;
    const char* message;
};

TEST_F(SoundSystemTest, PlayChecksGainThenHandleThenPitch)
{
    // The rows pin both limits and precedence. Volume 0.0009 counts as silence while 0.001 plays;
    // pitches 0.5 and 2.5 are accepted while 0.49 and 2.51 are refused. Handles 0 and 513 lie just
    // outside the valid range of 1 to 512.
    const PlayCase cases[] = {
        {0, 0.0f, 1.0f, false, ""},
        {513, 0.0009f, 0.1f, false, ""}, // silence wins over a bad handle and pitch
        {0, 1.0f, 1.0f, false, "SoundSystem::playSound: Sfx handle out of range (0)\n"},
        {513, 1.0f, 9.0f, false, "SoundSystem::playSound: Sfx handle out of range (513)\n"},
        {1, 1.0f, 0.49f, false, "SoundSystem::playSound: Sfx pitch out of range (0.490000)\n"},
        {1, 1.0f, 2.51f, false, "SoundSystem::playSound: Sfx pitch out of range (2.510000)\n"},
        {1, 1.0f, 0.5f, true, ""},
        {1, 0.001f, 2.5f, true, ""},
    };
    // Row order matters because a bad handle is reported once. The silent rows use handles 0 and
    // 513 first, and the later rows still expect their messages, so a silent play must not use up
    // the report.
    for (const PlayCase& c : cases)
    {
        testing::internal::CaptureStdout();
        uint32_t channel = sound->playSound(c.handle, 0, c.volume, c.pitch);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.handle << " " << c.pitch;
        EXPECT_EQ(channel != 0, c.plays) << c.handle << " " << c.pitch;
        if (channel)
        {
            SoundSystem::ChannelInfo info = sound->channelInfo(channel);
            EXPECT_EQ(info.handle, handle);
            EXPECT_FLOAT_EQ(info.pitch, c.pitch);
            EXPECT_FLOAT_EQ(info.gain, c.volume);
            EXPECT_FALSE(info.looping);
        }
    }
}

TEST_F(SoundSystemTest, ABadHandleIsReportedOncePerHandle)
{
    // A cue whose file did not load comes with handle 0; a race plays hundreds.
    testing::internal::CaptureStdout();
    // Handles 0 and 700 alternate on purpose. Remembering just the last bad handle would print 400
    // lines here; remembering each one prints two, and 701 adds the third.
    for (int cue = 0; cue < 200; ++cue)
    {
        sound->playSound(0, 0, 1.0f, 1.0f);
        sound->playSound(700, 0, 1.0f, 1.0f);
    }
    sound->playSound(701, 0, 1.0f, 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SoundSystem::playSound: Sfx handle out of range (0)\n"
              "SoundSystem::playSound: Sfx handle out of range (700)\n"
              "SoundSystem::playSound: Sfx handle out of range (701)\n");
}

TEST_F(SoundSystemTest, SeventeenthPlayOverSixteenLoopsIsRefusedAndCutsNothing)
{
    // Loops never end by themselves, so every channel stays busy, and the returned numbers show
    // that channels are handed out from 1 upwards.
    for (uint32_t expected = 1; expected <= SoundSystem::kChannelCount; ++expected)
        ASSERT_EQ(sound->playSound(handle, 1, 0.5f), expected);
    // Zero means no channel was given. The loop below then checks that the refused play did not
    // take over a channel or turn off its looping.
    EXPECT_EQ(sound->playSound(handle, 0, 1.0f), 0u);
    for (uint32_t channel = 1; channel <= SoundSystem::kChannelCount; ++channel)
    {
        SoundSystem::ChannelInfo info = sound->channelInfo(channel);
        EXPECT_TRUE(info.playing) << channel;
        EXPECT_TRUE(info.looping) << channel;
    }
}

TEST_F(SoundSystemTest, FirstChannelWhoseSoundEndedIsReused)
{
    // Channels 3 and 7 play a short sound once; the others loop.
    for (uint32_t channel = 1; channel <= SoundSystem::kChannelCount; ++channel)
        ASSERT_EQ(sound->playSound(handle, channel == 3 || channel == 7 ? 0 : 1, 1.0f), channel);
    // Both one-shots must have ended before the next play. If channel 7 were still sounding, the
    // second play below would find nothing free and return 0. The tone lasts 0.05 seconds, well
    // within the default wait of 3.
    ASSERT_TRUE(
        support::waitUntil([&] { return !sound->channelInfo(3).playing && !sound->channelInfo(7).playing; }));
    EXPECT_EQ(sound->playSound(handle, 1, 1.0f), 3u);
    EXPECT_EQ(sound->playSound(handle, 1, 1.0f), 7u);
    // Channels 3 and 7 now loop as well, so nothing is free again.
    EXPECT_EQ(sound->playSound(handle, 1, 1.0f), 0u);
}

TEST_F(SoundSystemTest, ChannelVolumeAndStopCheckTheirRange)
{
    uint32_t channel = sound->playSound(handle, 1, 1.0f);
    ASSERT_EQ(channel, 1u);

    testing::internal::CaptureStdout();
    // Channel 0 is what a refused play returns, so callers may pass it on unchecked and nothing is
    // printed. Channel 17, the first past the end, is reported by both methods.
    sound->setChannelVolume(0, 0.5f);
    sound->stopChannel(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    sound->setChannelVolume(17, 0.5f);
    sound->stopChannel(17);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SoundSystem::setChannelVolume: Channel out of range (17)\n"
              "SoundSystem::stopChannel: Channel out of range (17)\n");

    sound->setChannelVolume(channel, 0.25f); // as given, whatever the master gain
    EXPECT_FLOAT_EQ(sound->channelInfo(channel).gain, 0.25f);
    EXPECT_TRUE(sound->channelInfo(channel).playing);
    sound->stopChannel(channel);
    EXPECT_FALSE(sound->channelInfo(channel).playing);
}

TEST_F(SoundSystemTest, SlotsFillInOrderAndTheFiveHundredThirteenthLoadFailsQuietly)
{
    // Starts at 2 because SetUp took slot 1. The assertion stops the loop at the first wrong
    // handle instead of repeating the failure hundreds of times.
    for (uint32_t expected = 2; expected <= SoundSystem::kSoundCount; ++expected)
        ASSERT_EQ(sound->loadSound(tone.c_str()), expected);
    testing::internal::CaptureStdout();
    EXPECT_EQ(sound->loadSound(tone.c_str()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // With the table full, slot 200 becomes the one free slot, so the load below must return
    // exactly that handle. The two out-of-range unloads must neither free a slot nor disturb this
    // one.
    sound->unloadSound(200);
    sound->unloadSound(0);   // ignored
    sound->unloadSound(513); // ignored
    EXPECT_EQ(sound->loadSound(tone.c_str()), 200u);
}

TEST_F(SoundSystemTest, BadFilesAreRefusedAndLeaveTheirSlotFree)
{
    // A well-formed WAV that opens normally and is refused for its channel count, unlike the next
    // two files, which already fail at opening.
    std::string threeChannels =
        files.write("three.wav", 100, 3, 22050, [](int64_t f, int c) { return int16_t(f * c); });
    std::string missing = files.folder() + "missing.caf";
    // The text starts with "caff", the marker of a real CAF file, so neither the extension nor the
    // first four bytes give the file away.
    std::string garbage = files.writeBytes("garbage.caf", "caff not really a sound file");
    struct Case
    {
        std::string path;
        std::string firstLine;
    } cases[] = {
        {threeChannels, "MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo\n"},
        {missing, "MyGetOpenALAudioData: ExtAudioFileOpenURL FAILED, Error = "},
        {garbage, "MyGetOpenALAudioData: ExtAudioFileOpenURL FAILED, Error = "},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(sound->loadSound(c.path.c_str()), 0u) << c.path;
        std::string out = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match just at the start, which makes this a
        // prefix test. The open errors end in a code that the test leaves unchecked.
        EXPECT_EQ(out.rfind(c.firstLine, 0), 0u) << out;
        EXPECT_NE(out.find("Unable to load sound: '" + c.path + "'\n"), std::string::npos) << out;
    }
    // Slot 2 is still the first free one after three failed loads.
    EXPECT_EQ(sound->loadSound(tone.c_str()), 2u);
}

TEST_F(SoundSystemTest, StereoSoundsAndAnEmptyFileLoad)
{
    std::string stereo =
        files.write("stereo.caf", 500, 2, 44100, [](int64_t f, int c) { return int16_t(f - c); });
    // A valid header with zero frames is not an error: the file still takes a slot and gets handle
    // 3.
    std::string empty = files.write("empty.wav", 0, 1, 22050, [](int64_t, int) { return int16_t(0); });
    EXPECT_EQ(sound->loadSound(stereo.c_str()), 2u);
    EXPECT_EQ(sound->loadSound(empty.c_str()), 3u);
    EXPECT_NE(sound->playSound(2, 0, 1.0f), 0u);
}

TEST_F(SoundSystemTest, AnOpenAlErrorWhileLoadingFreesTheSlot)
{
    // While interrupted no context is current, so OpenAL takes no buffer.
    SoundSystem::beginInterruption();
    testing::internal::CaptureStdout();
    // The file itself is good, so the failure comes from OpenAL after the samples have been read,
    // a later path than the one the bad files take.
    EXPECT_EQ(sound->loadSound(tone.c_str()), 0u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("error unloading " + tone + ": "), std::string::npos) << out;
    EXPECT_NE(out.find("Unable to load sound: '" + tone + "'\n"), std::string::npos) << out;
    // Makes the context current again. Without this the last load would fail too and could not
    // show that slot 2 was released.
    SoundSystem::endInterruption();
    EXPECT_EQ(sound->loadSound(tone.c_str()), 2u);
}

TEST_F(SoundSystemTest, SessionCategoryFollowsOtherAudio)
{
    sys::AudioSession& session = sys::AudioSession::instance();
    EXPECT_EQ(session.category(), sys::AudioCategory::SoloAmbient);
    EXPECT_TRUE(session.active());
    // Must be set before preInit(), which reads the flag, prints it and picks the category.
    // Ambient mixes with the other audio, where SoloAmbient would silence it.
    session.setOtherAudioPlaying(true);
    testing::internal::CaptureStdout();
    sound->preInit();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SoundSystem::preInit() audioPlaying=1\n");
    EXPECT_EQ(session.category(), sys::AudioCategory::Ambient);
}

TEST_F(SoundSystemTest, InterruptionSilencesEverythingOnceAndEndsOnce)
{
    sys::AudioSession& session = sys::AudioSession::instance();
    uint32_t channel = sound->playSound(handle, 1, 1.0f);
    ASSERT_NE(channel, 0u);

    session.raiseInterruption(sys::AudioSession::kBeginInterruption);
    EXPECT_FALSE(session.active());
    session.raiseInterruption(sys::AudioSession::kBeginInterruption); // does nothing
    testing::internal::CaptureStdout();
    // Ending the interruption runs preInit() again, hence the printed line, and reactivates the
    // session. The loop that was playing is not resumed, so its channel is free for the next play.
    session.raiseInterruption(sys::AudioSession::kEndInterruption);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SoundSystem::preInit() audioPlaying=0\n");
    EXPECT_TRUE(session.active());
    EXPECT_FALSE(sound->channelInfo(channel).playing);

    // One end undid both begins: sound plays again.
    uint32_t again = sound->playSound(handle, 1, 1.0f);
    EXPECT_EQ(again, channel);
    EXPECT_TRUE(sound->channelInfo(again).playing);

    // An end without a begin does nothing at all.
    testing::internal::CaptureStdout();
    // No interruption is open at this point, so a stray end must not run preInit() again or stop
    // the new loop. The event numbered 7 must be ignored in the same way.
    SoundSystem::endInterruption();
    session.raiseInterruption(7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(sound->channelInfo(again).playing);
}

TEST_F(SoundSystemTest, TeardownDeletesEveryObjectBeforeTheContextGoes)
{
    // 20,000 frames at 8,000 Hz are 2.5 seconds of music, so teardown meets a music stream that
    // has just been started as well as loaded sounds and a looping channel.
    std::string music = files.counting("music.wav", 20000, 8000);
    ASSERT_EQ(sound->loadMusic(music.c_str()), 1u);
    sound->playMusic(1, true, true);
    for (int i = 0; i < 4; ++i)
        sound->loadSound(tone.c_str());
    sound->playSound(handle, 1, 1.0f);
    // OpenAL Soft reports at warning level (ALSOFT_LOGLEVEL 2, set for these
    // tests) every object a context or device is destroyed with.
    const char* level = std::getenv("ALSOFT_LOGLEVEL");
    // An unset level, or one that atoi reads as 0 or 1, would hide the warnings, and the search
    // below would then pass without proving anything. The skip leaves the destruction to TearDown.
    if (!level || std::atoi(level) < 2)
        GTEST_SKIP() << "needs ALSOFT_LOGLEVEL=2";
    // The capture has to begin before the reset, because the warnings are written to stderr while
    // the context and device are being destroyed.
    testing::internal::CaptureStderr();
    sound.reset();
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings.find("Deleted"), std::string::npos) << warnings;

    // Nothing is left for an interruption to reach.
    sys::AudioSession::instance().raiseInterruption(sys::AudioSession::kBeginInterruption);
    // These static calls come after the object is gone, so they must cope with there being no
    // sound system.
    SoundSystem::endInterruption();
}

// Uses no fixture, since SetUp insists on a device. The sound system is a local declared after the
// files, so it is destroyed before their folder is.
TEST(SoundSystemWithoutDevice, EveryLoadAndPlayFailsAndSaysSoOnce)
{
    support::SoundTestFiles files;
    std::string tone = files.tone("tone.wav");
    // Starts before the constructor runs, because the failed OpenAL start is reported from there.
    testing::internal::CaptureStdout();
    SoundSystem sound("no such device");
    EXPECT_FALSE(sound.hasDevice());
    EXPECT_EQ(sound.loadSound(tone.c_str()), 0u);
    EXPECT_EQ(sound.playSound(1, 1, 1.0f), 0u);
    EXPECT_EQ(sound.playSound(1, 0, 1.0f), 0u);
    EXPECT_EQ(sound.loadMusic(tone.c_str()), 0u);
    sound.playMusic(1, true, true);
    sound.setChannelVolume(1, 0.5f);
    sound.stopChannel(1);
    SoundSystem::beginInterruption();
    SoundSystem::endInterruption();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("SoundSystem::initOpenAL: Could not init OpenAL\n"), std::string::npos) << out;
    size_t first = out.find("No sound device");
    ASSERT_NE(first, std::string::npos) << out;
    // Searching again from one past the first hit proves the message appears a single time,
    // although several loads and plays have failed by then.
    EXPECT_EQ(out.find("No sound device", first + 1), std::string::npos) << out;
}

} // namespace
