// The replay's sound track: which sounds go on the timeline and on which
// track, and the exported file holding each generated cue at its frame's
// offset, summed where they overlap.

#include "world/ReplaySoundtrack.h"

#include "../../audio/SoundTestFiles.h"
#include "audio/SoundCues.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/TempDataRoots.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace
{

using soundtrack::kFramesPerRaceFrame;
using soundtrack::PlacedSound;

class ReplaySoundtrack : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameData::resetForTests();
        g = &GameData::instance();
    }
    void TearDown() override
    {
        EngineContext::destroy();
        GameData::resetForTests();
    }

    void poses(std::initializer_list<int32_t> times)
    {
        g->replay_position_frames_count = 0;
        for (int32_t t : times)
            g->replay_position[g->replay_position_frames_count++].frame_time = t;
    }

    GameData* g = nullptr;
};

TEST_F(ReplaySoundtrack, TimelineStopsBeforeTheLastPoseFrameAndRotatesTracks)
{
    poses({1, 2, 4, 40});
    g->addSfxReplayFrame(41, 3, 1.0f, false); // after the last pose frame
    g->addSfxReplayFrame(40, 7, 1.0f, false); // in the last pose frame: not exported either
    g->addSfxReplayFrame(39, 8, 1.0f, false); // the frame before it
    for (int32_t i = 0; i < 11; ++i)
        g->addSfxReplayFrame(5, 20 + i, 0.5f, i == 0);
    g->addSfxReplayFrame(0, 2, 1.0f, false);

    const std::vector<PlacedSound> timeline = soundtrack::planTimeline(*g);
    ASSERT_EQ(timeline.size(), 13u);
    EXPECT_EQ(timeline[0].frame, 0);
    EXPECT_EQ(timeline[0].sfxId, 2);
    EXPECT_EQ(timeline[0].track, 0);
    // Eleven sounds of one frame, in table order, on tracks 1 to 9, then 0 and 1.
    for (int32_t i = 0; i < 11; ++i)
    {
        EXPECT_EQ(timeline[1 + i].frame, 5);
        EXPECT_EQ(timeline[1 + i].sfxId, 20 + i);
        EXPECT_EQ(timeline[1 + i].track, (1 + i) % 10);
    }
    EXPECT_EQ(timeline[12].frame, 39);
    EXPECT_EQ(timeline[12].sfxId, 8);
    EXPECT_EQ(timeline[12].track, 2);

    // Eleven in one frame from the first sound on: tracks 0 to 9, then 0.
    g->replay_sfx_frames_count = 0;
    for (int32_t i = 0; i < 11; ++i)
        g->addSfxReplayFrame(4, 13, 1.0f, false);
    const std::vector<PlacedSound> eleven = soundtrack::planTimeline(*g);
    ASSERT_EQ(eleven.size(), 11u);
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ(eleven[i].track, i % 10);

    // Without pose frames nothing goes on the timeline.
    g->replay_position_frames_count = 0;
    EXPECT_TRUE(soundtrack::planTimeline(*g).empty());
}

