#pragma once
// Decoding a whole sound file to 16-bit PCM with libsndfile, in the file's
// own channel count and rate. Failures print the sound system's messages.

#include <sndfile.h>

#include <cstdint>
#include <vector>

struct DecodedSound
{
    std::vector<int16_t> samples; // interleaved
    int channels = 0;
    int rate = 0;
};

// Decodes an opened file and closes it. The length in the header is not
// trusted: reading stops at the end of the data, or fails where the size
// would pass 32 bits. More than two channels are refused.
bool decodeSound(SNDFILE* file, const SF_INFO& info, DecodedSound& out);
bool decodeSoundFile(const char* path, DecodedSound& out);
