#pragma once
// Small sound synthesis for the bundle: tones, chirps, noise, simple filters
// and envelopes over float samples in [-1, 1], and writers for the game's
// formats. Everything is deterministic: a sound made twice is the same.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bundle::synth
{

constexpr int kRate = 44100;

using Samples = std::vector<float>;

// A small deterministic generator, seeded per sound.
class Noise
{
  public:
    explicit Noise(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    float next(); // in [-1, 1)
    float uniform() { return 0.5f * (next() + 1.0f); }

  private:
    uint32_t m_state;
};

// A seed from a name, so every file sounds a little different.
uint32_t seedOf(const char* name);

// The sum of sin(k x) / k^power for k = 1 to harmonics, with one sine and one
// cosine whatever the count.
double harmonicSum(double x, int harmonics, int power);

Samples silence(double seconds);
int frames(double seconds);

// A sine whose frequency glides from f0 to f1 (Hz) over its length, written
// into out from frame start, shaped by an attack and an exponential decay
// (decay in 1/s; 0 keeps the level).
struct Voice
{
    double f0 = 440.0, f1 = 440.0;
    double amplitude = 0.5;
    double attack = 0.005;                      // seconds
    double decay = 0.0;                         // per second
    double vibratoHz = 0.0, vibratoDepth = 0.0; // depth as a fraction of the frequency
    int harmonics = 1;                          // 1/k amplitudes, a saw-like tone when > 1
};
void addVoice(Samples& out, double start, double seconds, const Voice& voice);
// Noise through a one-pole low-pass at cutoff Hz, with the same envelope.
void addNoise(Samples& out, double start, double seconds, double amplitude, double cutoff, double decay,
              Noise& noise, double attack = 0.002);
// A two-pole resonator (band-pass) around centre Hz, applied in place.
void resonate(Samples& samples, double centre, double q);
// Fades in and out over the given seconds.
void fadeEdges(Samples& samples, double in, double out);
// Scales so the loudest sample is at peak.
void normalise(Samples& samples, double peak);
// Makes a sound of length + overlap seconds loop seamlessly at length: the
// overlap past the end is faded into the start, and the end is cut off.
void foldIntoLoop(Samples& samples, int loopFrames);

// 16-bit PCM mono CAF at kRate; throws std::runtime_error naming the file.
void writeCaf(const std::filesystem::path& path, const Samples& mono);
// MP3 at kRate, stereo (left and right interleaved), constant bit rate.
void writeMp3(const std::filesystem::path& path, const Samples& interleavedStereo, int kbps);

} // namespace bundle::synth
