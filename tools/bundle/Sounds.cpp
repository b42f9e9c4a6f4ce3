// The bundle's sounds: every cue and voice as 16-bit mono CAF at 44,100 Hz,
// and the music tracks as MP3 (44,100 Hz stereo, one format for all). All of
// it is simple synthesis; the engine loops last exactly one second and, like
// the crowd preview and the music, loop without a seam.
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <string>

#include "audio/SoundCues.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/SoundMusic.h"
#include "tools/bundle/SoundSynth.h"

namespace bundle
{
namespace
{

using namespace synth;

constexpr double kTwoPi = 6.283185307179586;

// An engine loop of exactly one second: harmonics of a whole-number
// fundamental, pulsed at a whole-number rate, so the waveform ends where it
// began; the rough part is noise folded into the same second.
Samples engineLoop(double fundamental, double pulseHz, double roughness, Noise& noise)
{
    const int n = kRate;
    Samples out(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i)
    {
        double t = double(i) / kRate;
        double pulse = 0.65 + 0.35 * std::sin(kTwoPi * pulseHz * t);
        double tone = 0.0;
        // Even harmonics are weakened by a further 1.6: the second gets 1 / 3.2, the third 1 / 3.
        for (int k = 1; k <= 6; ++k)
            tone += std::sin(kTwoPi * fundamental * k * t) / (k * (k % 2 ? 1.0 : 1.6));
        out[size_t(i)] = float(0.35 * pulse * tone);
    }
    // 1.1 s is 48,510 frames, so folding to 44,100 leaves 4,410 frames of cross-fade. Attack and
    // decay are 0 to keep the noise level even, as a drift in level would be heard at every
    // repeat.
    Samples rough = silence(1.1);
    addNoise(rough, 0.0, 1.1, roughness, 900.0, 0.0, noise, 0.0);
    foldIntoLoop(rough, n);
    // The pulse is applied after the fold, so the noise throbs in step with the tone right through
    // the cross-faded part.
    for (int i = 0; i < n; ++i)
        out[size_t(i)] += rough[size_t(i)] * float(0.65 + 0.35 * std::sin(kTwoPi * pulseHz * i / kRate));
    // There are no edge fades here: they would leave a dip at the loop point.
    normalise(out, 0.7);
    return out;
}

// A six-harmonic tone glides between two pitches under low-passed noise, with a 9 Hz vibrato that
// swings it 8% either way. Fading comes before scaling, so the peak that normalise measures is one
// that remains in the finished sound.
Samples engineSweep(double from, double to, double seconds, Noise& noise)
{
    Samples out = silence(seconds);
    addVoice(out, 0.0, seconds, {from, to, 0.5, 0.01, 1.2, 9.0, 0.08, 6});
    addNoise(out, 0.0, seconds, 0.25, 1200.0, 2.0, noise);
    fadeEdges(out, 0.01, 0.15);
    normalise(out, 0.7);
    return out;
}

// Bright noise that dies quickly lies over duller noise that lasts longer, with a tone falling an
// octave beneath them. Both noise layers draw from one generator in turn, so they differ. The
// fade-in is 0 because a ramp would soften the first burst.
Samples explosion(double seconds, Noise& noise)
{
    Samples out = silence(seconds);
    addNoise(out, 0.0, seconds, 1.0, 1800.0, 3.5, noise);
    addNoise(out, 0.0, seconds, 0.8, 300.0, 2.0, noise);
    addVoice(out, 0.0, seconds, {70.0, 35.0, 0.6, 0.002, 4.0});
    fadeEdges(out, 0.0, 0.2);
    normalise(out, 0.9);
    return out;
}

// The tone falls to 60% of its pitch while decaying at 18 per second, so about 7% of its level is
// left after 0.15 s. The noise decays faster still and mainly colours the start.
Samples thump(double freq, double seconds, double noiseCutoff, Noise& noise)
{
    Samples out = silence(seconds);
    addVoice(out, 0.0, seconds, {freq, freq * 0.6, 0.7, 0.001, 18.0});
    addNoise(out, 0.0, seconds, 0.6, noiseCutoff, 30.0, noise);
    fadeEdges(out, 0.0, 0.03);
    normalise(out, 0.8);
    return out;
}

Samples skid(double seconds, double cutoff, double squeal, Noise& noise)
{
    Samples out = silence(seconds);
    addNoise(out, 0.0, seconds, 0.8, cutoff, 1.5, noise, 0.03);
    // A squeal of 0 leaves bare noise; otherwise a faint tone sags to 92% of its starting pitch.
    if (squeal > 0.0)
        addVoice(out, 0.0, seconds, {squeal, squeal * 0.92, 0.15, 0.05, 2.0, 7.0, 0.01, 3});
    fadeEdges(out, 0.02, 0.15);
    normalise(out, 0.6);
    return out;
}

// Short struck sounds scattered over the length: each a partial at a random
// pitch in [low, high], a second one at ratio times it, and a click of noise.
struct Strikes
{
    int count;
    double low, high, ratio;
    double ring, decay; // seconds each rings, and its decay per second
    double clickCutoff;
};

Samples strikes(double seconds, const Strikes& kind, Noise& noise)
{
    Samples out = silence(seconds);
    for (int i = 0; i < kind.count; ++i)
    {
        // The latest start still leaves room for a full ring, so seconds must not be less than
        // ring. A 0.4 s sound with a 0.3 s ring starts its strike within the first 0.1 s.
        double at = (seconds - kind.ring) * noise.uniform();
        double f = kind.low + (kind.high - kind.low) * noise.uniform();
        addVoice(out, at, kind.ring, {f, f, 0.35, 0.001, kind.decay});
        addVoice(out, at, kind.ring, {f * kind.ratio, f * kind.ratio, 0.2, 0.001, kind.decay * 1.5});
        addNoise(out, at, kind.ring / 3.0, 0.5, kind.clickCutoff, kind.decay * 3.0, noise, 0.0005);
    }
    fadeEdges(out, 0.0, 0.04);
    normalise(out, 0.75);
    return out;
}

Samples clanks(int count, double seconds, Noise& noise)
{
    return strikes(seconds, {count, 300.0, 1200.0, 2.76, 0.3, 14.0, 4000.0}, noise);
}

// Returns the mix unscaled; the caller fades or folds it first and normalises it afterwards.
Samples crowd(double seconds, Noise& noise)
{
    Samples out = silence(seconds);
    // Many murmuring voices and a swell of cheering noise.
    for (int v = 0; v < 14; ++v)
    {
        double f = 160.0 + 260.0 * noise.uniform();
        double at = 0.2 * noise.uniform();
        // Braced initialisers are evaluated left to right, so the two draws inside keep a fixed
        // order and the sound is repeatable. Each voice starts up to 0.2 s late and lasts to the
        // end.
        addVoice(
            out, at, seconds - at,
            {f, f * (0.9 + 0.3 * noise.uniform()), 0.06, 0.3, 0.3, 3.0 + 4.0 * noise.uniform(), 0.03, 5});
    }
    Samples cheer = silence(seconds);
    addNoise(cheer, 0.0, seconds, 1.0, 3000.0, 0.4, noise, 0.3);
    // The cheering has its own buffer because resonate works in place and would otherwise filter
    // the voices too.
    resonate(cheer, 1100.0, 0.7);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] += 0.8f * cheer[i];
    return out;
}

// The length covers the start of the last note plus its ring: two notes 0.07 s apart that ring for
// 0.3 s take 0.37 s. At least one note is needed, since the unsigned size minus 1 would wrap. Zero
// spacing sounds the notes together as a chord. Each note carries a weaker octave that dies
// sooner.
Samples chime(const std::vector<double>& notes, double spacing, double ring)
{
    double seconds = spacing * double(notes.size() - 1) + ring;
    Samples out = silence(seconds);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        addVoice(out, spacing * double(i), ring, {notes[i], notes[i], 0.4, 0.003, 4.0});
        addVoice(out, spacing * double(i), ring, {notes[i] * 2.0, notes[i] * 2.0, 0.12, 0.003, 7.0});
    }
    fadeEdges(out, 0.0, 0.05);
    normalise(out, 0.7);
    return out;
}

