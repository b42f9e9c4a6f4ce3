/*
 * Reads a sound file in chunks into one growing vector of interleaved 16-bit samples.
 * decodeSoundFile opens the file and hands it to decodeSound, which closes it on success and
 * failure alike. Channels and rate are set last, so the result is usable only when true comes
 * back.
 */
#include "audio/SoundDecoder.h"

#include <limits>

#include "xt/base/Log.h"

bool decodeSoundFile(const char* path, DecodedSound& out)
{
    // libsndfile wants the info zeroed before a file is opened for reading.
    SF_INFO info = {};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file)
    {
        xt::logPrintf("MyGetOpenALAudioData: ExtAudioFileOpenURL FAILED, Error = %d\n", sf_error(nullptr));
        return false;
    }
    return decodeSound(file, info, out);
}

bool decodeSound(SNDFILE* file, const SF_INFO& info, DecodedSound& out)
{
    out = DecodedSound();
    if (info.channels > 2)
    {
        xt::logPrintf("MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo\n");
        sf_close(file);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1)
    {
        xt::logPrintf("MyGetOpenALAudioData: ExtAudioFileGetProperty(kExtAudioFileProperty_FileDataFormat) "
                      "FAILED, Error = %d\n",
                      SF_ERR_UNRECOGNISED_FORMAT);
        sf_close(file);
        return false;
    }
    // Keeps the byte size within the uint32_t that loadSound stores it in.
    const size_t maxSamples = std::numeric_limits<uint32_t>::max() / sizeof(int16_t);
    const sf_count_t chunkFrames = 16384;
    for (;;)
    {
        size_t have = out.samples.size();
        size_t want = size_t(chunkFrames) * size_t(info.channels);
        if (have + want > maxSamples)
        {
            xt::logPrintf(
                "MyGetOpenALAudioData: ExtAudioFileGetProperty(kExtAudioFileProperty_FileLengthFrames) "
                "FAILED, Error = %d\n",
                SF_ERR_MALFORMED_FILE);
            sf_close(file);
            return false;
        }
        out.samples.resize(have + want);
        sf_count_t got = sf_readf_short(file, out.samples.data() + have, chunkFrames);
        if (got < 0)
            got = 0;
        // Cuts the chunk back to what was read. A stereo file of 20000 frames reads 16384 and then
        // 3616, ending at 40000 samples; the short second read also ends the loop.
        out.samples.resize(have + size_t(got) * size_t(info.channels));
        if (got < chunkFrames)
            break;
    }
    // The error has to be fetched before closing, since the handle is invalid afterwards.
    int error = sf_error(file);
    sf_close(file);
    if (error != SF_ERR_NO_ERROR)
    {
        xt::logPrintf("MyGetOpenALAudioData: ExtAudioFileRead FAILED, Error = %d\n", error);
        return false;
    }
    out.channels = info.channels;
    out.rate = info.samplerate;
    return true;
}
