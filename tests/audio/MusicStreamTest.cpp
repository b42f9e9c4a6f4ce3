// The music stream on OpenAL's null driver. The test tracks count their
// frames in their samples, so every buffer the stream is handed shows where
// in its track it came from.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "SoundTestFiles.h"
#include "audio/SoundSystem.h"
#include "support/BuiltBundle.h"
#include "sys/AudioSession.h"

namespace
{

// What one call of the music tap delivered. The samples are checked during the call and not kept.
struct Handed
{
    uint32_t track;
    int64_t firstFrame;
    size_t frames;
    bool counts; // every sample is the counting sample of its frame
};

int openFiles()
{
    // Listing the folder opens a descriptor too, which is included in each count, so two counts
    // can be compared with each other but neither is exact.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class MusicStreamTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The session is one object for the whole process, so it is reset before each test builds
        // its sound system.
        sys::AudioSession::instance().reset();
        sound = std::make_unique<SoundSystem>();
        ASSERT_TRUE(sound->hasDevice()) << "no OpenAL device; is ALSOFT_DRIVERS=null set?";
        // The tap runs inside playMusic when buffers are primed, and later when the streamer
        // refills them, hence the lock around the list. It reads one sample per frame, so it suits
        // mono tracks only.
        sound->setMusicTap(
            [this](uint32_t track, int64_t first, const int16_t* samples, size_t frames)
            {
                bool counts = true;
                for (size_t i = 0; i < frames && counts; ++i)
                    counts = samples[i] == support::countingSample(first + int64_t(i));
                std::lock_guard<std::mutex> lock(handedMutex);
                handed.push_back({track, first, frames, counts});
            });
    }
    // Members are destroyed in reverse order, which would end the mutex and the list before the
    // sound system whose tap uses them. Resetting it here, while both still exist, avoids that.
    void TearDown() override { sound.reset(); }

    std::vector<Handed> takeHanded()
    {
        std::lock_guard<std::mutex> lock(handedMutex);
        // Taking the list also empties it, so the next call returns only what was handed over in
        // between.
        return std::exchange(handed, {});
    }

    support::SoundTestFiles files;
    std::unique_ptr<SoundSystem> sound;
    std::mutex handedMutex;
    std::vector<Handed> handed;
};

TEST_F(MusicStreamTest, TrackLoopsFromItsFirstFrameWithoutAGap)
{
    // 1.5 s at 8,000 Hz: buffers of one second, the end, then the start again.
    std::string path = files.counting("loop.wav", 12000, 8000);
    ASSERT_EQ(sound->loadMusic(path.c_str()), 1u);
    sound->playMusic(1, true, true);
    // playMusic fills its three buffers before it returns, so no waiting is needed here.
    std::vector<Handed> got = takeHanded();
    ASSERT_EQ(got.size(), 3u);
    const int64_t firsts[] = {0, 8000, 0};
    // The buffer that reaches the end stays short, 12,000 - 8,000 = 4,000 frames, and is not
    // topped up from the start; the loop begins in a buffer of its own.
    const size_t lengths[] = {8000, 4000, 8000};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(got[i].track, 1u);
        EXPECT_EQ(got[i].firstFrame, firsts[i]) << i;
        EXPECT_EQ(got[i].frames, lengths[i]) << i;
        EXPECT_TRUE(got[i].counts) << i;
    }
    SoundSystem::MusicInfo info = sound->musicInfo();
    EXPECT_TRUE(info.streamPlaying);
    EXPECT_TRUE(info.queueRunning);
    EXPECT_EQ(info.buffersQueued, 3u);
    EXPECT_EQ(info.framesPerBuffer, 8000u);
    // The position is where reading stopped: the third buffer began again at frame 0 and read
    // 8,000 frames.
    EXPECT_EQ(sound->trackPosition(1), 8000);
}

