#pragma once
// What a SoundSystem holds. Only the sound system's own files include this.

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "audio/SoundSystem.h"

// Channels and tracks count from 1: 0 is silently nothing, a number past the
// last is reported with the message (which takes it as %d).
bool numberInRange(uint32_t number, uint32_t last, const char* message);

// One loaded music file. A "packet" of the stream is one decoded frame.
struct MusicTrack
{
    uint32_t bufferByteSize = 0;   // bytes decoded per stream buffer (about one second)
    int64_t currentPacket = 0;     // the next frame to read
    uint32_t packetsPerBuffer = 0; // frames per stream buffer
    SNDFILE* file = nullptr;       // null: the slot is free
    SF_INFO format = {};
    uint64_t dataByteCount = 0; // decoded size of the whole file
    int64_t filePosition = 0;   // where the decoder stands, to seek only when needed
    bool active = false;        // while false the streamer does not feed this track
};

// One decoded sound. The samples are kept only where OpenAL refers to them
// without a copy; otherwise OpenAL holds the one copy.
struct SoundBuffer
{
    ALuint buffer = 0; // 0: the slot is free
    std::unique_ptr<uint8_t[]> samples;
    uint32_t size = 0;
};

struct SoundSystemState
{
    static constexpr int kQueueBufferCount = 3;

    // Music. Everything from here to the tap is guarded by musicMutex, which
    // the streamer thread holds while it refills the stream.
    mutable std::mutex musicMutex;
    std::condition_variable wake;
    std::thread streamer;
    bool quit = false;
    bool queue = false; // the stream exists (first loadMusic)
    int queueChannels = 0;
    int queueRate = 0;
    ALuint streamSource = 0;
    ALuint queueBuffers[kQueueBufferCount] = {};
    struct InFlight
    {
        int buffer;      // index into queueBuffers
        uint32_t frames; // frames it holds
    };
    std::deque<InFlight> inFlight; // queued on the stream, oldest first
    std::vector<int16_t> readBuffer;
    uint32_t queueBufferSize = 0; // bytes of readBuffer; only grows
    uint32_t packetOffset = 0;
    uint32_t packetCount = 0;
    MusicTrack tracks[SoundSystem::kTrackCount];
    float musicVolume = 1.0f;
    bool queueRunning = false;
    bool queuePrimed = false;
    uint32_t currentTrack = 0; // 0-based
    bool anyTrackPlayed = false;
    uint64_t wakeups = 0;
    SoundSystem::MusicTap tap;

    // Effects and the device: main thread only.
    bool otherAudioPlaying = false;
    ALCcontext* context = nullptr;
    ALCdevice* device = nullptr;
    ALuint sources[SoundSystem::kChannelCount] = {};
    bool sourcesMade = false;
    SoundBuffer sounds[SoundSystem::kSoundCount];
    float effectsGain = 1.0f;
    std::atomic<bool> silenceNoted{false}; // the "no sound device" line has been printed
    std::set<uint32_t> badHandlesNoted;    // handles playSound has already said are out of range

    // The music side (MusicStream.cpp), called with musicMutex held.
    bool setupQueue(const MusicTrack& track);
    void setupBuffers(MusicTrack& track);
    void queueCallback(int buffer);
    void stopQueueNow();
    void applyMusicVolume();
    void startStreamer();
    void stopStreamer(); // without the lock
    void closeTracks();
    void streamerLoop();
    int64_t readPackets(MusicTrack& track, uint32_t frames);
    bool isInFlight(int buffer) const;

    // Says once that there is no device; false then.
    bool requireDevice(const char* operation);
};
