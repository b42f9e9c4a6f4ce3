#pragma once
// The game's sound cues: every effect is a numbered cue (SfxId) whose handle
// the engine block keeps, and the riders' voices are indices into one of two
// voice sets. The operations look the handle up and play it with pitch 1.0,
// keeping the engine loops' channels in the engine block so later calls can
// change or stop them. Main thread only.

#include <cstdint>

struct EngineContext;

using SfxId = int32_t;

constexpr int32_t kSfxCount = 74;
constexpr int32_t kRiderVoiceCount = 32;
constexpr int32_t kSecondVoiceCount = 25;

// Relative to the bundle root, in SfxId order.
extern const char* const kSfxFiles[kSfxCount];
// The voice set of riders 0, 1 and 3 (two files appear twice) and that of
// riders 2 and 4; rider 5 has no voice.
extern const char* const kRiderVoiceFiles[kRiderVoiceCount];
extern const char* const kSecondVoiceFiles[kSecondVoiceCount];
// Music tracks by level theme (themes 2 to 5 share one file), and the menu's.
extern const char* const kThemeMusicFiles[6];
extern const char* const kMenuMusicFile;

namespace sfx
{
constexpr SfxId kEngineIdle = 0;
constexpr SfxId kEngineThrottle = 1;
constexpr SfxId kEngineRevFirst = 2;  // 2, 3, 4
constexpr SfxId kEngineDownFirst = 5; // 5 to 8
constexpr SfxId kCrowdFirst = 36;     // 36 to 48
constexpr SfxId kCrowdPreview = 40;   // looped by the settings panel
constexpr SfxId kButtonDown = 50;
constexpr SfxId kButtonUp = 51;
constexpr SfxId kFinishLine = 52;
} // namespace sfx

// Loading, from ctx.resourcePath through ctx.sound. Each leaves 0 where a
// file failed to load.
void loadSfxTable(EngineContext& ctx);
// Unloads both voice sets, then loads the set of the rider (0 to 4); rider 5
// and above leave both sets as they are.
void loadVoiceSet(EngineContext& ctx, int32_t character);

// Cue operations. Channels are 1-16, 0 none. Ids outside the table or the
// voice set play nothing and give 0, since ids also come back from replays.
uint32_t playSfx(EngineContext& ctx, SfxId id, int32_t loop, float volume);
uint32_t playVoice(EngineContext& ctx, int32_t character, int32_t voice, int32_t loop, float volume);
void stopSfxChannel(EngineContext& ctx, uint32_t channel);
void setSfxChannelVolume(EngineContext& ctx, uint32_t channel, float volume);
void startEngineIdle(EngineContext& ctx, float volume);
void stopEngineIdle(EngineContext& ctx);
void setEngineThrottle(EngineContext& ctx, float volume);
void releaseEngineThrottle(EngineContext& ctx, bool playDown, float volume);
void playEngineRev(EngineContext& ctx, float volume);
void playCrowdReaction(EngineContext& ctx, float volume);
void playFinishLineSound(EngineContext& ctx, float volume);
uint32_t playButtonSound(EngineContext& ctx, bool up, float volume);
