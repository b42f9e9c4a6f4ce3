/*
 * Sets up and tears down OpenAL and the audio session, and carries the sound system through
 * interruptions. The constructor registers the listener and the instance, lets preInit choose the
 * session category, then opens device, context and sources; if the device or context fails, the
 * object lives on silently with a null context. Interruptions arrive through static functions,
 * which find the instance in g_soundSystem and use g_interrupted to pair each begin with one end.
 * Destruction runs in the reverse order of ownership: sources, buffers, context, device.
 */
#include "audio/SoundSystem.h"

#include "audio/SoundSystemState.h"
#include "sys/AudioSession.h"
#include "xt/base/Log.h"
#include "xt/base/SignalMask.h"

namespace
{

// The sound system the interruption operations reach; null when none exists.
SoundSystem* g_soundSystem = nullptr;
// Set between a handled begin and its end, so that a repeated begin or a stray end does nothing.
bool g_interrupted = false;

using MixerOutputRateProc = ALvoid (*)(const ALdouble);

} // namespace

// Checks numbers that count from 1. 0 means none and is refused quietly, while a number above last
// is logged: with last 16, 17 prints the message. The message is used as a format and needs
// exactly one %d.
bool numberInRange(uint32_t number, uint32_t last, const char* message)
{
    if (number == 0)
        return false;
    if (number > last)
    {
        xt::logPrintf(message, int(number));
        return false;
    }
    return true;
}

bool SoundSystemState::requireDevice(const char* operation)
{
    if (context)
        return true;
    // exchange gives back the old value, so only the first operation to get here prints its name;
    // the flag is shared by all callers.
    if (!silenceNoted.exchange(true))
        xt::logPrintf("SoundSystem::%s: No sound device, sound stays silent\n", operation);
    return false;
}

SoundSystem::SoundSystem(const char* deviceName) : m_state(std::make_unique<SoundSystemState>())
{
    g_interrupted = false;
    initOpenAL(deviceName);
}

bool SoundSystem::initOpenAL(const char* deviceName)
{
    sys::AudioSession::instance().initialize(&SoundSystem::interruptionListener, this);
    g_soundSystem = this;
    preInit();

    SoundSystemState& s = *m_state;
    // The device's mixer thread is born with the ending signals blocked.
    const xt::EndingSignalsBlocked forTheMainThread;
    s.device = alcOpenDevice(deviceName);
    if (!s.device)
    {
        xt::logPrintf("SoundSystem::initOpenAL: Could not init OpenAL\n");
        return false;
    }
    // An Apple extension; where the lookup gives null, the device keeps its own rate.
    if (auto setRate =
            reinterpret_cast<MixerOutputRateProc>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate")))
        setRate(44100.0);
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context)
    {
        xt::logPrintf("SoundSystem::initOpenAL: Could not create OpenAL context\n");
        alcCloseDevice(s.device);
        s.device = nullptr;
        return false;
    }
    alcMakeContextCurrent(s.context);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 1.0f);
    // Clears older errors so that the next check speaks for alGenSources alone. If that fails, the
    // context stays but sourcesMade is false, and the effect channels do nothing.
    alGetError();
    alGenSources(ALsizei(kChannelCount), s.sources);
    s.sourcesMade = alGetError() == AL_NO_ERROR;
    return true;
}

// Chooses Ambient when other audio is playing, so that it can go on, and SoloAmbient otherwise. A
// failed query counts as nothing playing. Errors are only logged, and endInterruption runs this
// again because the answer may have changed.
void SoundSystem::preInit()
{
    sys::AudioSession& session = sys::AudioSession::instance();
    uint32_t playing = 0;
    if (int32_t error = session.otherAudioIsPlaying(playing))
    {
        playing = 0;
        xt::logPrintf("SoundSystem::preInit: Error getting the state of any other audio playing %d", error);
    }
    xt::logPrintf("SoundSystem::preInit() audioPlaying=%d\n", int(playing));
    m_state->otherAudioPlaying = playing != 0;
    sys::AudioCategory category =
        m_state->otherAudioPlaying ? sys::AudioCategory::Ambient : sys::AudioCategory::SoloAmbient;
    if (int32_t error = session.setCategory(category))
        xt::logPrintf("SoundSystem::preInit: Error setting audio category (2nd) %d", error);
    if (int32_t error = session.setActive(true))
        xt::logPrintf("SoundSystem::preInit: Error activating session (2nd) %d", error);
}