TEST_F(MusicStreamTest, PlayWithoutRewindResumesWhereReadingStopped)
{
    std::string path = files.counting("long.wav", 40000, 8000);
    ASSERT_EQ(sound->loadMusic(path.c_str()), 1u);
    sound->playMusic(1, true, true);
    sound->stopMusic(1, true);
    EXPECT_FALSE(sound->musicInfo().streamPlaying);
    // Three buffers of 8,000 frames were read ahead, so the position is 24,000 although hardly any
    // of it has been played.
    EXPECT_EQ(sound->trackPosition(1), 24000);
    takeHanded();

    // With the last argument false, the track goes on from the read position. The audio that was
    // queued but not heard when the stop came is therefore skipped.
    sound->playMusic(1, false, false);
    std::vector<Handed> resumed = takeHanded();
    ASSERT_FALSE(resumed.empty());
    EXPECT_EQ(resumed[0].firstFrame, 24000);
    EXPECT_TRUE(resumed[0].counts);

    sound->stopMusic(1, true);
    // The same call with the last argument true goes back to frame 0.
    sound->playMusic(1, false, true);
    std::vector<Handed> rewound = takeHanded();
    ASSERT_FALSE(rewound.empty());
    EXPECT_EQ(rewound[0].firstFrame, 0);
}

TEST_F(MusicStreamTest, SwitchingTracksWithoutRestartKeepsTheBuffersInFlight)
{
    std::string a = files.counting("a.wav", 40000, 8000);
    std::string b = files.counting("b.wav", 40000, 8000);
    ASSERT_EQ(sound->loadMusic(a.c_str()), 1u);
    ASSERT_EQ(sound->loadMusic(b.c_str()), 2u);
    sound->playMusic(1, true, true);
    takeHanded();
    // Without a restart the three queued buffers still hold track 1, so up to three seconds of it
    // are heard before track 2.
    sound->playMusic(2, false, true);
    EXPECT_TRUE(takeHanded().empty()); // nothing dropped, nothing primed
    EXPECT_EQ(sound->musicInfo().buffersQueued, 3u);
    // The next buffer that plays out is refilled from track 2.
    ASSERT_TRUE(support::waitUntil([&] { return sound->trackPosition(2) > 0; }, 3.0));
    // Track 2 enters at its first frame, in the first buffer to be refilled. Buffers last one
    // second, so the wait above has ample time.
    std::vector<Handed> next = takeHanded();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].track, 2u);
    EXPECT_EQ(next[0].firstFrame, 0);
}

TEST_F(MusicStreamTest, StopWithoutTheQueuePlaysOutAndStaysSilentUntilARestart)
{
    // 0.2 s of music: each buffer holds the whole track.
    std::string path = files.counting("short.wav", 1600, 8000);
    ASSERT_EQ(sound->loadMusic(path.c_str()), 1u);
    sound->playMusic(1, true, true);
    // The queue keeps running and plays what it holds, three buffers of 0.2 s, or about 0.6 s in
    // all.
    sound->stopMusic(1, false);
    // Played out: the streamer has taken every buffer back and refilled none.
    ASSERT_TRUE(support::waitUntil([&] { return sound->musicInfo().buffersQueued == 0; }, 3.0));
    // Once drained, the queue still counts as running and primed although it holds nothing. That
    // is why the next playMusic without a restart fills no buffers.
    SoundSystem::MusicInfo drained = sound->musicInfo();
    EXPECT_FALSE(drained.streamPlaying);
    EXPECT_TRUE(drained.queueRunning);
    EXPECT_TRUE(drained.queuePrimed);

    takeHanded();
    sound->playMusic(1, false, false);
    // Gives the streamer time to hand over a buffer if it were going to.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(sound->musicInfo().streamPlaying);
    EXPECT_TRUE(takeHanded().empty());

    // The restart fills the queue afresh, and does so even without a rewind.
    sound->playMusic(1, true, false);
    EXPECT_TRUE(sound->musicInfo().streamPlaying);
    EXPECT_EQ(takeHanded().size(), 3u);
}

