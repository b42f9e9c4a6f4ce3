/*
 * Turns the sound frames of a recorded run into one audio file. makeVideoFromScreenshots creates
 * the export folder, has planTimeline pick and order the sounds, passes the result to mixTimeline
 * and stores the mix with writeFlac. The mixer fetches cues through a callback backed by a cache
 * that lives for the whole export, so the pointers it receives stay valid while it mixes. A cue
 * that cannot be used is skipped, while a folder or file failure ends the export with an empty
 * path.
 */
#include "world/ReplaySoundtrack.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include <sndfile.h>

#include "audio/SoundCues.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "xt/base/Log.h"

namespace soundtrack
{

std::vector<PlacedSound> planTimeline(const ReplayTables& replay)
{
    const int32_t poses = replay.replay_position_frames_count;
    // A pose count outside the table leaves this at 0, and no sound can then pass the range test
    // below.
    const int32_t last = poses >= 1 && poses <= ReplayTables::kPositionCapacity
                             ? replay.replay_position[poses - 1].frame_time
                             : 0;
    // Clamped so that a bad count cannot read outside the table.
    const int32_t sounds = std::clamp(replay.replay_sfx_frames_count, 0, ReplayTables::kSfxCapacity);
    std::vector<PlacedSound> timeline;
    if (poses < 1 || last < 0)
        return timeline;
    for (int32_t i = 0; i < sounds; ++i)
    {
        const replay_sfx_frame& f = replay.replay_sfx[i];
        // With a last pose at 90, a sound at 89 is kept and one at 90 is dropped.
        if (f.frame_time >= 0 && f.frame_time < last) // frames 0 to L - 1
            timeline.push_back({f.frame_time, f.sfx_id, 0});
    }
    // Frame order, and table order within one frame.
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const PlacedSound& a, const PlacedSound& b) { return a.frame < b.frame; });
    // Tracks are dealt out after sorting, so they follow play order: the eleventh sound is back on
    // track 0. The mix itself does not depend on them.
    for (size_t i = 0; i < timeline.size(); ++i)
        timeline[i].track = int32_t(i % kTrackCount);
    return timeline;
}

namespace
{

// The cue's two sides at a position in its own sample frames, blended linearly.
void cueFrame(const DecodedSound& cue, double at, int32_t& left, int32_t& right)
{
    // Position 1.5 lies halfway between frames 1 and 2 and yields their average. The caller must
    // have checked the cue with usable, or this could divide by zero.
    const size_t frames = cue.samples.size() / size_t(cue.channels);
    const size_t i = size_t(at);
    const double f = at - double(i);
    auto sample = [&](size_t frame, int side) -> double
    {
        if (frame >= frames)
            return 0.0;
        return cue.samples[frame * size_t(cue.channels) + size_t(cue.channels == 2 ? side : 0)];
    };
    // The last frame is held rather than blended with silence.
    const size_t next = i + 1 < frames ? i + 1 : i;
    left = int32_t(sample(i, 0) * (1.0 - f) + sample(next, 0) * f);
    right = int32_t(sample(i, 1) * (1.0 - f) + sample(next, 1) * f);
}

size_t outputFrames(const DecodedSound& cue)
{
    const size_t frames = cue.samples.size() / size_t(cue.channels);
    // Rounded to the nearest frame: 1000 frames at 48,000 Hz become 918.75, so 919. At the output
    // rate the count is unchanged, which keeps the direct copy in mixTimeline within the samples.
    return size_t(double(frames) * kOutputRate / cue.rate + 0.5);
}

bool usable(const DecodedSound* cue)
{
    // Guards the divisions by channel count and rate in the helpers above, and limits the side
    // selection to mono and stereo.
    return cue && (cue->channels == 1 || cue->channels == 2) && cue->rate > 0 && !cue->samples.empty();
}

} // namespace

