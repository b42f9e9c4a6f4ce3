// The cue operations over an engine block whose cues and voices are all
// loaded, each with its own handle, so a channel tells which cue it plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "SoundTestFiles.h"
#include "audio/SoundCues.h"
#include "audio/SoundSystem.h"
#include "state/EngineContext.h"
#include "support/BuiltBundle.h"
#include "support/CapturedLog.h"
#include "sys/AudioSession.h"

namespace
{

class SoundCuesTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        sys::AudioSession::instance().reset();
        sound = std::make_unique<SoundSystem>();
        ASSERT_TRUE(sound->hasDevice()) << "no OpenAL device; is ALSOFT_DRIVERS=null set?";
        ctx = std::make_unique<EngineContext>();
        ctx->sound = sound.get();
        // The idle channel has three states: -1 means not started, 0 means a start failed, and a
        // positive number is the channel in use. The throttle channel uses 0 for not started.
        ctx->idleChannel = -1;
        ctx->throttleChannel = 0;
        // One file serves for all cues, because each load returns a handle of its own.
        std::string tone = files.tone("tone.wav");
        for (uint32_t& handle : ctx->sfx)
            handle = sound->loadSound(tone.c_str());
        for (uint32_t& handle : ctx->riderVoices)
            handle = sound->loadSound(tone.c_str());
        for (uint32_t& handle : ctx->secondVoices)
            handle = sound->loadSound(tone.c_str());
        // Handles count up from 1, so the last one equals the number of loads only if none of them
        // failed.
        ASSERT_EQ(ctx->secondVoices[kSecondVoiceCount - 1],
                  uint32_t(kSfxCount + kRiderVoiceCount + kSecondVoiceCount));
    }
    void TearDown() override
    {
        // The context keeps a plain pointer to the sound system, so it goes first.
        ctx.reset();
        sound.reset();
    }

    // The cue a channel plays, or -1.
    SfxId cueOn(uint32_t channel) const
    {
        uint32_t handle = sound->channelInfo(channel).handle;
        // Handle 0 means no sound. Without this check, an idle channel would match a cue whose own
        // handle is 0.
        for (SfxId id = 0; id < kSfxCount; ++id)
            if (handle != 0 && ctx->sfx[id] == handle)
                return id;
        return -1;
    }
    float gainOf(uint32_t channel) const { return sound->channelInfo(channel).gain; }
    int playingChannels() const
    {
        int count = 0;
        // Channels are numbered from 1, and a playing one adds 1 to the count.
        for (uint32_t channel = 1; channel <= SoundSystem::kChannelCount; ++channel)
            count += sound->channelInfo(channel).playing;
        return count;
    }

    support::SoundTestFiles files;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<EngineContext> ctx;
};

TEST_F(SoundCuesTest, PlaySfxPlaysTheCueAndIgnoresIdsOutsideTheTable)
{
    // The third argument asks for looping, as the last check of this group shows.
    uint32_t channel = playSfx(*ctx, 13, 1, 0.6f);
    ASSERT_NE(channel, 0u);
    EXPECT_EQ(cueOn(channel), 13);
    EXPECT_FLOAT_EQ(gainOf(channel), 0.6f);
    EXPECT_FLOAT_EQ(sound->channelInfo(channel).pitch, 1.0f);
    EXPECT_TRUE(sound->channelInfo(channel).looping);

    testing::internal::CaptureStdout();
    // Tries one below the table, one past its end and one far outside. They return 0, print
    // nothing and leave the first cue as the sole one playing.
    for (SfxId id : {-1, kSfxCount, 1000})
        EXPECT_EQ(playSfx(*ctx, id, 0, 1.0f), 0u) << id;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(playingChannels(), 1);
}

