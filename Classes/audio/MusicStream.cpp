// Music: tracks decoded a second at a time into three buffers that circulate
// through one OpenAL streaming source. A streamer thread sleeps until the
// oldest queued buffer has played, then refills it from the current track;
// at a track's end reading starts again from its first frame, so every track
// loops. The main thread primes the three buffers itself when music starts.
#include <algorithm>
#include <chrono>

#include "audio/SoundSystem.h"
#include "audio/SoundSystemState.h"
#include "xt/base/Log.h"
#include "xt/base/SignalMask.h"

namespace
{

constexpr uint32_t kMinBufferBytes = 4096;
constexpr uint32_t kMaxBufferBytes = 10485760;
// Lateness allowed after a buffer's end before the streamer looks at it; the
// two buffers still queued cover it many times over.
constexpr int64_t kWakeMarginMs = 50;

// A frame is one 16-bit sample per channel: 2 bytes for mono, 4 for stereo.
uint32_t bytesPerFrame(const SF_INFO& format)
{
    return uint32_t(format.channels) * sizeof(int16_t);
}

// Only one or two channels get this far, as loadMusic refuses other files.
ALenum alFormat(int channels)
{
    return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

void closeTrack(MusicTrack& track)
{
    if (track.file)
        sf_close(track.file);
    // The reset also clears the file pointer, which is how loadMusic recognises a free slot.
    track = MusicTrack();
}

} // namespace

// Runs for the first track loaded, with musicMutex held by loadMusic. That track's channel count
// and rate become the queue's, and later tracks must match them.
bool SoundSystemState::setupQueue(const MusicTrack& track)
{
    // Reading the error clears it, so the check below sees only failures of the two calls that
    // follow.
    alGetError();
    alGenSources(1, &streamSource);
    alGenBuffers(kQueueBufferCount, queueBuffers);
    if (ALenum error = alGetError(); error != AL_NO_ERROR)
    {
        xt::logPrintf("SoundSystem::setupQueue: Error creating queue %d\n", int(error));
        alDeleteBuffers(kQueueBufferCount, queueBuffers);
        alDeleteSources(1, &streamSource);
        streamSource = 0;
        std::fill(std::begin(queueBuffers), std::end(queueBuffers), 0);
        // Discards any error the clean-up itself raised, so it is not blamed on a later call.
        alGetError();
        return false;
    }
    // Music is not placed in the scene.
    alSourcei(streamSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(streamSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    queueChannels = track.format.channels;
    queueRate = track.format.samplerate;
    packetOffset = 0;
    packetCount = 0;
    queue = true;
    // The new thread first waits for musicMutex, which the caller still holds, so it cannot see a
    // half-loaded track.
    startStreamer();
    return true;
}

void SoundSystemState::setupBuffers(MusicTrack& track)
{
    // One second of decoded audio, within bounds.
    uint32_t frameBytes = bytesPerFrame(track.format);
    // Multiplied in 64 bits so that a huge sample rate cannot wrap before the clamp. Stereo at
    // 44100 Hz gives 176400 bytes, or 44100 frames; mono at 1000 Hz gives 2000 bytes, raised to
    // 4096, or 2048 frames.
    uint64_t size = uint64_t(track.format.samplerate) * frameBytes;
    size = std::clamp<uint64_t>(size, kMinBufferBytes, kMaxBufferBytes);
    track.bufferByteSize = uint32_t(size);
    track.packetsPerBuffer = track.bufferByteSize / frameBytes;
    track.currentPacket = 0;
    // One staging buffer serves all tracks and only grows, so it fits the largest buffer size seen
    // so far.
    if (track.bufferByteSize > queueBufferSize)
    {
        queueBufferSize = track.bufferByteSize;
        readBuffer.assign(queueBufferSize / sizeof(int16_t), 0);
    }
}

bool SoundSystemState::isInFlight(int buffer) const
{
    return std::any_of(inFlight.begin(), inFlight.end(),
                       [&](const InFlight& f) { return f.buffer == buffer; });
}

int64_t SoundSystemState::readPackets(MusicTrack& track, uint32_t frames)
{
    // filePosition is where the file stands, currentPacket where the track should be read next.
    // They differ after a loop or a rewind, and only then is a seek needed.
    if (track.filePosition != track.currentPacket)
    {
        if (sf_seek(track.file, track.currentPacket, SEEK_SET) < 0)
            return -1;
        track.filePosition = track.currentPacket;
    }
    sf_count_t got = sf_readf_short(track.file, readBuffer.data(), frames);
    // Zero frames can mean the end or an error, so the file's error state decides; the caller
    // loops on 0 but gives up on -1.
    if (got < 0 || (got == 0 && sf_error(track.file) != SF_ERR_NO_ERROR))
        return -1;
    track.filePosition += got;
    return got;
}

// Fills one buffer that is not in the queue and appends it. The caller must hold musicMutex. For
// an inactive track the buffer stays out, so after stopMusic the queued audio plays out and is not
// replaced.
void SoundSystemState::queueCallback(int buffer)
{
    MusicTrack& track = tracks[currentTrack];
    if (!track.active || !track.file)
        return;
    // Never more than the staging buffer holds.
    uint32_t frameBytes = bytesPerFrame(track.format);
    packetOffset = 0;
    packetCount = std::min(track.packetsPerBuffer, queueBufferSize / frameBytes);
    int64_t got = readPackets(track, packetCount);
    // A short read is queued as it is. With 44100 frames per buffer, a track of 100000 frames
    // gives 44100, 44100 and 11800; the next read returns 0 and starts over at frame 0.
    if (got == 0)
    {
        // The end: go on from the first frame.
        track.currentPacket = 0;
        got = readPackets(track, packetCount);
    }
    packetCount = 0;
    if (got < 0)
    {
        xt::logPrintf("SoundSystem::queueCallback: Error reading file data %d\n", sf_error(track.file));
        return;
    }
    // Still nothing after going back to the start: the track has no frames, and trying again would
    // not help.
    if (got == 0)
        return;

    ALuint name = queueBuffers[buffer];
    alGetError();
    // OpenAL copies the samples, so the staging buffer is free for the next refill at once.
    alBufferData(name, alFormat(track.format.channels), readBuffer.data(), ALsizei(got * frameBytes),
                 queueRate);
    alSourceQueueBuffers(streamSource, 1, &name);
    if (ALenum error = alGetError(); error != AL_NO_ERROR)
    {
        xt::logPrintf("SoundSystem::queueCallback: Error enqueuing new buffer %d\n", int(error));
        return;
    }
    int64_t firstFrame = track.currentPacket;
    // inFlight mirrors the order of the source's queue; the streamer relies on its front being the
    // next buffer to finish.
    inFlight.push_back({buffer, uint32_t(got)});
    queuePrimed = true;
    packetOffset += uint32_t(got);
    // Advanced only once the buffer is queued. If queuing failed, currentPacket stays behind
    // filePosition and the next read seeks back to the same frames.
    track.currentPacket += got;
    // The tap is called with musicMutex held, on the streamer thread or on the one calling
    // playMusic, so it must not call music methods that take the same lock.
    if (tap)
        tap(currentTrack + 1, firstFrame, readBuffer.data(), size_t(got));
    // False while playMusic primes, so the source starts only after its priming loop is through.
    if (queueRunning)
    {
        // The stream ran dry before this buffer came: start it again.
        ALint state = 0;
        alGetSourcei(streamSource, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(streamSource);
    }
}

void SoundSystemState::stopQueueNow()
{
    alSourceStop(streamSource);
    // Setting no buffer on a stopped source detaches the whole queue, played or not, so inFlight
    // has to be emptied with it.
    alSourcei(streamSource, AL_BUFFER, 0);
    inFlight.clear();
}

void SoundSystemState::applyMusicVolume()
{
    if (!queueRunning)
        return;
    alGetError();
    alSourcef(streamSource, AL_GAIN, musicVolume);
    if (ALenum error = alGetError(); error != AL_NO_ERROR)
        xt::logPrintf("SoundSystem::setMusicVolume(): Error setting queue param %d\n", int(error));
}

void SoundSystemState::startStreamer()
{
    quit = false;
    // A new thread inherits the signal mask of its creator, so this guard must be in force when
    // the thread is constructed.
    const xt::EndingSignalsBlocked forTheMainThread;
    streamer = std::thread(&SoundSystemState::streamerLoop, this);
}

void SoundSystemState::stopStreamer()
{
    {
        // Setting quit under the lock keeps the streamer from missing the wake-up between testing
        // quit and going to sleep. The lock must be released before join, because the streamer
        // needs it to leave its wait.
        std::lock_guard<std::mutex> lock(musicMutex);
        quit = true;
    }
    wake.notify_all();
    if (streamer.joinable())
        streamer.join();
}

// Takes no lock, so the streamer must have ended or the caller must hold musicMutex.
void SoundSystemState::closeTracks()
{
    for (MusicTrack& track : tracks)
        closeTrack(track);
}

void SoundSystemState::streamerLoop()
{
    // Held for the whole loop except during the waits, which is when the main thread gets at the
    // shared state.
    std::unique_lock<std::mutex> lock(musicMutex);
    while (!quit)
    {
        int64_t sleepMs = -1; // until woken
        if (!inFlight.empty())
        {
            ALint processed = 0;
            alGetSourcei(streamSource, AL_BUFFERS_PROCESSED, &processed);
            for (; processed > 0 && !inFlight.empty(); --processed)
            {
                ALuint name = 0;
                alSourceUnqueueBuffers(streamSource, 1, &name);
                // Buffers finish in the order they were queued, so the front of inFlight is the
                // one just unqueued; its refill goes to the back.
                int buffer = inFlight.front().buffer;
                inFlight.pop_front();
                queueCallback(buffer);
            }
            ALint state = 0;
            alGetSourcei(streamSource, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING && !inFlight.empty())
            {
                ALint offset = 0;
                alGetSourcei(streamSource, AL_SAMPLE_OFFSET, &offset);
                // The offset counts from the start of the queue, so this is what remains of the
                // front buffer. With 44100 frames, an offset of 11025 and 44100 Hz, 33075 frames
                // are left: 750 ms plus the margin, 800 ms. The floor of 0 covers a source that
                // has already moved past that buffer.
                int64_t left = std::max<int64_t>(0, int64_t(inFlight.front().frames) - offset);
                sleepMs = left * 1000 / queueRate + kWakeMarginMs;
            }
        }
        // Nothing is playing, so there is no time to wait for; playMusic or stopStreamer wakes the
        // thread.
        if (sleepMs < 0)
            wake.wait(lock);
        else
            wake.wait_for(lock, std::chrono::milliseconds(sleepMs));
        ++wakeups;
    }
}

uint32_t SoundSystem::loadMusic(const char* path)
{
    SoundSystemState& s = *m_state;
    std::lock_guard<std::mutex> lock(s.musicMutex);
    uint32_t slot = 0;
    // Takes the first slot without an open file; the handle returned is the slot plus one, which
    // leaves 0 for failure.
    while (slot < kTrackCount && s.tracks[slot].file)
        ++slot;
    if (slot == kTrackCount)
        return 0;
    if (!s.requireDevice("loadMusic"))
        return 0;
    const char* name = path ? path : "";
    MusicTrack& track = s.tracks[slot];
    track.active = false;

    SF_INFO format = {};
    SNDFILE* file = path ? sf_open(path, SFM_READ, &format) : nullptr;
    const char* failure = nullptr;
    if (!file)
        failure = "loadFileDataInfo: Error opening file %s\n";
    else if (format.channels < 1 || format.channels > 2 || format.samplerate < 1)
        failure = "loadFileDataInfo: Error getting file format %s\n";
    else if (format.frames < 0)
        failure = "loadFileDataInfo: Error getting file data size %s\n";
    if (failure)
    {
        xt::logPrintf(failure, name);
        xt::logPrintf("SoundSystem::loadMusic: Error getting file data info %s\n", name);
        if (file)
            sf_close(file);
        return 0;
    }
    track.file = file;
    track.format = format;
    track.dataByteCount = uint64_t(format.frames) * bytesPerFrame(format);
    track.filePosition = 0;

    // A failed load leaves the slot free and the file closed.
    if (!s.queue && !s.setupQueue(track))
    {
        xt::logPrintf("SoundSystem::loadMusic: Error setting up queue %s\n", name);
        closeTrack(track);
        return 0;
    }
    // All tracks share one source and its buffers, and queueCallback passes queueRate for each of
    // them.
    if (format.channels != s.queueChannels || format.samplerate != s.queueRate)
    {
        xt::logPrintf("SoundSystem::loadMusic: Track format differs from the queue's %s\n", name);
        closeTrack(track);
        return 0;
    }
    s.setupBuffers(track);
    s.applyMusicVolume();
    // The flags are cleared but the queue is not, so buffers of a playing track may still be in
    // flight; that is why playMusic tests isInFlight before filling.
    s.queueRunning = false;
    s.queuePrimed = false;
    return slot + 1;
}

void SoundSystem::playMusic(uint32_t track, bool restart, bool rewind)
{
    if (!numberInRange(track, kTrackCount, "SoundSystem::playMusic: track out of range (%d)\n"))
        return;
    SoundSystemState& s = *m_state;
    std::lock_guard<std::mutex> lock(s.musicMutex);
    if (!s.queue)
        return;
    // With restart, queued audio is dropped and the new track is heard at once. Without it, a
    // primed queue plays out its buffers first and the streamer refills them from the new track.
    if (restart && s.queuePrimed)
    {
        s.queueRunning = false;
        s.stopQueueNow();
        s.queuePrimed = false;
    }
    s.packetOffset = 0;
    s.packetCount = 0;
    s.currentTrack = track - 1;
    s.anyTrackPlayed = true;
    MusicTrack& current = s.tracks[s.currentTrack];
    current.active = true;
    // Without rewind the track goes on from the frame after the last one queued from it.
    if (rewind)
        current.currentPacket = 0;
    if (!s.queuePrimed)
        for (int buffer = 0; buffer < SoundSystemState::kQueueBufferCount; ++buffer)
            if (!s.isInFlight(buffer))
                s.queueCallback(buffer);
    if (!s.queueRunning)
    {
        alGetError();
        ALint state = 0;
        alGetSourcei(s.streamSource, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(s.streamSource);
        if (ALenum error = alGetError(); error != AL_NO_ERROR)
            xt::logPrintf("SoundSystem::playMusic(): Error starting queue %d\n", int(error));
        else
            s.queueRunning = true;
    }
    // The streamer may be in its untimed wait with nothing queued; it has to look again to work
    // out when the first buffer ends.
    s.wake.notify_all();
}

void SoundSystem::stopMusic(uint32_t track, bool stopQueue)
{
    if (!numberInRange(track, kTrackCount, "SoundSystem::stopMusic(): track out of range (%d)\n"))
        return;
    SoundSystemState& s = *m_state;
    std::lock_guard<std::mutex> lock(s.musicMutex);
    // Ends the refills but keeps the track's position for a later playMusic without rewind.
    s.tracks[track - 1].active = false;
    // The queue is shared, so this silences whatever is playing, whichever track number was given.
    if (stopQueue && s.queuePrimed)
    {
        s.queueRunning = false;
        if (s.queue)
            s.stopQueueNow();
        s.queuePrimed = false;
    }
}

void SoundSystem::stopAllMusic(bool stopQueue)
{
    // stopMusic locks for itself, so no lock may be held here. The first pass empties the queue
    // and the later ones find it no longer primed.
    for (uint32_t track = 1; track <= kTrackCount; ++track)
        stopMusic(track, stopQueue);
}

void SoundSystem::setMusicVolume(float volume)
{
    SoundSystemState& s = *m_state;
    std::lock_guard<std::mutex> lock(s.musicMutex);
    s.musicVolume = volume;
    s.applyMusicVolume();
}

SoundSystem::MusicInfo SoundSystem::musicInfo() const
{
    const SoundSystemState& s = *m_state;
    std::lock_guard<std::mutex> lock(s.musicMutex);
    MusicInfo info;
    info.queueCreated = s.queue;
    info.queueRunning = s.queueRunning;
    info.queuePrimed = s.queuePrimed;
    info.currentTrack = s.anyTrackPlayed ? s.currentTrack + 1 : 0;
    info.buffersQueued = uint32_t(s.inFlight.size());
    info.wakeups = s.wakeups;
    info.sampleRate = uint32_t(s.queueRate);
    // The source exists only once the queue has been created; until then these fields keep their
    // defaults.
    if (s.queue)
    {
        ALint state = 0;
        alGetSourcei(s.streamSource, AL_SOURCE_STATE, &state);
        info.streamPlaying = state == AL_PLAYING;
        alGetSourcef(s.streamSource, AL_GAIN, &info.gain);
        info.framesPerBuffer = s.tracks[s.currentTrack].packetsPerBuffer;
    }
    return info;
}

int64_t SoundSystem::trackPosition(uint32_t track) const
{
    const SoundSystemState& s = *m_state;
    std::lock_guard<std::mutex> lock(s.musicMutex);
    if (track < 1 || track > kTrackCount || !s.tracks[track - 1].file)
        return -1;
    // Counts frames handed to the queue, so it runs ahead of what is heard by the audio still
    // waiting there.
    return s.tracks[track - 1].currentPacket;
}

void SoundSystem::setMusicTap(MusicTap tap)
{
    // The streamer calls the tap under this lock, so it cannot be replaced in the middle of a
    // call.
    std::lock_guard<std::mutex> lock(m_state->musicMutex);
    m_state->tap = std::move(tap);
}
