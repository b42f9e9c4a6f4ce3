// The generated bundle holds every cue, voice and music file the game loads,
// each decodable in the format the sound system expects, and the loops loop
// without a seam.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/SoundCues.h"
#include "support/BuiltBundle.h"

namespace
{

struct Decoded
{
    // libsndfile expects the format field to be zero when a file is opened for reading.
    SF_INFO info = {};
    std::vector<int16_t> samples; // interleaved
};

Decoded decode(const std::string& relative)
{
    Decoded d;
    std::string path = support::builtBundle() + relative;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &d.info);
    if (!file)
    {
        // The failure is recorded without ending the test, so callers go on with zero frames and
        // must cope with an empty result.
        ADD_FAILURE() << relative << ": " << sf_strerror(nullptr);
        return d;
    }
    d.samples.resize(size_t(d.info.frames) * size_t(d.info.channels));
    // This call counts frames, not single samples, so the result compares directly with
    // info.frames even for stereo.
    sf_count_t got = sf_readf_short(file, d.samples.data(), d.info.frames);
    EXPECT_EQ(got, d.info.frames) << relative;
    sf_close(file);
    return d;
}

int peak(const Decoded& d)
{
    // Samples are widened to int before abs, so -32768 gives 32768 instead of overflowing 16 bits.
    // An empty sound gives 0.
    int loudest = 0;
    for (int16_t s : d.samples)
        loudest = std::max(loudest, std::abs(int(s)));
    return loudest;
}

// How far the loop's first sample lies from a straight continuation of its
// last two, against the same measure over the whole sound: a seamless loop
// is no worse there than anywhere else.
void expectSeamless(const Decoded& d, const std::string& name)
{
    const int ch = d.info.channels;
    const int64_t n = d.info.frames;
    // The measure needs three neighbouring frames, and the average below divides by n - 2.
    ASSERT_GT(n, 2) << name;
    // Frame numbers wrap around the loop, so frame n reads frame 0.
    auto at = [&](int64_t frame, int c) { return double(d.samples[size_t(((frame % n) + n) % n) * ch + c]); };
    for (int c = 0; c < ch; ++c)
    {
        double typical = 0.0;
        for (int64_t i = 2; i < n; ++i)
            typical += std::fabs(at(i, c) - 2 * at(i - 1, c) + at(i - 2, c));
        typical /= double(n - 2);
        // If the sound ends in 10, 20 and starts with 30, the seam is 30 - 40 + 10 = 0; if it
        // starts with 0, the seam is 30.
        double seam = std::fabs(at(n, c) - 2 * at(n - 1, c) + at(n - 2, c));
        // The fixed 64 keeps very quiet sounds, whose typical value is near zero, from failing
        // over tiny steps.
        EXPECT_LE(seam, 8.0 * typical + 64.0) << name << " channel " << c << " (typical " << typical << ")";
    }
}

TEST(BundleSounds, EveryCueIsShortMonoPcmAndAudible)
{
    for (SfxId id = 0; id < kSfxCount; ++id)
    {
        SCOPED_TRACE(kSfxFiles[id]);
        Decoded d = decode(kSfxFiles[id]);
        EXPECT_EQ(d.info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
        EXPECT_EQ(d.info.channels, 1);
        EXPECT_EQ(d.info.samplerate, 44100);
        double seconds = double(d.info.frames) / 44100.0;
        EXPECT_GE(seconds, 0.1);
        EXPECT_LE(seconds, 3.0);
        EXPECT_GT(peak(d), 3000);
    }
}

TEST(BundleSounds, EngineLoopsLastOneSecondAndTheyAndTheCrowdPreviewLoopCleanly)
{
    // At the 44,100 Hz that the cue test requires, this many frames is exactly one second.
    for (SfxId id : {sfx::kEngineIdle, sfx::kEngineThrottle})
        EXPECT_EQ(decode(kSfxFiles[id]).info.frames, 44100) << kSfxFiles[id];
    for (SfxId id : {sfx::kEngineIdle, sfx::kEngineThrottle, sfx::kCrowdPreview})
        expectSeamless(decode(kSfxFiles[id]), kSfxFiles[id]);
}

TEST(BundleSounds, EveryVoiceOfBothSetsDecodes)
{
    std::vector<const char*> files(std::begin(kRiderVoiceFiles), std::end(kRiderVoiceFiles));
    files.insert(files.end(), std::begin(kSecondVoiceFiles), std::end(kSecondVoiceFiles));
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        Decoded d = decode(file);
        EXPECT_EQ(d.info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
        EXPECT_EQ(d.info.channels, 1);
        EXPECT_EQ(d.info.samplerate, 44100);
        // The limits are 13,230 and 66,150 frames, or 0.3 and 1.5 seconds. Multiplying before
        // dividing keeps the integer arithmetic exact.
        EXPECT_GE(d.info.frames, 44100 * 3 / 10);
        EXPECT_LE(d.info.frames, 44100 * 3 / 2);
        EXPECT_GT(peak(d), 3000);
    }
}

TEST(BundleSounds, MusicTracksShareOneStereoFormatAndLoopCleanly)
{
    std::set<std::string> files(std::begin(kThemeMusicFiles), std::end(kThemeMusicFiles));
    files.insert(kMenuMusicFile);
    // The set merges equal names, so this also fails if the menu shares its file with a theme.
    ASSERT_EQ(files.size(), 4u);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        Decoded d = decode(file);
        // The mask leaves only the major format, so the MPEG layer is not compared.
        EXPECT_EQ(d.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
        EXPECT_EQ(d.info.channels, 2);
        EXPECT_EQ(d.info.samplerate, 44100);
        // The bounds stand for 30 and 60 seconds.
        EXPECT_GE(d.info.frames, 30 * 44100);
        EXPECT_LE(d.info.frames, 60 * 44100);
        EXPECT_GT(peak(d), 3000);
        expectSeamless(d, file);
    }
}

TEST(BundleSounds, TheSoundFoldersHoldNothingElse)
{
    std::set<std::string> expected(std::begin(kSfxFiles), std::end(kSfxFiles));
    expected.insert(std::begin(kRiderVoiceFiles), std::end(kRiderVoiceFiles));
    expected.insert(std::begin(kSecondVoiceFiles), std::end(kSecondVoiceFiles));
    expected.insert(std::begin(kThemeMusicFiles), std::end(kThemeMusicFiles));
    expected.insert(kMenuMusicFile);
    // A file listed twice, in one table or across two, would collapse in the set and miss this
    // count.
    EXPECT_EQ(expected.size(), 129u + 4u);
    std::set<std::string> found;
    for (const char* folder : {"sfx", "mus"})
        for (const auto& entry : std::filesystem::directory_iterator(support::builtBundle() + folder))
            found.insert(std::string(folder) + "/" + entry.path().filename().string());
    // Comparing whole sets catches a missing file as well as a stray one. The iteration does not
    // descend, so a subfolder would show up as an unexpected entry itself.
    EXPECT_EQ(found, expected);
}

} // namespace