TEST_F(SoundCuesTest, PlayVoicePicksTheRidersSetAndRefusesOtherIds)
{
    struct Case
    {
        int32_t character, voice;
        // Characters 0, 1 and 3 use the first set and 2 and 4 the second. Each set has its own
        // limit: voice 31 still plays in the first and 24 in the second, while one more in either
        // is refused.
        uint32_t handle; // 0: nothing plays
    } cases[] = {
        {0, 5, ctx->riderVoices[5]},
        {1, 0, ctx->riderVoices[0]},
        {3, 31, ctx->riderVoices[31]},
        {2, 24, ctx->secondVoices[24]},
        {4, 0, ctx->secondVoices[0]},
        {0, 32, 0},
        {2, 25, 0},
        {1, -1, 0},
        {5, 0, 0},
        {6, 3, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t channel = playVoice(*ctx, c.character, c.voice, 0, 1.0f);
        EXPECT_EQ(channel != 0, c.handle != 0) << c.character << "/" << c.voice;
        if (channel)
        {
            EXPECT_EQ(sound->channelInfo(channel).handle, c.handle) << c.character << "/" << c.voice;
            // Frees the channel so that the cases do not pile up and use up the channels.
            stopSfxChannel(*ctx, channel);
        }
    }
}

TEST_F(SoundCuesTest, IdleLoopStartsOnceAndAgainAfterAStop)
{
    startEngineIdle(*ctx, 0.5f);
    int32_t first = ctx->idleChannel;
    ASSERT_GT(first, 0);
    EXPECT_EQ(cueOn(uint32_t(first)), sfx::kEngineIdle);
    // The idle gain is 1.8 times the volume passed in: 0.5 gives 0.9 here, and 0.25 gives 0.45
    // below.
    EXPECT_FLOAT_EQ(gainOf(uint32_t(first)), 0.9f);
    EXPECT_TRUE(sound->channelInfo(uint32_t(first)).looping);
    // While a channel is recorded, a second start opens no other one.
    startEngineIdle(*ctx, 0.2f);
    EXPECT_EQ(ctx->idleChannel, first);
    EXPECT_EQ(playingChannels(), 1);

    stopEngineIdle(*ctx);
    EXPECT_EQ(ctx->idleChannel, -1);
    EXPECT_EQ(playingChannels(), 0);
    startEngineIdle(*ctx, 0.25f);
    ASSERT_GT(ctx->idleChannel, 0);
    EXPECT_FLOAT_EQ(gainOf(uint32_t(ctx->idleChannel)), 0.45f);
}

TEST_F(SoundCuesTest, AFailedIdleStartIsNotRetriedUntilAStop)
{
    // A cue handle of 0 makes the start fail.
    ctx->sfx[sfx::kEngineIdle] = 0;
    testing::internal::CaptureStdout();
    startEngineIdle(*ctx, 1.0f);
    startEngineIdle(*ctx, 1.0f);
    // The message appears once for two calls: the failed start stores 0, which is no longer the -1
    // that permits a start. Without that, a caller starting the loop every frame would print each
    // time.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SoundSystem::playSound: Sfx handle out of range (0)\n");
    EXPECT_EQ(ctx->idleChannel, 0);
}

TEST_F(SoundCuesTest, ThrottleStartsThenDucksTheIdleLoop)
{
    startEngineIdle(*ctx, 0.5f);
    uint32_t idle = uint32_t(ctx->idleChannel);
    // The first call only starts the loop. Ducking begins with the next call, once there is a
    // throttle channel to adjust.
    setEngineThrottle(*ctx, 0.7f);
    uint32_t throttle = ctx->throttleChannel;
    ASSERT_NE(throttle, 0u);
    EXPECT_EQ(cueOn(throttle), sfx::kEngineThrottle);
    EXPECT_FLOAT_EQ(gainOf(throttle), 0.7f);
    EXPECT_TRUE(sound->channelInfo(throttle).looping);
    EXPECT_FLOAT_EQ(gainOf(idle), 0.9f); // the start leaves the idle loop alone

    setEngineThrottle(*ctx, 0.5f);
    EXPECT_EQ(ctx->throttleChannel, throttle);
    EXPECT_FLOAT_EQ(gainOf(throttle), 0.5f);
    // The idle loop drops to a fifth of the throttle volume, 0.1 at 0.5.
    EXPECT_FLOAT_EQ(gainOf(idle), 0.1f);

    setEngineThrottle(*ctx, 0.0f);
    EXPECT_FLOAT_EQ(gainOf(throttle), 0.0f);
    // At zero throttle both loops are silent. The idle loop is brought back by
    // releaseEngineThrottle, not by a throttle of 0.
    EXPECT_FLOAT_EQ(gainOf(idle), 0.0f);
}

TEST_F(SoundCuesTest, ReleaseSilencesTheThrottleAndMayPlayOneEngineDownCue)
{
    startEngineIdle(*ctx, 0.5f);
    setEngineThrottle(*ctx, 0.7f);
    uint32_t idle = uint32_t(ctx->idleChannel), throttle = ctx->throttleChannel;

    // With false no extra cue starts, so two channels remain. The throttle loop keeps its channel
    // at gain 0, and a later throttle call can raise it again without a new start.
    releaseEngineThrottle(*ctx, false, 0.5f);
    EXPECT_FLOAT_EQ(gainOf(throttle), 0.0f);
    EXPECT_TRUE(sound->channelInfo(throttle).playing); // kept, silent
    EXPECT_EQ(ctx->throttleChannel, throttle);
    EXPECT_FLOAT_EQ(gainOf(idle), 0.6f);
    EXPECT_EQ(playingChannels(), 2);

    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        // The test makes the draw itself, then seeds again so that the call sees the same numbers.
        // This holds only while the cue is the first thing the function draws.
        std::srand(seed);
        SfxId expected = sfx::kEngineDownFirst + std::rand() % 4;
        std::srand(seed);
        releaseEngineThrottle(*ctx, true, 0.4f);
        EXPECT_EQ(cueOn(ctx->lastCueChannel), expected) << seed;
        EXPECT_FLOAT_EQ(gainOf(ctx->lastCueChannel), 0.4f);
        stopSfxChannel(*ctx, ctx->lastCueChannel);
    }
}

