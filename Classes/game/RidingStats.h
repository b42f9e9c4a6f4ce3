#pragma once
// The riding statistics of a frame and the race's sound outlet: every voice
// and cue the race rules play goes through RaceSound, so tests can log them,
// and is recorded into the replay's sound track.

#include <cstdint>

class GameData;
struct EngineContext;

// Voices are recorded into the sound track as kReplayVoiceMark + voice, so a
// replay never plays a voice number as an effect cue (cue ids end far below).
inline constexpr int32_t kReplayVoiceMark = 1000;

class RaceSound
{
  public:
    virtual ~RaceSound() = default;
    virtual void voice(int32_t character, int32_t voice, float volume) = 0;
    virtual void cue(int32_t sfxId, float volume) = 0;
    virtual void crowd(float volume) = 0;
};

// The engine block's sounds.
class EngineRaceSound final : public RaceSound
{
  public:
    explicit EngineRaceSound(EngineContext& ctx) : ctx_(ctx) {}
    void voice(int32_t character, int32_t voice, float volume) override;
    void cue(int32_t sfxId, float volume) override;
    void crowd(float volume) override;

  private:
    EngineContext& ctx_;
};

// Plays a rider voice at sfx_volume x factor and records it; rider 5 has no
// voice and nothing happens.
void sayRiderVoice(GameData& gd, RaceSound& sound, int32_t voice, float factor);
// Plays an effect cue at sfx_volume x factor and records it.
void playRaceCue(GameData& gd, RaceSound& sound, int32_t sfxId, float factor);

// Every frame in every state: the wheels' ground-contact lives run down.
void updateWheelLives(GameData& gd);
// While racing with the controls on: time in the air and on one wheel, read
// from the previous frame's inAir.
void countRidingStatistics(GameData& gd);

struct Vec3f;
// Where a speech bubble above the bike goes: the world point lift metres
// above the bike body projected to the screen. The touch space is already
// the landscape screen's (x right, y up), so the point is taken as it comes,
// doubled on a high-density screen, at depth 10.
Vec3f bubbleAboveBike(const GameData& gd, float lift);
