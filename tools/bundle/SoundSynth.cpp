/*
 * Builds sounds in plain float buffers and writes them to disk through libsndfile. A caller starts
 * with silence, mixes tones and filtered noise into it by addition, then reshapes the whole buffer
 * in place by filtering, fading, folding into a loop or scaling. Mixing sets no limit on the
 * level, so normalise belongs near the end, and the writer clamps whatever still exceeds full
 * scale. Start times, lengths and fades pass through frames, so they round the same way
 * everywhere.
 */
#include "tools/bundle/SoundSynth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace bundle::synth
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;

// Rises in a straight line over the attack while the decay already runs from t = 0. With attack
// 0.01 and decay 2, t = 0.005 gives 0.5 * exp(-0.01), about 0.495. A zero attack skips the
// division and starts at full level.
double envelope(double t, double attack, double decay)
{
    double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-decay * t);
}

void writeFile(const std::filesystem::path& path, const Samples& samples, int channels, int format, int kbps)
{
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    if (kbps > 0)
    {
        // Constant bit rate; libsndfile maps compression 0..1 onto 320..32 kbit/s.
        int mode = SF_BITRATE_MODE_CONSTANT;
        // 320 kbit/s gives 0 and 32 gives 1; 128 gives 192 / 288, about 0.67.
        double level = (320.0 - kbps) / (320.0 - 32.0);
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    // Written as floats: libsndfile 1.2.0's MP3 encoder garbles 16-bit input.
    Samples clipped(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        clipped[i] = std::clamp(samples[i], -1.0f, 1.0f);
    sf_count_t frameCount = sf_count_t(clipped.size() / size_t(channels));
    sf_count_t written = sf_writef_float(file, clipped.data(), frameCount);
    // Closing finishes the file, so its result counts as much as the number of frames written.
    int error = sf_close(file);
    if (written != frameCount || error != 0)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

float Noise::next()
{
    // xorshift32
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return float(m_state) / 2147483648.0f - 1.0f;
}

uint32_t seedOf(const char* name)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (; *name; ++name)
        hash = (hash ^ uint8_t(*name)) * 16777619u;
    return hash;
}

double harmonicSum(double x, int harmonics, int power)
{
    // sin(k x) = 2 cos(x) sin((k - 1) x) - sin((k - 2) x)
    double s1 = std::sin(x), twoCos = 2.0 * std::cos(x);
    // previous and current hold the sines for k - 2 and k - 1. Starting from 0 and sin(x), k = 2
    // gives 2 cos(x) sin(x), which is sin(2x).
    double previous = 0.0, current = s1, sum = s1;
    for (int k = 2; k <= harmonics; ++k)
    {
        double next = twoCos * current - previous;
        previous = current;
        current = next;
        sum += next / (power == 1 ? k : double(k) * k);
    }
    return sum;
}

int frames(double seconds)
{
    return int(std::lround(seconds * kRate));
}

Samples silence(double seconds)
{
    // Written as a negated test so that NaN is refused too.
    if (!(seconds >= 0.0))
        throw std::runtime_error("a sound of negative length");
    return Samples(size_t(frames(seconds)), 0.0f);
}

void addVoice(Samples& out, double start, double seconds, const Voice& voice)
{
    int first = frames(start);
    int count = frames(seconds);
    // The phase is summed sample by sample because the frequency changes; taking it as f * t would
    // distort the glide and the vibrato.
    double phase = 0.0;
    for (int i = 0; i < count && first + i < int(out.size()); ++i)
    {
        double t = double(i) / kRate;
        double along = count > 1 ? double(i) / (count - 1) : 0.0;
        double f = voice.f0 + (voice.f1 - voice.f0) * along;
        f *= 1.0 + voice.vibratoDepth * std::sin(kTwoPi * voice.vibratoHz * t);
        phase += kTwoPi * f / kRate;
        double value = harmonicSum(phase, voice.harmonics, 1);
        out[size_t(first + i)] += float(voice.amplitude * value * envelope(t, voice.attack, voice.decay));
    }
}

void addNoise(Samples& out, double start, double seconds, double amplitude, double cutoff, double decay,
              Noise& noise, double attack)
{
    int first = frames(start);
    int count = frames(seconds);
    // The share of the gap to the new input that is closed per sample: 1200 Hz gives 1 -
    // exp(-0.171), about 0.157.
    double alpha = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
    double low = 0.0;
    for (int i = 0; i < count && first + i < int(out.size()); ++i)
    {
        double t = double(i) / kRate;
        // Each sample written takes one value from the caller's generator, so reordering calls
        // that share it changes the sound.
        low += alpha * (noise.next() - low);
        out[size_t(first + i)] += float(amplitude * low * envelope(t, attack, decay));
    }
}

void resonate(Samples& samples, double centre, double q)
{
    // Band-pass biquad (constant peak gain).
    double w = kTwoPi * centre / kRate;
    double alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    double b0 = alpha / a0, b2 = -alpha / a0;
    double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& s : samples)
    {
        double x = s;
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        s = float(y);
    }
}

void fadeEdges(Samples& samples, double in, double out)
{
    int n = int(samples.size());
    int fin = std::min(n, frames(in));
    int fout = std::min(n, frames(out));
    for (int i = 0; i < fin; ++i)
        samples[size_t(i)] *= float(i) / float(fin);
    for (int i = 0; i < fout; ++i)
        samples[size_t(n - 1 - i)] *= float(i) / float(fout);
}

void normalise(Samples& samples, double peak)
{
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // A silent buffer stays as it is, since there is no peak to divide by.
    if (loudest > 0.0f)
        for (float& s : samples)
            s = float(s * peak / loudest);
}

void foldIntoLoop(Samples& samples, int loopFrames)
{
    int overlap = int(samples.size()) - loopFrames;
    if (overlap < 0)
        throw std::runtime_error("a loop needs more samples than its length");
    // Equal-power cross-fade of the tail past the loop point into the start.
    for (int i = 0; i < overlap; ++i)
    {
        // The first sample past the loop point lands almost unchanged on sample 0, so the jump
        // from the last kept sample back to the start carries on the same waveform. With an
        // overlap of 4, x starts at 0.125: the tail gets 0.98 and the old start 0.20.
        double x = (double(i) + 0.5) / overlap;
        double inGain = std::sin(x * kTwoPi / 4.0);
        double tailGain = std::cos(x * kTwoPi / 4.0);
        samples[size_t(i)] = float(samples[size_t(i)] * inGain + samples[size_t(loopFrames + i)] * tailGain);
    }
    samples.resize(size_t(loopFrames));
}

void writeCaf(const std::filesystem::path& path, const Samples& mono)
{
    writeFile(path, mono, 1, SF_FORMAT_CAF | SF_FORMAT_PCM_16, 0);
}

void writeMp3(const std::filesystem::path& path, const Samples& interleavedStereo, int kbps)
{
    writeFile(path, interleavedStereo, 2, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kbps);
}

} // namespace bundle::synth