TEST_F(MusicStreamTest, TrackNumbersOutsideTheSlotsAreIgnoredOrReported)
{
    std::string path = files.counting("t.wav", 8000, 8000);
    ASSERT_EQ(sound->loadMusic(path.c_str()), 1u);
    testing::internal::CaptureStdout();
    // Track 0 is ignored without a word, while 33, one past the last slot, is reported by both
    // calls. The exact text below proves both.
    sound->playMusic(0, true, true);
    sound->stopMusic(0, true);
    sound->playMusic(33, true, true);
    sound->stopMusic(33, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SoundSystem::playMusic: track out of range (33)\n"
                                                      "SoundSystem::stopMusic(): track out of range (33)\n");
    EXPECT_FALSE(sound->musicInfo().streamPlaying);
    EXPECT_TRUE(takeHanded().empty());
}

TEST_F(MusicStreamTest, VolumeIsAppliedOnlyWhileTheStreamRuns)
{
    sound->setMusicVolume(0.3f);
    std::string path = files.counting("v.wav", 8000, 8000);
    ASSERT_EQ(sound->loadMusic(path.c_str()), 1u);
    sound->playMusic(1, true, true);
    // The 0.3 set before the start is neither applied then nor remembered for later: the stream
    // begins at full gain.
    EXPECT_FLOAT_EQ(sound->musicInfo().gain, 1.0f);
    sound->setMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(sound->musicInfo().gain, 0.4f);
    sound->stopMusic(1, true);
    // The stream is stopped, so the gain keeps the last value it was given while running.
    sound->setMusicVolume(0.7f);
    EXPECT_FLOAT_EQ(sound->musicInfo().gain, 0.4f);
}

TEST_F(MusicStreamTest, FailedLoadsCloseTheirFileAndFreeTheSlot)
{
    std::string good = files.counting("good.wav", 8000, 8000);
    // The first loaded track fixes the format for those after it, so 11,025 Hz is refused next to
    // 8,000 Hz.
    std::string otherRate = files.counting("rate.wav", 8000, 11025);
    std::string threeChannels =
        files.write("three.wav", 100, 3, 8000, [](int64_t f, int c) { return int16_t(f + c); });
    std::string missing = files.folder() + "missing.mp3";
    ASSERT_EQ(sound->loadMusic(good.c_str()), 1u);
    // Counted after the good track is loaded, so a descriptor held for that track belongs to the
    // baseline.
    int before = openFiles();
    struct Case
    {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, "loadFileDataInfo: Error opening file " + missing + "\n" +
                      "SoundSystem::loadMusic: Error getting file data info " + missing + "\n"},
        {threeChannels, "loadFileDataInfo: Error getting file format " + threeChannels + "\n" +
                            "SoundSystem::loadMusic: Error getting file data info " + threeChannels + "\n"},
        {otherRate, "SoundSystem::loadMusic: Track format differs from the queue's " + otherRate + "\n"},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(sound->loadMusic(c.path.c_str()), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(openFiles(), before) << c.path;
    }
    // Track 2 follows track 1 directly, so the three failed loads used up no slot.
    EXPECT_EQ(sound->loadMusic(good.c_str()), 2u);
}