TEST_F(SoundCuesTest, RandomCuesDrawInTheirOrder)
{
    for (unsigned seed : {7u, 8u, 9u, 10u, 11u})
    {
        std::srand(seed);
        // One of three rev cues, predicted in the same way by seeding twice.
        SfxId rev = sfx::kEngineRevFirst + std::rand() % 3;
        std::srand(seed);
        playEngineRev(*ctx, 0.8f);
        EXPECT_EQ(cueOn(ctx->lastCueChannel), rev);
        EXPECT_FLOAT_EQ(gainOf(ctx->lastCueChannel), 0.8f);
        stopSfxChannel(*ctx, ctx->lastCueChannel);

        for (float volume : {1.0f, 0.05f})
        {
            std::srand(seed);
            // A draw of 0 gives level 0.10 and one of 49 gives 0.59. If the function drew the cue
            // before the level, both predictions would be off.
            float level = float(std::rand() % 50 + 10) / 100.0f; // the level first,
            SfxId cue = sfx::kCrowdFirst + std::rand() % 13;     // then the cue
            std::srand(seed);
            playCrowdReaction(*ctx, volume);
            EXPECT_EQ(cueOn(ctx->lastCueChannel), cue) << seed;
            // The passed volume is a ceiling. At 1.0 the drawn level decides, while 0.05 lies
            // below the lowest level and so is used as it is.
            EXPECT_FLOAT_EQ(gainOf(ctx->lastCueChannel), std::min(volume, level)) << seed;
            EXPECT_GE(gainOf(ctx->lastCueChannel), volume < 0.1f ? volume : 0.1f);
            EXPECT_LE(gainOf(ctx->lastCueChannel), 0.59f);
            stopSfxChannel(*ctx, ctx->lastCueChannel);
        }
    }
}

TEST_F(SoundCuesTest, FinishAndButtonCues)
{
    playFinishLineSound(*ctx, 0.7f);
    EXPECT_EQ(cueOn(ctx->lastCueChannel), sfx::kFinishLine);
    EXPECT_FLOAT_EQ(gainOf(ctx->lastCueChannel), 0.7f);
    uint32_t up = playButtonSound(*ctx, true, 1.0f);
    EXPECT_EQ(cueOn(up), sfx::kButtonUp);
    EXPECT_FLOAT_EQ(gainOf(up), 1.0f);
    uint32_t down = playButtonSound(*ctx, false, 1.0f);
    EXPECT_EQ(cueOn(down), sfx::kButtonDown);
    // At the same volume of 1.0, the press cue is much quieter than the release cue.
    EXPECT_FLOAT_EQ(gainOf(down), 0.3f);
    // Sets the channel's gain directly; the reduction that playButtonSound applied to this cue is
    // not applied again.
    setSfxChannelVolume(*ctx, down, 0.2f);
    EXPECT_FLOAT_EQ(gainOf(down), 0.2f);
}