// Swells over the first 40% and fades over the other 60%, so a 0.25 s swish peaks at about 0.1 s.
// The decay is 0 to leave the shape to those two ramps.
Samples swish(double seconds, double cutoff, Noise& noise)
{
    Samples out = silence(seconds);
    addNoise(out, 0.0, seconds, 1.0, cutoff, 0.0, noise, seconds * 0.4);
    fadeEdges(out, 0.0, seconds * 0.6);
    normalise(out, 0.5);
    return out;
}

// At 60 per second the tone is down to about 0.25% after 0.1 s, so the closing fade has little
// left to remove.
Samples click(double freq, double seconds, Noise& noise)
{
    Samples out = silence(seconds);
    addVoice(out, 0.0, seconds, {freq, freq * 0.8, 0.6, 0.0005, 60.0});
    addNoise(out, 0.0, seconds, 0.3, 6000.0, 120.0, noise, 0.0005);
    fadeEdges(out, 0.0, 0.02);
    normalise(out, 0.6);
    return out;
}

Samples squash(double seconds, Noise& noise)
{
    Samples out = silence(seconds);
    addNoise(out, 0.0, seconds, 1.0, 700.0, 8.0, noise);
    addVoice(out, 0.0, seconds, {260.0, 90.0, 0.4, 0.002, 9.0, 0.0, 0.0, 3});
    fadeEdges(out, 0.0, 0.05);
    normalise(out, 0.7);
    return out;
}