TEST_F(MusicStreamTest, ThirtyThirdLoadFailsQuietly)
{
    std::string path = files.counting("m.wav", 800, 8000);
    // Loading the same file again takes a new slot each time, which makes one file enough to fill
    // them all.
    for (uint32_t expected = 1; expected <= SoundSystem::kTrackCount; ++expected)
        ASSERT_EQ(sound->loadMusic(path.c_str()), expected);
    testing::internal::CaptureStdout();
    // With the slots full the result is 0 but nothing is printed, unlike the failures caused by
    // the file itself.
    EXPECT_EQ(sound->loadMusic(path.c_str()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(MusicStreamTest, InterruptionStopsTheMusicAndTheEndDoesNotRestartIt)
{
    std::string path = files.counting("i.wav", 40000, 8000);
    ASSERT_EQ(sound->loadMusic(path.c_str()), 1u);
    sound->playMusic(1, true, true);
    // Both calls are static and must find the live sound system themselves.
    SoundSystem::beginInterruption();
    SoundSystem::endInterruption();
    SoundSystem::MusicInfo info = sound->musicInfo();
    EXPECT_FALSE(info.streamPlaying);
    EXPECT_FALSE(info.queueRunning);
    // After the interruption has ended, music can be started again on the same system, but only by
    // asking for it.
    sound->playMusic(1, true, false);
    EXPECT_TRUE(sound->musicInfo().streamPlaying);
}

TEST_F(MusicStreamTest, StreamerWakesAboutOncePerBufferOfMusic)
{
    std::string path = files.counting("w.wav", 80000, 8000); // 10 s
    ASSERT_EQ(sound->loadMusic(path.c_str()), 1u);
    sound->playMusic(1, true, true);
    // Read after the start, so that wakeups caused by priming are mostly left out.
    uint64_t start = sound->musicInfo().wakeups;
    auto begun = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    // The real elapsed time is used because a sleep may last longer than asked.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    SoundSystem::MusicInfo info = sound->musicInfo();
    double perSecond = double(info.wakeups - start) / seconds;
    RecordProperty("wakeups_per_second", std::to_string(perSecond));
    EXPECT_LE(perSecond, 2.0);
    EXPECT_TRUE(info.streamPlaying);
    // Priming reads 24,000 frames, and each second played adds a refill of 8,000. In 3.2 s three
    // refills fall due, and 40,000 asks for two, which leaves room for a late one. The track is
    // long enough not to loop meanwhile.
    EXPECT_GE(sound->trackPosition(1), 40000); // it kept the stream fed
    for (const Handed& h : takeHanded())
        EXPECT_TRUE(h.counts);
}

TEST_F(MusicStreamTest, StartStopAndReloadFromTwoThreadsWhileTheStreamerRuns)
{
    // Short tracks make the streamer refill every few tens of milliseconds.
    std::string path = files.counting("race.wav", 400, 8000);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(sound->loadMusic(path.c_str()), 0u);
    sound->playMusic(1, true, true);
    std::atomic<bool> stop{false};
    auto player = [&](unsigned seed)
    {
        // Each thread has its own generator, so the two share nothing here but the stop flag and
        // the sound system.
        std::mt19937 random(seed);
        while (!stop)
        {
            // Numbers 1 to 6 go beyond the four tracks loaded at first, so empty slots are tried
            // too until later loads fill them.
            uint32_t track = 1 + random() % 6;
            switch (random() % 4)
            {
            case 0:
                sound->playMusic(track, random() % 2, random() % 2);
                break;
            case 1:
                sound->stopMusic(track, random() % 2);
                break;
            case 2:
                // The result is ignored: once the slots are full, the load simply gives 0.
                sound->loadMusic(path.c_str());
                break;
            default:
                sound->setMusicVolume(float(random() % 100) / 100.0f);
                sound->musicInfo();
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        }
    };
    std::thread first(player, 1u), second(player, 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
    first.join();
    second.join();
    EXPECT_GT(sound->musicInfo().wakeups, 3u);
    // A buffer mixed from two tracks or two positions would break the counting, so this shows that
    // each refill read one unbroken run.
    for (const Handed& h : takeHanded())
        ASSERT_TRUE(h.counts) << h.firstFrame;
    // The random calls may have left the music stopped, so it is started again to have the
    // streamer busy during destruction.
    sound->playMusic(1, true, true);
    sound.reset(); // torn down with the stream running
}

TEST_F(MusicStreamTest, BundleTrackStreamsOneSecondBuffers)
{
    std::string path = support::builtBundle() + "mus/Tavern.mp3";
    ASSERT_EQ(sound->loadMusic(path.c_str()), 1u);
    std::vector<size_t> frames;
    // This replaces the fixture's tap, since real music does not hold counting samples. The vector
    // is read only after the sound system is gone, so no read can overlap a call of the tap.
    sound->setMusicTap([&](uint32_t, int64_t, const int16_t*, size_t n) { frames.push_back(n); });
    sound->playMusic(1, true, true);
    SoundSystem::MusicInfo info = sound->musicInfo();
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.framesPerBuffer, 44100u);
    sound.reset(); // before the frames the tap writes to go
    // The first refill is due only after a second of playback, so just the three primed buffers
    // are expected.
    EXPECT_EQ(frames, (std::vector<size_t>{44100, 44100, 44100}));
}

} // namespace