SoundSystem::~SoundSystem()
{
    SoundSystemState& s = *m_state;
    // The streamer goes first, then every OpenAL object, while the context
    // that owns them still exists.
    s.stopStreamer();
    {
        std::lock_guard<std::mutex> lock(s.musicMutex);
        // An interruption may have left no context current, and the OpenAL deletions below need
        // one.
        if (s.context)
            alcMakeContextCurrent(s.context);
        if (s.queue)
        {
            s.stopQueueNow();
            // The source goes before its buffers, since OpenAL does not delete a buffer that a
            // source still holds. The effect sources below go before the loaded sounds for the
            // same reason.
            alDeleteSources(1, &s.streamSource);
            alDeleteBuffers(SoundSystemState::kQueueBufferCount, s.queueBuffers);
            s.queue = false;
        }
        s.closeTracks();
        s.readBuffer.clear();
        s.queueBufferSize = 0;
    }
    if (s.sourcesMade)
    {
        for (ALuint source : s.sources)
            alSourceStop(source);
        alDeleteSources(ALsizei(kChannelCount), s.sources);
        s.sourcesMade = false;
    }
    for (uint32_t handle = kSoundCount; handle >= 1; --handle)
        unloadSound(handle);
    if (s.context)
    {
        // A context must not be current when it is destroyed, and the device can be closed only
        // once its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        s.context = nullptr;
    }
    if (s.device)
    {
        alcCloseDevice(s.device);
        s.device = nullptr;
    }
    sys::AudioSession::instance().setActive(false);
    // If a newer instance has registered itself meanwhile, its registration and listener are left
    // in place.
    if (g_soundSystem == this)
    {
        g_soundSystem = nullptr;
        g_interrupted = false;
        sys::AudioSession::instance().initialize(nullptr, nullptr);
    }
}

// Sources and music are stopped while the context is still current; only then is it detached and
// suspended.
void SoundSystem::beginInterruption()
{
    if (!g_soundSystem || g_interrupted)
        return;
    g_interrupted = true;
    SoundSystemState& s = *g_soundSystem->m_state;
    if (s.sourcesMade)
        for (ALuint source : s.sources)
            alSourceStop(source);
    g_soundSystem->stopAllMusic(true);
    sys::AudioSession::instance().setActive(false);
    if (s.context)
    {
        alcMakeContextCurrent(nullptr);
        alcSuspendContext(s.context);
    }
}

// Brings back the session first and the context second. No sound is restarted here: the effects
// stopped by beginInterruption stay stopped, loops included.
void SoundSystem::endInterruption()
{
    if (!g_soundSystem || !g_interrupted)
        return;
    SoundSystemState& s = *g_soundSystem->m_state;
    g_soundSystem->preInit();
    sys::AudioSession::instance().setActive(true);
    if (s.context)
    {
        alcMakeContextCurrent(s.context);
        alcProcessContext(s.context);
    }
    g_interrupted = false;
}

void SoundSystem::interruptionListener(void*, uint32_t state)
{
    if (state == sys::AudioSession::kBeginInterruption)
        beginInterruption();
    else if (state == sys::AudioSession::kEndInterruption)
        endInterruption();
}

bool SoundSystem::hasDevice() const
{
    return m_state->context != nullptr;
}

SoundSystem::ChannelInfo SoundSystem::channelInfo(uint32_t channel) const
{
    ChannelInfo info;
    const SoundSystemState& s = *m_state;
    if (channel < 1 || channel > kChannelCount || !s.sourcesMade)
        return info;
    ALuint source = s.sources[channel - 1];
    ALint buffer = 0, looping = 0, state = 0;
    alGetSourcei(source, AL_BUFFER, &buffer);
    alGetSourcei(source, AL_LOOPING, &looping);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcef(source, AL_GAIN, &info.gain);
    alGetSourcef(source, AL_PITCH, &info.pitch);
    info.looping = looping != 0;
    info.playing = state == AL_PLAYING;
    // OpenAL knows only the buffer, so the handle is found by searching the slots: a match in slot
    // 4 gives handle 5. A finished source keeps its buffer, so a handle may be reported with
    // playing false.
    for (uint32_t i = 0; buffer != 0 && i < kSoundCount; ++i)
        if (s.sounds[i].buffer == ALuint(buffer))
            info.handle = i + 1;
    return info;
}
