/*
 * One shared object stores what it is told and reports success; only raiseInterruption calls out,
 * to the listener last given to initialize.
 */
#include "sys/AudioSession.h"

namespace sys
{

AudioSession& AudioSession::instance()
{
    static AudioSession session;
    return session;
}

int32_t AudioSession::initialize(InterruptionListener listener, void* clientData)
{
    m_listener = listener;
    m_clientData = clientData;
    return 0;
}

int32_t AudioSession::otherAudioIsPlaying(uint32_t& playing) const
{
    playing = m_otherAudio ? 1 : 0;
    return 0;
}

int32_t AudioSession::setCategory(AudioCategory category)
{
    m_category = category;
    return 0;
}

int32_t AudioSession::setActive(bool active)
{
    m_active = active;
    return 0;
}

void AudioSession::raiseInterruption(uint32_t state)
{
    if (m_listener)
        m_listener(m_clientData, state);
}

// Assigns a default object, so the client data and the other-audio flag are reset too.
void AudioSession::reset()
{
    *this = AudioSession();
}

} // namespace sys