TEST(SoundCueLoading, TheBundlesCuesAndVoiceSetsLoadAndSwap)
{
    sys::AudioSession::instance().reset();
    SoundSystem sound;
    ASSERT_TRUE(sound.hasDevice());
    EngineContext ctx;
    ctx.sound = &sound;
    ctx.resourcePath = support::builtBundle().c_str();

    testing::internal::CaptureStdout();
    loadSfxTable(ctx);
    // If the set is as large as the table and holds no 0, each cue was loaded under a handle of
    // its own.
    std::set<uint32_t> handles(std::begin(ctx.sfx), std::end(ctx.sfx));
    EXPECT_EQ(handles.size(), size_t(kSfxCount));
    EXPECT_EQ(handles.count(0), 0u);

    // Goes through the five characters four times, so the sets are swapped back and forth often
    // enough for slots that were not freed to show.
    for (int round = 0; round < 20; ++round)
    {
        int32_t character = round % 5;
        loadVoiceSet(ctx, character);
        bool second = character == 2 || character == 4;
        // Swapping sets reuses the freed slots rather than running out of them.
        for (uint32_t handle : ctx.riderVoices)
        {
            EXPECT_EQ(handle != 0, !second) << character;
            // The first set is the larger one, so cues plus first set bound the handles of either.
            // A higher handle would mean that old voices still hold their slots.
            EXPECT_LE(handle, uint32_t(kSfxCount + kRiderVoiceCount));
        }
        for (uint32_t handle : ctx.secondVoices)
        {
            EXPECT_EQ(handle != 0, second) << character;
            EXPECT_LE(handle, uint32_t(kSfxCount + kRiderVoiceCount));
        }
    }
    // The last round had character 19 % 5 = 4, so the second set is loaded and the comparison is
    // between real handles.
    uint32_t before[kSecondVoiceCount];
    std::copy(std::begin(ctx.secondVoices), std::end(ctx.secondVoices), before);
    loadVoiceSet(ctx, 5); // no voice: both sets stay
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(ctx.secondVoices)));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Unable"), std::string::npos);
}

TEST(SoundCuesWithoutDevice, ARaceSaysOnceThatItIsSilent)
{
    sys::AudioSession::instance().reset();
    // Capturing starts before the sound system is built, so a message from its constructor is
    // counted too.
    support::CapturedLog log;
    // A device name that does not exist forces the silent case even on a machine with sound.
    SoundSystem sound("no such device");
    ASSERT_FALSE(sound.hasDevice());
    EngineContext ctx;
    ctx.sound = &sound;
    ctx.resourcePath = support::builtBundle().c_str();
    ctx.idleChannel = -1;
    loadSfxTable(ctx);
    loadVoiceSet(ctx, 0);
    // Three frames of eight calls each must still log the missing device once in total.
    for (int frame = 0; frame < 3; ++frame)
    {
        startEngineIdle(ctx, 1.0f);
        setEngineThrottle(ctx, 0.7f);
        playEngineRev(ctx, 1.0f);
        releaseEngineThrottle(ctx, true, 1.0f);
        playCrowdReaction(ctx, 1.0f);
        playVoice(ctx, 0, 3, 0, 1.0f);
        playFinishLineSound(ctx, 1.0f);
        playButtonSound(ctx, true, 1.0f);
    }
    EXPECT_EQ(log.count("No sound device"), 1u) << log.text();
    // Handles of 0 would otherwise bring the out-of-range message, so the check for a device has
    // to come before the check of the handle.
    EXPECT_EQ(log.count("out of range"), 0u) << log.text();
}

} // namespace