TEST_F(ReplaySoundtrack, ExportHoldsEachCueAtItsOffset)
{
    support::TempDataRoots roots;
    support::SoundTestFiles files;
    std::filesystem::create_directories(files.folder() + "sfx");
    // Cue 13: mono at the output rate, a ramp. Cue 9: stereo at half the
    // rate, one level per side, so each output frame has a known value.
    const int64_t coinFrames = 3000;
    files.write(kSfxFiles[13], coinFrames, 1, 44100, [](int64_t f, int) { return int16_t(f % 1000 + 1); });
    files.write(kSfxFiles[9], 1000, 2, 22050, [](int64_t, int c) { return int16_t(c == 0 ? 300 : -300); });

    EngineContext& ctx = EngineContext::create();
    ctx.documentsPath.assign(roots.documents().c_str());
    ctx.resourcePath.assign(files.folder().c_str());

    poses({2, 40});
    g->addSfxReplayFrame(0, 13, 1.0f, false);
    g->addSfxReplayFrame(1, 9, 1.0f, false);   // overlaps the first
    g->addSfxReplayFrame(39, 13, 0.2f, true);  // volume and loop do not matter
    g->addSfxReplayFrame(40, 9, 1.0f, false);  // the last pose frame ends the run
    g->addSfxReplayFrame(12, 99, 1.0f, false); // no such cue
    g->addSfxReplayFrame(12, 20, 1.0f, false); // a cue whose file is missing
    g->addSfxReplayFrame(41, 13, 1.0f, false); // after the run

    const std::string path = makeVideoFromScreenshots(*g, ctx);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, g->replay_save_dir + "Replay_Audio.flac");
    EXPECT_EQ(g->replay_save_dir.rfind(roots.documents() + "ReplaySaves/", 0), 0u);
    EXPECT_EQ(g->replay_save_dir.back(), '/');

    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.samplerate, 44100);
    ASSERT_EQ(info.frames, 39 * kFramesPerRaceFrame + coinFrames);
    std::vector<int16_t> mix(size_t(info.frames) * 2);
    ASSERT_EQ(sf_readf_short(file, mix.data(), info.frames), info.frames);
    sf_close(file);

    auto coin = [](int64_t k) { return int32_t(k % 1000 + 1); };
    const int64_t rev = kFramesPerRaceFrame; // cue 9 starts here and lasts 2000 output frames
    for (int64_t k : {int64_t(0), int64_t(1), rev - 1, rev, rev + 500, coinFrames - 1, coinFrames, rev + 1999,
                      rev + 2000})
    {
        const int32_t left = (k < coinFrames ? coin(k) : 0) + (k >= rev && k < rev + 2000 ? 300 : 0);
        const int32_t right = (k < coinFrames ? coin(k) : 0) + (k >= rev && k < rev + 2000 ? -300 : 0);
        EXPECT_EQ(mix[size_t(k) * 2], left) << "frame " << k;
        EXPECT_EQ(mix[size_t(k) * 2 + 1], right) << "frame " << k;
    }
    const int64_t last = 39 * kFramesPerRaceFrame;
    EXPECT_EQ(mix[size_t(last - 1) * 2], 0);
    for (int64_t k : {int64_t(0), int64_t(999), coinFrames - 1})
        EXPECT_EQ(mix[size_t(last + k) * 2 + 1], coin(k));

    // Without pose frames the file is written and silent.
    g->replay_position_frames_count = 0;
    const std::string empty = makeVideoFromScreenshots(*g, ctx);
    ASSERT_FALSE(empty.empty());
    file = sf_open(empty.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.frames, 1);
    int16_t silent[2] = {1, 1};
    EXPECT_EQ(sf_readf_short(file, silent, 1), 1);
    EXPECT_EQ(silent[0], 0);
    EXPECT_EQ(silent[1], 0);
    sf_close(file);
}

TEST_F(ReplaySoundtrack, LoudOverlapsClipInsteadOfWrapping)
{
    static DecodedSound loud;
    loud.channels = 1;
    loud.rate = 44100;
    loud.samples.assign(10, 30000);
    const std::vector<PlacedSound> timeline = {{0, 1, 0}, {0, 1, 1}, {0, 2, 2}};
    const std::vector<int16_t> mix = soundtrack::mixTimeline(
        timeline, [](int32_t id) -> const DecodedSound* { return id == 1 ? &loud : nullptr; });
    ASSERT_EQ(mix.size(), 20u);
    EXPECT_EQ(mix[0], 32767);
    EXPECT_EQ(mix[19], 32767);
}

TEST(ReplaySoundtrackFolder, NamedByMonthDayYearAndTime)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(soundtrack::exportFolderName(std::time_t(1797667083)), "Dec_19_2026__07_58_03");
    EXPECT_EQ(soundtrack::exportFolderName(std::time_t(0)), "Jan_01_1970__00_00_00");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
