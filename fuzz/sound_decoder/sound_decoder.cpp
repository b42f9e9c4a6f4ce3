// Sound files from the bundle (or put there by hand) decoded from memory, as
// the sound system decodes its cues.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "audio/SoundDecoder.h"

namespace
{

struct Memory
{
    const uint8_t* data;
    sf_count_t size;
    sf_count_t at;
};

sf_count_t length(void* user)
{
    return static_cast<Memory*>(user)->size;
}

sf_count_t seek(sf_count_t offset, int whence, void* user)
{
    Memory& m = *static_cast<Memory*>(user);
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m.at + offset : m.size + offset;
    if (to < 0 || to > m.size)
        return -1;
    m.at = to;
    return m.at;
}

sf_count_t read(void* out, sf_count_t count, void* user)
{
    Memory& m = *static_cast<Memory*>(user);
    if (count < 0)
        return 0;
    sf_count_t n = count < m.size - m.at ? count : m.size - m.at;
    std::memcpy(out, m.data + m.at, size_t(n));
    m.at += n;
    return n;
}

sf_count_t write(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t tell(void* user)
{
    return static_cast<Memory*>(user)->at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SF_VIRTUAL_IO io = {length, seek, read, write, tell};
    Memory memory = {data, sf_count_t(size), 0};
    SF_INFO info = {};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file)
        return 0;
    DecodedSound sound;
    if (decodeSound(file, info, sound))
    {
        // What the sound system hands OpenAL: whole frames of 1 or 2 channels.
        if (sound.channels < 1 || sound.channels > 2 || sound.rate < 1 ||
            sound.samples.size() % size_t(sound.channels) != 0)
            __builtin_trap();
    }
    return 0;
}