// Partials 2% apart beat against each other: 3000 Hz and 3060 Hz throb 60 times a second.
Samples ice(double seconds, Noise& noise)
{
    return strikes(seconds, {9, 2000.0, 5000.0, 1.02, 0.15, 30.0, 8000.0}, noise);
}

// A voiced sound: a buzzing tone gliding from f0 to f1, shaped by two
// formants and optionally chopped into syllables.
Samples voice(double f0, double f1, double seconds, double formant1, double formant2, int syllables,
              Noise& noise)
{
    Samples buzz = silence(seconds);
    addVoice(buzz, 0.0, seconds, {f0, f1, 0.6, 0.02, 0.5, 5.5, 0.02, 12});
    addNoise(buzz, 0.0, seconds, 0.15, 5000.0, 1.0, noise);
    // resonate overwrites its input, so each formant filters its own copy and the two are mixed
    // side by side rather than in series.
    Samples a = buzz, b = buzz;
    resonate(a, formant1, 4.0);
    resonate(b, formant2, 6.0);
    Samples out(buzz.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        double t = double(i) / kRate;
        // The half-turn offset starts the wave at zero, so each syllable swells from silence and
        // returns to it. Two syllables in 0.7 s are silent at 0, 0.35 and 0.7 s and loudest at
        // 0.175 and 0.525 s.
        double chop =
            syllables > 1 ? 0.5 + 0.5 * std::cos(kTwoPi * syllables * t / seconds + kTwoPi / 2) : 1.0;
        out[i] = float((a[i] + 0.6 * b[i]) * chop);
    }
    fadeEdges(out, 0.02, 0.12);
    normalise(out, 0.75);
    return out;
}

// The number inside a file name varies each sound of a kind a little.
double variant(const std::string& name)
{
    // The whole name is hashed into 1,000 steps from 0 to 0.999, so a name gets the same value in
    // every run.
    return double(seedOf(name.c_str()) % 1000) / 1000.0;
}

