// The sound track of a recorded run: every sound frame of the recording laid
// on a timeline at its frame time (t / 30 s), mixed from the cue files through
// the sound system's decoder and written as a FLAC file into a dated folder
// under the documents folder's "ReplaySaves/". No screen offers it; it runs
// on the main thread and returns when the file is written.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "audio/SoundDecoder.h"

class GameData;
struct EngineContext;
struct ReplayTables;

namespace soundtrack
{

// The timeline's tracks, taken in rotation by the sounds in timeline order.
inline constexpr int32_t kTrackCount = 10;
// The mix: 16-bit stereo at 44,100 Hz, 1,470 sample frames per race frame.
inline constexpr int32_t kOutputRate = 44100;
inline constexpr int32_t kOutputChannels = 2;
inline constexpr int32_t kFramesPerRaceFrame = kOutputRate / 30;

inline constexpr const char* kOutputFileName = "Replay_Audio.flac";

// One sound on the timeline.
struct PlacedSound
{
    int32_t frame = 0; // race frame it starts in
    int32_t sfxId = 0;
    int32_t track = 0; // 0 to 9
};

// The sound frames of frames 0 to the last pose frame's time, that frame
// included, in frame order and table order within a frame. Without pose
// frames (or with more than the table holds) the timeline is empty.
std::vector<PlacedSound> planTimeline(const ReplayTables& replay);

// The decoded cue of an SfxId; null when it cannot be had.
using CueSource = std::function<const DecodedSound*(int32_t sfxId)>;

// Interleaved stereo samples of every placed sound summed at its start,
// clipped to 16 bits. Mono cues go to both sides; a cue of another rate is
// resampled linearly. As long as the last sound reaches.
std::vector<int16_t> mixTimeline(const std::vector<PlacedSound>& timeline, const CueSource& cues);

// Writes the samples as 16-bit stereo FLAC, atomically (a temporary file
// beside it, then renamed); no samples give one frame of silence, the
// shortest file a reader opens. False when it could not be written.
bool writeFlac(const std::string& path, const std::vector<int16_t>& samples);

// "MMM_dd_yyyy__HH_mm_ss" of the local time, in English month abbreviations
// whatever the locale: "Dec_19_2026__07_58_03".
std::string exportFolderName(std::time_t when);

} // namespace soundtrack

// The export: replay_save_dir becomes the documents folder + "ReplaySaves/"
// + the date + "/", created when missing; the cues are decoded from the
// bundle's resource folder, once each. Returns the file written, empty when
// nothing could be (a cue that does not decode is left out of the mix).
std::string makeVideoFromScreenshots(GameData& g, const EngineContext& ctx);
