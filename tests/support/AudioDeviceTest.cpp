// The audio tests run OpenAL Soft on its null driver (ALSOFT_DRIVERS=null,
// set by CTest), which mixes in real time without a sound card.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

// Plays a generated tone through an OpenAL device and checks that the source stops by itself with
// its one buffer used up. The order matters: device, current context, then buffer and source,
// released in reverse at the end.
TEST(AudioDevice, NullDeviceOpensAndPlaysAShortBufferToTheEnd)
{
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr) << "no OpenAL device; is ALSOFT_DRIVERS=null set?";
    ALCcontext* context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));

    // 50 ms of a 440 Hz tone.
    const int rate = 22050;
    // Integer division gives 22050 / 20 = 1102 samples, so 2204 bytes of 16-bit mono.
    std::vector<int16_t> samples(rate / 20);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / rate));

    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * 2), rate);
    alGenSources(1, &source);
    alSourceQueueBuffers(source, 1, &buffer);
    alSourcePlay(source);
    ASSERT_EQ(alGetError(), AL_NO_ERROR);

    ALint state = AL_PLAYING;
    // Bounds the wait: a device that never advances fails the state check below instead of hanging
    // the run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (state == AL_PLAYING && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    }
    EXPECT_EQ(state, AL_STOPPED);
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 1);

    // The source goes first, since OpenAL refuses to delete a buffer still queued on one.
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
