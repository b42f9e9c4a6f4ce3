/*
 * Builds the input files the resource tests read. Pictures become PNG bytes through stb, PVR files
 * are written field by field, and a TempFolder puts either on disk. The encoders return plain byte
 * vectors, so a test can damage the bytes before it decodes or writes them.
 */
#include "TestFiles.h"

#include <stb_image_write.h>
#include <stdlib.h>

#include <fstream>

namespace restest
{

Bytes encodePng(int w, int h, int channels, const Bytes& pixels)
{
    Bytes out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size)
        {
            // Appends, so the result is whole even if the encoder delivers it in several pieces.
            auto* bytes = static_cast<Bytes*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

Bytes solidPng(int w, int h, uint32_t rgba, int oddIndex, uint32_t oddRgba)
{
    Bytes pixels;
    for (int i = 0; i < w * h; ++i)
    {
        // The default index of -1 matches no pixel, which leaves the picture in one colour.
        const uint32_t v = i == oddIndex ? oddRgba : rgba;
        // Red is the top byte: 0x204060FF is stored as 20 40 60 FF.
        pixels.insert(pixels.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
    return encodePng(w, h, 4, pixels);
}

Bytes PvrFile::bytes() const
{
    Bytes out;
    // Writes the lowest byte first, so the version below becomes 50 56 52 03.
    auto u32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    u32(0x03525650); // version
    u32(0);          // flags
    // The low half goes first, which keeps the 64-bit format little-endian as a whole.
    u32(uint32_t(pixelFormat));
    u32(uint32_t(pixelFormat >> 32));
    u32(0); // colour space
    u32(channelType);
    // The height comes before the width in this header.
    u32(height);
    u32(width);
    u32(depth);
    u32(surfaces);
    u32(faces);
    u32(mipCount);
    u32(uint32_t(metadata.size()));
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

OwnedEntries::~OwnedEntries()
{
    // Follows each bucket's chain to its end at -1. The links are in the entries array, not in the
    // deleted values, so next can still be read after the delete.
    for (int32_t b = 0; b < map.buckets.count; ++b)
        for (int32_t i = map.buckets.data[b]; i != -1; i = map.entries.data[i].next)
            delete map.entries.data[i].value;
}

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-resources-XXXXXX").string();
    path = mkdtemp(pattern.data());
}

TempFolder::~TempFolder()
{
    // With an error code remove_all does not throw for file errors, which a destructor must not
    // let out.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempFolder::write(const std::string& name, const Bytes& bytes) const
{
    const std::filesystem::path file = path / name;
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return file.string();
}

std::string TempFolder::write(const std::string& name, const std::string& text) const
{
    return write(name, Bytes(text.begin(), text.end()));
}

} // namespace restest
