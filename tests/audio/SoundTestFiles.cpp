/*
 * Creates a private temporary folder and fills it with generated sound files, using libsndfile for
 * real audio and a plain stream for arbitrary bytes. The tone and counting helpers just choose
 * samples and a rate, then pass them to write(), which does the encoding. Returned paths are good
 * while the object lives, as its destructor removes the folder. The polling helper is independent
 * of the files and serves tests that wait for playback.
 */
#include "SoundTestFiles.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace support
{

SoundTestFiles::SoundTestFiles()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-sound-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for test sounds");
    m_folder = pattern + "/";
}

SoundTestFiles::~SoundTestFiles()
{
    // With an error code the removal reports failure instead of throwing, which would end the
    // program if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string SoundTestFiles::write(const std::string& name, int64_t frames, int channels, int rate,
                                  const std::function<int16_t(int64_t, int)>& sample) const
{
    std::string path = m_folder + name;
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    // The length check keeps size() - 4 from wrapping around on short names. Names without ".caf"
    // become WAV.
    bool caf = name.size() > 4 && name.compare(name.size() - 4, 4, ".caf") == 0;
    info.format = (caf ? SF_FORMAT_CAF : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    std::vector<int16_t> samples(size_t(frames) * size_t(channels));
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[size_t(f) * size_t(channels) + size_t(c)] = sample(f, c);
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return path;
}

std::string SoundTestFiles::tone(const std::string& name, double seconds) const
{
    const int rate = 22050;
    // The default 0.05 seconds gives 1,102.5 frames, cut to 1,102.
    return write(name, int64_t(seconds * rate), 1, rate,
                 [](int64_t f, int)
                 { return int16_t(2000 * std::sin(2 * M_PI * 440.0 * double(f) / rate)); });
}

std::string SoundTestFiles::counting(const std::string& name, int64_t frames, int rate) const
{
    return write(name, frames, 1, rate, [](int64_t f, int) { return countingSample(f); });
}

std::string SoundTestFiles::writeBytes(const std::string& name, const std::string& bytes) const
{
    std::string path = m_folder + name;
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

bool waitUntil(const std::function<bool()>& done, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so it is checked at least once even with a wait
    // of zero.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace support
