#pragma once
// Small sound files written for one test into a fresh folder, removed with it.

#include <cstdint>
#include <functional>
#include <string>

namespace support
{

class SoundTestFiles
{
  public:
    SoundTestFiles();
    ~SoundTestFiles();
    SoundTestFiles(const SoundTestFiles&) = delete;
    SoundTestFiles& operator=(const SoundTestFiles&) = delete;

    // Writes <folder>/<name> as 16-bit PCM in the container its extension
    // names (".wav", ".caf"); sample(frame, channel) gives each sample.
    // Returns the full path.
    std::string write(const std::string& name, int64_t frames, int channels, int rate,
                      const std::function<int16_t(int64_t frame, int channel)>& sample) const;
    // A short quiet tone, mono, 22,050 Hz.
    std::string tone(const std::string& name, double seconds = 0.05) const;
    // Mono samples that count the frames (frame mod 30,000), so a test can
    // tell from any buffer of it where in the file it came from.
    std::string counting(const std::string& name, int64_t frames, int rate) const;
    std::string writeBytes(const std::string& name, const std::string& bytes) const;

    const std::string& folder() const { return m_folder; }

  private:
    std::string m_folder; // ends in "/"
};

// Polls until done() holds; false if it did not within the time.
bool waitUntil(const std::function<bool()>& done, double seconds = 3.0);

// The frame number the counting file holds at this frame.
inline int16_t countingSample(int64_t frame)
{
    return int16_t(frame % 30000);
}

} // namespace support
