#pragma once
// The game's sound: short effects decoded once into memory and played on 16
// OpenAL sources (the channels), and music streamed from compressed files
// through one streaming source of its own, fed by a streamer thread, with up
// to 32 loaded tracks of which one plays at a time, looping. It also owns the
// audio session and silences everything around interruptions.
//
// Handles (1-512), channels (1-16) and tracks (1-32) count from 1; 0 means
// none or failure. With no sound device every load and play returns 0 and
// the game goes on silently. Everything runs on the main thread, except that
// the music operations may also be called from other threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct SoundSystemState;

class SoundSystem
{
  public:
    static constexpr uint32_t kChannelCount = 16;
    static constexpr uint32_t kSoundCount = 512;
    static constexpr uint32_t kTrackCount = 32;

    // Opens the audio session and the named OpenAL device (null: the default
    // one). A device that does not open leaves a silent sound system.
    explicit SoundSystem(const char* deviceName = nullptr);
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Reads whether other audio plays and sets and activates the session's category.
    void preInit();

    // Decodes a sound file (1 or 2 channels) into the first free slot; 0 on failure.
    uint32_t loadSound(const char* path);
    void unloadSound(uint32_t handle);
    // Plays a loaded sound once (loop 0) or looped (loop 1) on the first free
    // channel, never cutting a playing one off; 0 when nothing was started.
    uint32_t playSound(uint32_t handle, int32_t loop, float volume, float pitch = 1.0f);
    void setChannelVolume(uint32_t channel, float gain);
    void stopChannel(uint32_t channel);

    // Opens a music file into the first free track slot; 0 on failure. The
    // first track loaded fixes the stream's sample rate and channel count.
    uint32_t loadMusic(const char* path);
    // Makes the track current: restart stops the stream and primes it again,
    // rewind starts the track from its beginning (else it resumes where its
    // reading stopped).
    void playMusic(uint32_t track, bool restart, bool rewind);
    // Stops feeding the track; with stopQueue the stream stops at once, else
    // what is queued plays out.
    void stopMusic(uint32_t track, bool stopQueue);
    void stopAllMusic(bool stopQueue);
    // Stored always, applied only while the stream runs.
    void setMusicVolume(float volume);

    // Silence everything around an interruption of the audio session; they
    // reach the sound system that exists, if any. A second begin, or an end
    // without a begin, does nothing.
    static void beginInterruption();
    static void endInterruption();
    // The session's listener: state 1 begins, 0 ends an interruption.
    static void interruptionListener(void* clientData, uint32_t state);

    // What the sound system holds, for tests and diagnostics.
    struct ChannelInfo
    {
        uint32_t handle = 0; // the sound attached, 0 none
        float gain = 0.0f;
        float pitch = 0.0f;
        bool looping = false;
        bool playing = false;
    };
    struct MusicInfo
    {
        bool queueCreated = false;
        bool queueRunning = false;
        bool queuePrimed = false;
        bool streamPlaying = false; // the streaming source is playing
        uint32_t currentTrack = 0;  // 1-based; 0 before any play
        uint32_t buffersQueued = 0;
        float gain = 0.0f;    // the streaming source's gain
        uint64_t wakeups = 0; // times the streamer thread woke up
        uint32_t framesPerBuffer = 0;
        uint32_t sampleRate = 0;
    };
    bool hasDevice() const;
    ChannelInfo channelInfo(uint32_t channel) const;
    MusicInfo musicInfo() const;
    // The next frame the track will read; -1 for a free slot or a bad track.
    int64_t trackPosition(uint32_t track) const;
    // Called, with the stream locked, for every buffer handed to the stream:
    // the track (1-based), its first frame and the interleaved 16-bit samples.
    using MusicTap =
        std::function<void(uint32_t track, int64_t firstFrame, const int16_t* samples, size_t frames)>;
    void setMusicTap(MusicTap tap);

  private:
    bool initOpenAL(const char* deviceName);

    std::unique_ptr<SoundSystemState> m_state;
};
