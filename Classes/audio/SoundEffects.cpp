// Sound effects: decoding cues into memory and playing them on the 16 channels.
#include <cstring>

#include "audio/SoundDecoder.h"
#include "audio/SoundSystem.h"
#include "audio/SoundSystemState.h"
#include "xt/base/Log.h"

namespace
{

using BufferDataStaticProc = ALvoid (*)(const ALint, ALenum, const ALvoid*, ALsizei, ALsizei);

} // namespace

// Takes the lowest slot without a buffer and gives back its number plus one, so that 0 can mean
// failure. The slot is written only after decoding has succeeded, so a bad file leaves it free.
uint32_t SoundSystem::loadSound(const char* path)
{
    SoundSystemState& s = *m_state;
    uint32_t slot = 0;
    while (slot < kSoundCount && s.sounds[slot].buffer != 0)
        ++slot;
    if (slot == kSoundCount)
        return 0;
    if (!s.requireDevice("loadSound"))
        return 0;

    // Drops any older error, so that the check after the upload judges only this load.
    alGetError();
    DecodedSound sound;
    if (!path || !decodeSoundFile(path, sound))
    {
        xt::logPrintf("Unable to load sound: '%s'\n", path ? path : "");
        return 0;
    }

    SoundBuffer& entry = s.sounds[slot];
    ALenum format = sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    auto size = uint32_t(sound.samples.size() * sizeof(int16_t));
    // Looked up once, on the first load that gets this far; requireDevice has made sure by then
    // that a context exists.
    static auto bufferDataStatic =
        reinterpret_cast<BufferDataStaticProc>(alGetProcAddress("alBufferDataStatic"));
    alGenBuffers(1, &entry.buffer);
    if (bufferDataStatic)
    {
        // OpenAL reads these samples where they lie, so the slot keeps them.
        entry.samples = std::make_unique<uint8_t[]>(size);
        std::memcpy(entry.samples.get(), sound.samples.data(), size);
        bufferDataStatic(ALint(entry.buffer), format, entry.samples.get(), ALsizei(size),
                         ALsizei(sound.rate));
    }
    else
    {
        alBufferData(entry.buffer, format, sound.samples.data(), ALsizei(size), ALsizei(sound.rate));
    }
    entry.size = size;
    if (ALenum error = alGetError(); error != AL_NO_ERROR || entry.buffer == 0)
    {
        // A buffer OpenAL did not take would play as silence; the slot is freed instead.
        xt::logPrintf("error unloading %s: 0x%x\n", path, unsigned(error));
        xt::logPrintf("Unable to load sound: '%s'\n", path);
        unloadSound(slot + 1);
        return 0;
    }
    return slot + 1;
}

void SoundSystem::unloadSound(uint32_t handle)
{
    if (handle < 1 || handle > kSoundCount)
        return;
    SoundBuffer& entry = m_state->sounds[handle - 1];
    // The buffer goes before the samples, because with alBufferDataStatic OpenAL may still read
    // that memory while the buffer exists. Zeroing it afterwards is what marks the slot as free
    // for loadSound.
    if (entry.buffer != 0)
        alDeleteBuffers(1, &entry.buffer);
    entry.buffer = 0;
    entry.samples.reset();
    entry.size = 0;
}

uint32_t SoundSystem::playSound(uint32_t handle, int32_t loop, float volume, float pitch)
{
    SoundSystemState& s = *m_state;
    float gain = s.effectsGain * volume;
    if (gain < 0.001f)
        return 0;
    // Without a device every cue has handle 0: the one "no sound device" line
    // says it all.
    if (!s.requireDevice("playSound"))
        return 0;
    // The subtraction is unsigned: handle 0 wraps to 4294967295, so one comparison rejects both 0
    // and numbers above kSoundCount.
    if (handle - 1 >= kSoundCount)
    {
        // A cue whose file did not load plays all race long: say so once, not per cue.
        if (s.badHandlesNoted.insert(handle).second)
            xt::logPrintf("SoundSystem::playSound: Sfx handle out of range (%d)\n", int(handle));
        return 0;
    }
    if (pitch < 0.5f || pitch > 2.5f)
    {
        xt::logPrintf("SoundSystem::playSound: Sfx pitch out of range (%f)\n", double(pitch));
        return 0;
    }
    if (!s.sourcesMade)
        return 0;
    // The first source that is not playing gets the sound. When all are busy the new sound is
    // dropped and 0 returned; nothing already playing is cut off. A channel number names the
    // source, not the sound, so it fits a given sound only until that sound ends.
    for (uint32_t i = 0; i < kChannelCount; ++i)
    {
        ALuint source = s.sources[i];
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            continue;
        // OpenAL refuses a new buffer on a source that is playing or paused, and a paused one can
        // get here.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, ALint(s.sounds[handle - 1].buffer));
        alSourcei(source, AL_LOOPING, loop);
        alSourcef(source, AL_GAIN, gain);
        alSourcef(source, AL_PITCH, pitch);
        alSourcePlay(source);
        return i + 1;
    }
    return 0;
}

// The gain reaches the source as given, whereas playSound multiplies its volume by effectsGain
// first. Channel 0 is ignored without a message.
void SoundSystem::setChannelVolume(uint32_t channel, float gain)
{
    if (numberInRange(channel, kChannelCount, "SoundSystem::setChannelVolume: Channel out of range (%d)\n") &&
        m_state->sourcesMade)
        alSourcef(m_state->sources[channel - 1], AL_GAIN, gain);
}

void SoundSystem::stopChannel(uint32_t channel)
{
    if (numberInRange(channel, kChannelCount, "SoundSystem::stopChannel: Channel out of range (%d)\n") &&
        m_state->sourcesMade)
        alSourceStop(m_state->sources[channel - 1]);
}
