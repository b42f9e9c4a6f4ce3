#pragma once
// Crafted input files for the image, PVR and atlas readers: pictures encoded
// in memory, PVR headers with chosen fields, and a temporary folder to put
// them in.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "xt/resources/AtlasReader.h"

namespace restest
{

using Bytes = std::vector<uint8_t>;

// A PNG of w x h pixels with the given channel count (1 to 4), pixels as bytes.
Bytes encodePng(int w, int h, int channels, const Bytes& pixels);
// An RGBA PNG of one colour, optionally with one pixel of another.
Bytes solidPng(int w, int h, uint32_t rgba, int oddIndex = -1, uint32_t oddRgba = 0);

// The fields of a version 3 PVR header; bytes() writes them and then data.
struct PvrFile
{
    uint64_t pixelFormat = 0x0808080861626772ull; // r g b a, 8 bits each
    uint32_t channelType = 0;
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t depth = 1;
    uint32_t surfaces = 1;
    uint32_t faces = 1;
    uint32_t mipCount = 1;
    Bytes metadata;
    Bytes data;
    Bytes bytes() const;
};
constexpr uint64_t kPvrL8 = 0x000000080000006Cull;

// Entries made by readAtlas, which their holder deletes.
struct OwnedEntries
{
    xt::TextureEntryMap map{128};
    ~OwnedEntries();
};

// A folder removed with the object.
struct TempFolder
{
    std::filesystem::path path;
    TempFolder();
    ~TempFolder();
    // Writes the file (folders made as needed) and returns its path.
    std::string write(const std::string& name, const Bytes& bytes) const;
    std::string write(const std::string& name, const std::string& text) const;
};

} // namespace restest
