#pragma once
// The platform's audio session on the desktop. Nothing else here competes for
// the sound output, so other audio never plays and every call succeeds; the
// session only remembers its category and whether it is active. Interruptions
// (a call, another program taking the output) come from outside: tests and the
// application shell raise them through raiseInterruption, which runs the
// listener given at initialisation. Main thread only.

#include <cstdint>

namespace sys
{

enum class AudioCategory : uint8_t
{
    None,
    Ambient,     // mixes with other audio
    SoloAmbient, // silences other audio
};

class AudioSession
{
  public:
    // The listener's state argument: kBeginInterruption or kEndInterruption.
    using InterruptionListener = void (*)(void* clientData, uint32_t state);
    static constexpr uint32_t kEndInterruption = 0;
    static constexpr uint32_t kBeginInterruption = 1;

    static AudioSession& instance();

    // Each returns 0 on success, else an error code.
    int32_t initialize(InterruptionListener listener, void* clientData);
    int32_t otherAudioIsPlaying(uint32_t& playing) const;
    int32_t setCategory(AudioCategory category);
    int32_t setActive(bool active);

    AudioCategory category() const { return m_category; }
    bool active() const { return m_active; }

    // Runs the listener (if any) with the state, as the platform would.
    void raiseInterruption(uint32_t state);
    // What otherAudioIsPlaying reports; false unless a test says otherwise.
    void setOtherAudioPlaying(bool playing) { m_otherAudio = playing; }
    // Forgets the listener, the category and the active flag.
    void reset();

  private:
    InterruptionListener m_listener = nullptr;
    void* m_clientData = nullptr;
    AudioCategory m_category = AudioCategory::None;
    bool m_active = false;
    bool m_otherAudio = false;
};

} // namespace sys
