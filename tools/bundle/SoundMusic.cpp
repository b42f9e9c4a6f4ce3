/*
 * Synthesises each music track as a chord loop and writes it out as an MP3. A table row gives a
 * track's pitch, chords and levels. For each chord, render adds held notes, a bass note and an
 * arpeggio into a circular stereo buffer, then quietens the seam and normalises the sum. Tracks
 * share no mutable state here, so each renders and encodes on its own thread.
 */
#include "tools/bundle/SoundMusic.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <vector>

#include "audio/SoundCues.h"
#include "tools/bundle/SoundSynth.h"

namespace bundle
{
namespace
{

using namespace synth;

constexpr double kTwoPi = 6.283185307179586;
constexpr int kKbps = 128;

struct TrackStyle
{
    const char* file;
    double root;                          // Hz of semitone 0
    // No chord may be empty: the first note sets the bass and the size is used as a divisor. Notes
    // may be negative.
    std::vector<std::vector<int>> chords; // semitones above the root, one chord per step
    double chordSeconds;
    int notesPerChord; // arpeggio notes over each chord
    double padLevel, arpLevel, bassLevel;
};

// Interleaved stereo samples of exactly one loop; notes that ring past the
// end continue from the start.
class Ring
{
  public:
    explicit Ring(double seconds) : m_frames(frames(seconds)), m_samples(size_t(m_frames) * 2, 0.0f) {}

    // Adds to what is already in the ring, so overlapping notes mix. Attack and release are
    // divisors and must be above zero.
    void note(double start, double length, double freq, double level, double pan, double attack,
              double release, int harmonics)
    {
        int first = frames(start);
        // Four release times past the note's length the envelope is down to e^-4, about 2%, so the
        // cut is faint. With 4 second chords a pad lasts 8 seconds; the last one, starting at 28
        // of 32, wraps over the first 4.
        int count = frames(length + release * 4.0);
        // Equal-power panning: 0 is left, 1 is right, and 0.5 gives each side about 0.707 of the
        // level.
        double left = level * std::cos(pan * kTwoPi / 4.0), right = level * std::sin(pan * kTwoPi / 4.0);
        for (int i = 0; i < count; ++i)
        {
            double t = double(i) / kRate;
            double env = std::min(1.0, t / attack);
            if (t > length)
                env *= std::exp(-(t - length) / release);
            double phase = kTwoPi * freq * t;
            double value = harmonicSum(phase, harmonics, 2);
            size_t at = size_t((first + i) % m_frames) * 2;
            m_samples[at] += float(value * env * left);
            m_samples[at + 1] += float(value * env * right);
        }
    }
    Samples& samples() { return m_samples; }

  private:
    // Must stay declared before m_samples, whose size is computed from it during construction.
    int m_frames;
    Samples m_samples;
};

double pitch(double root, int semitones)
{
    return root * std::pow(2.0, semitones / 12.0);
}

Samples render(const TrackStyle& style)
{
    double loop = style.chordSeconds * double(style.chords.size());
    Ring ring(loop);
    Noise noise(seedOf(style.file));
    for (size_t c = 0; c < style.chords.size(); ++c)
    {
        double at = style.chordSeconds * double(c);
        const std::vector<int>& chord = style.chords[c];
        // Spreads the held notes across the middle: three notes pan to 0.25, 0.42 and 0.58.
        for (size_t n = 0; n < chord.size(); ++n)
            ring.note(at, style.chordSeconds, pitch(style.root, chord[n]), style.padLevel,
                      0.25 + 0.5 * n / chord.size(), style.chordSeconds * 0.3, style.chordSeconds * 0.25, 3);
        ring.note(at, style.chordSeconds * 0.9, pitch(style.root, chord[0] - 12), style.bassLevel, 0.5, 0.02,
                  0.3, 2);
        double step = style.chordSeconds / style.notesPerChord;
        for (int k = 0; k < style.notesPerChord; ++k)
        {
            // Climbs the chord one octave up, then two, then starts over: eight notes over {0, 4,
            // 7} give 12, 16, 19, 24, 28, 31, 12, 16.
            int semitones = chord[size_t(k) % chord.size()] + 12 * (1 + (k / int(chord.size())) % 2);
            double pan = 0.2 + 0.6 * noise.uniform();
            ring.note(at + step * k, step * 0.5, pitch(style.root, semitones), style.arpLevel, pan, 0.005,
                      0.15, 2);
        }
    }
    Samples out = std::move(ring.samples());
    // A short breath at the loop point: the encoder sees silence beyond
    // both ends of the file, and a quiet seam hides what that costs.
    const int n = int(out.size() / 2);
    for (int i = 0; i < n; ++i)
    {
        double d = double(std::min(i, n - i)) / kRate;
        // Gain is 0.15 at the seam, about 0.69 at 0.12 seconds from it and practically 1 by 0.36.
        float gain = float(1.0 - 0.85 * std::exp(-(d / 0.12) * (d / 0.12)));
        out[size_t(i) * 2] *= gain;
        out[size_t(i) * 2 + 1] *= gain;
    }
    normalise(out, 0.8);
    return out;
}

} // namespace

void writeMusic(const BundlePaths& paths)
{
    // Minor and open chords for the outdoor themes, a bouncy major one for the menu.
    const TrackStyle styles[] = {
        {kThemeMusicFiles[0],
         196.0,
         {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}, {0, 4, 7}, {-3, 0, 4}, {-8, -5, -1}, {-5, -1, 2}},
         4.0,
         8,
         0.08,
         0.06,
         0.12},
        {kThemeMusicFiles[1],
         174.6,
         {{0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -2, 2}, {0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {-5, -1, 2}},
         4.0,
         6,
         0.10,
         0.05,
         0.10},
        {kThemeMusicFiles[2],
         220.0,
         {{0, 3, 7}, {1, 5, 8}, {0, 3, 7}, {-2, 1, 5}, {0, 3, 7}, {1, 5, 8}, {-4, 0, 3}, {-5, -1, 2}},
         4.0,
         8,
         0.08,
         0.07,
         0.12},
        {kMenuMusicFile,
         261.6,
         {{0, 4, 7},
          {5, 9, 12},
          {7, 11, 14},
          {0, 4, 7},
          {-3, 0, 4},
          {5, 9, 12},
          {7, 11, 14},
          {7, 11, 14},
          {0, 4, 7},
          {5, 9, 12},
          {7, 11, 14},
          {0, 4, 7},
          {-3, 0, 4},
          {2, 5, 9},
          {7, 11, 14},
          {0, 4, 7}},
         2.0,
         8,
         0.07,
         0.08,
         0.12},
    };
    // Encoding is the slow part: one thread per track.
    std::vector<std::future<void>> done;
    // The tasks hold references to paths and to elements of styles, so both must outlive them.
    for (const TrackStyle& style : styles)
        done.push_back(std::async(std::launch::async, [&paths, &style]
                                  { writeMp3(paths.out / style.file, render(style), kKbps); }));
    // Waits for each track and rethrows an exception from its rendering or writing.
    for (std::future<void>& track : done)
        track.get();
}

} // namespace bundle