std::vector<int16_t> mixTimeline(const std::vector<PlacedSound>& timeline, const CueSource& cues)
{
    // A first pass finds where the latest sound ends, so the buffer has its full size before any
    // adding. A sound in race frame 30 starts at sample frame 44,100.
    size_t length = 0;
    for (const PlacedSound& s : timeline)
    {
        const DecodedSound* cue = cues(s.sfxId);
        if (usable(cue))
            length = std::max(length, size_t(s.frame) * kFramesPerRaceFrame + outputFrames(*cue));
    }
    // 32-bit sums leave room for overlapping sounds: two samples of 30,000 add up to 60,000 and
    // are clipped to 32,767 only at the end, so a later negative sample can still bring the sum
    // down.
    std::vector<int32_t> sum(length * kOutputChannels, 0);
    for (const PlacedSound& s : timeline)
    {
        const DecodedSound* cue = cues(s.sfxId);
        if (!usable(cue))
            continue;
        const size_t start = size_t(s.frame) * kFramesPerRaceFrame;
        const size_t n = outputFrames(*cue);
        const double step = double(cue->rate) / kOutputRate;
        for (size_t k = 0; k < n; ++k)
        {
            int32_t left = 0;
            int32_t right = 0;
            // Cues already at the output rate are copied exactly, without going through the
            // interpolation.
            if (cue->rate == kOutputRate)
            {
                const size_t c = size_t(cue->channels);
                left = cue->samples[k * c];
                right = cue->samples[k * c + (c == 2 ? 1 : 0)];
            }
            else
            {
                cueFrame(*cue, double(k) * step, left, right);
            }
            sum[(start + k) * 2] += left;
            sum[(start + k) * 2 + 1] += right;
        }
    }
    std::vector<int16_t> out(sum.size());
    for (size_t i = 0; i < sum.size(); ++i)
        out[i] = int16_t(std::clamp(sum[i], -32768, 32767));
    return out;
}

bool writeFlac(const std::string& path, const std::vector<int16_t>& samples)
{
    // Kept beside the target so that the rename stays within one file system and a half-written
    // file never carries the final name.
    const std::string temporary = path + ".tmp";
    SF_INFO info = {};
    info.samplerate = kOutputRate;
    info.channels = kOutputChannels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // A FLAC stream without samples is no readable file: an empty mix is
    // written as one frame of silence.
    static const int16_t silence[kOutputChannels] = {};
    const bool empty = samples.size() < size_t(kOutputChannels);
    const sf_count_t frames = empty ? 1 : sf_count_t(samples.size() / kOutputChannels);
    // Counts frames, not single samples, so a stereo pair is one.
    const bool written = sf_writef_short(file, empty ? silence : samples.data(), frames) == frames;
    // Closing can still write buffered data, so its result decides success as much as the write
    // does.
    const bool closed = sf_close(file) == 0;
    std::error_code ec;
    if (!written || !closed)
    {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec)
        std::filesystem::remove(temporary, ec);
    return !ec;
}

std::string exportFolderName(std::time_t when)
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local = {};
    localtime_r(&when, &local);
    char text[64];
    // tm_mon counts from 0, so 11 picks "Dec", and tm_year counts from 1900.
    std::snprintf(text, sizeof text, "%s_%02d_%04d__%02d_%02d_%02d", months[local.tm_mon % 12], local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace soundtrack

std::string makeVideoFromScreenshots(GameData& g, const EngineContext& ctx)
{
    using namespace soundtrack;
    const std::string documents = ctx.documentsPath.c_str();
    if (documents.empty())
        return {};
    g.replay_save_dir = documents + "ReplaySaves/" + exportFolderName(std::time(nullptr)) + "/";
    std::error_code ec;
    std::filesystem::create_directories(g.replay_save_dir, ec);
    // Checks the folder itself rather than the result of create_directories, which also returns
    // false when the folder already exists.
    if (!std::filesystem::is_directory(g.replay_save_dir, ec))
        return {};

    // Each cue is decoded once, however often it sounds.
    std::map<int32_t, std::unique_ptr<DecodedSound>> decoded;
    const std::string resources = ctx.resourcePath.c_str();
    CueSource cues = [&](int32_t id) -> const DecodedSound*
    {
        // Recorded ids index kSfxFiles directly, so the range is checked first.
        if (id < 0 || id >= kSfxCount)
            return nullptr;
        auto it = decoded.find(id);
        if (it == decoded.end())
        {
            auto cue = std::make_unique<DecodedSound>();
            if (!decodeSoundFile((resources + kSfxFiles[id]).c_str(), *cue))
                cue.reset();
            // A failed decode is stored as null too, so a broken cue is not tried again for each
            // time it sounds.
            it = decoded.emplace(id, std::move(cue)).first;
        }
        return it->second.get();
    };
    const std::string path = g.replay_save_dir + kOutputFileName;
    if (!writeFlac(path, mixTimeline(planTimeline(g), cues)))
    {
        xt::logPrintf("[ERROR] The replay's sound track could not be written to %s\n", path.c_str());
        return {};
    }
    return path;
}