bool has(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

// The first matching part of the name wins, and case matters. The variant shifts pitch and length
// together: a "Hurt" name with v = 0.5 glides from 270 to 170 Hz in 0.525 s.
Samples riderVoice(const std::string& name, Noise& noise)
{
    double v = variant(name);
    if (has(name, "Hurt"))
        return voice(230 + 80 * v, 150 + 40 * v, 0.4 + 0.25 * v, 700, 1200, 1, noise);
    if (has(name, "Idle"))
        return voice(140, 130, 0.8, 500, 900, 1, noise);
    // int(v * 3) is 0, 1 or 2, so a laugh has 3 to 5 syllables.
    if (has(name, "Laugh"))
        return voice(200 + 60 * v, 180 + 40 * v, 0.7 + 0.4 * v, 800, 1300, 3 + int(v * 3), noise);
    if (has(name, "AlmostTripped"))
        return voice(170 + 40 * v, 330 + 60 * v, 0.5 + 0.2 * v, 600, 1000, 1, noise);
    if (has(name, "Yeehaa"))
        return voice(220 + 40 * v, 420 + 80 * v, 0.9 + 0.3 * v, 750, 1250, 2, noise);
    return voice(180, 280, 0.7, 650, 1100, 2, noise); // OYeah
}

Samples secondVoice(const std::string& name, Noise& noise)
{
    // A small creature: higher and quicker than the riders.
    double v = variant(name);
    if (has(name, "cough"))
        return voice(320 + 60 * v, 260, 0.4 + 0.2 * v, 900, 2000, 3, noise);
    if (has(name, "die") || has(name, "fall"))
        return voice(520 + 80 * v, 220 + 60 * v, 0.6 + 0.4 * v, 1000, 2200, 1, noise);
    if (has(name, "whine"))
        return voice(480 + 60 * v, 560, 0.8 + 0.3 * v, 1100, 2400, 1, noise);
    if (has(name, "happy") || has(name, "chkpnt") || has(name, "wheel_flip"))
        return voice(500 + 100 * v, 700 + 100 * v, 0.5 + 0.4 * v, 1200, 2600, 2 + int(v * 3), noise);
    if (has(name, "jump"))
        return voice(420 + 60 * v, 760, 0.4 + 0.2 * v, 1000, 2300, 1, noise);
    return voice(450, 380 + 80 * v, 0.6 + 0.3 * v, 950, 2100, 2, noise); // balance
}

// Picks a recipe and its settings by id. The tests climb, so each range starts where the last one
// ended: id <= 8 means 5 to 8, because lower ids have already returned. Inserting an id shifts the
// bounds, offsets and cases after it, and they must stay in step with the order of kSfxFiles.
Samples cue(SfxId id, Noise& noise)
{
    double v = variant(kSfxFiles[id]);
    if (id == sfx::kEngineIdle)
        return engineLoop(32.0, 8.0, 0.25, noise);
    if (id == sfx::kEngineThrottle)
        return engineLoop(71.0, 18.0, 0.35, noise);
    // Id 3 with v = 0.5 sweeps from 60 to 210 Hz in 0.9 s.
    if (id <= 4)
        return engineSweep(55.0 + 10 * v, 150.0 + 20 * id, 0.8 + 0.1 * (id - 2), noise);
    if (id <= 8)
        return engineSweep(130.0 - 5 * id, 38.0, 0.7 + 0.1 * (id - 5), noise);
    if (id <= 12)
        return explosion(1.0 + 0.15 * (id - 9), noise);
    if (id == 13)
        return chime({988.0, 1319.0}, 0.07, 0.3);
    if (id <= 16)
        return thump(90.0 + 30 * v, 0.15 + 0.05 * (id - 14), 1500.0, noise);
    if (id <= 19)
        return thump(60.0 + 20 * v, 0.3, 600.0, noise);
    if (id <= 22)
        return thump(220.0 + 120 * v, 0.3, 2500.0, noise);
    if (id <= 24)
        return skid(0.6 + 0.1 * (id - 23), 1400.0, 0.0, noise);
    if (id <= 28)
        return skid(0.5, 3500.0, 1100.0 + 200 * v, noise);
    // The count and the length grow together: id 31 gives 9 strikes in 1.2 s.
    if (id <= 32)
        return clanks(5 + (id - 29) * 2, 1.0 + 0.1 * (id - 29), noise);
    if (id <= 35)
        return clanks(1, 0.4, noise);
    if (id <= 48)
    {
        double seconds = 1.5 + 1.4 * v;
        if (id != sfx::kCrowdPreview)
        {
            Samples out = crowd(seconds, noise);
            fadeEdges(out, 0.15, 0.6);
            normalise(out, 0.6);
            return out;
        }
        // The settings panel loops this one: the tail is folded into the start.
        Samples out = crowd(2.0 + 0.3, noise);
        foldIntoLoop(out, frames(2.0));
        // Scaled after the fold, because adding the tail to the start can change the peak.
        normalise(out, 0.6);
        return out;
    }
    switch (id)
    {
    case 49:
        return swish(0.25, 2500.0, noise);
    case sfx::kButtonDown:
        return click(900.0, 0.1, noise);
    case sfx::kButtonUp:
        return click(1300.0, 0.12, noise);
    case sfx::kFinishLine:
        return chime({523.25, 659.25, 783.99, 1046.5}, 0.12, 0.8);
    case 53:
    case 54:
    case 55:
    case 56:
        return squash(0.25 + 0.05 * (id - 53), noise);
    case 57:
        return chime({1567.98, 2093.0}, 0.05, 0.5);
    case 58:
        return swish(0.3, 1500.0, noise);
    case 59:
    case 60:
    case 61:
        // 1.26 is close to the cube root of 2, so three such steps would make an octave; the first
        // notes are about 784, 988 and 1245 Hz.
        return chime({783.99 * std::pow(1.26, id - 59), 1046.5 * std::pow(1.26, id - 59)}, 0.08, 0.7);
    case 62:
        return chime({523.25, 659.25, 783.99}, 0.0, 0.6);
    case 63:
        return chime({523.25, 622.25, 783.99}, 0.0, 0.6);
    case 64:
        return chime({493.88, 587.33, 698.46}, 0.0, 0.7);
    case 65:
        return chime({466.16, 554.37, 659.25, 783.99}, 0.0, 0.8);
    case 66:
    case 67:
        return voice(300 + 40 * (id - 66), 280, 0.7, 800, 1700, 1, noise);
    case 68:
    case 69:
        return voice(110 + 15 * (id - 68), 85, 1.1, 400, 900, 1, noise);
    default:
        // Takes the ids from 70 up, each 0.05 s longer than the one before: 72 lasts 0.45 s.
        return ice(0.35 + 0.05 * (id - 70), noise);
    }
}

} // namespace

void writeSounds(const BundlePaths& paths)
{
    // The music is made on its own thread while the cues and voices are written here. If one of
    // those throws, the future's destructor waits for the thread to end, so the captured reference
    // to paths stays valid.
    std::future<void> music = std::async(std::launch::async, [&paths] { writeMusic(paths); });
    for (SfxId id = 0; id < kSfxCount; ++id)
    {
        // A fresh generator seeded by the file's name keeps each sound independent of the files
        // written before it.
        Noise noise(seedOf(kSfxFiles[id]));
        writeCaf(paths.out / kSfxFiles[id], cue(id, noise));
    }
    // Both voice sets; a file two entries share is written once.
    std::map<std::string, bool> written;
    for (const char* file : kRiderVoiceFiles)
        if (!written[file])
        {
            written[file] = true;
            Noise noise(seedOf(file));
            writeCaf(paths.out / file, riderVoice(file, noise));
        }
    for (const char* file : kSecondVoiceFiles)
    {
        Noise noise(seedOf(file));
        writeCaf(paths.out / file, secondVoice(file, noise));
    }
    // Waits for the music and rethrows whatever writeMusic threw.
    music.get();
}

} // namespace bundle
