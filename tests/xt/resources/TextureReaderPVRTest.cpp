/*
 * Checks TextureReaderPVR on files built in memory, from the mapping of pixel formats to the
 * refusal of malformed input. PvrFile gives a file as fields that a test can change, bytes() turns
 * it into the byte stream, and the reader parses that through a MemoryInStream. Asking for format,
 * level count and data offset needs only the header. check() comes before read(), as it is the
 * call that throws IOException for a file the level table or the data cannot serve.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "xt/base/Exception.h"
#include "xt/resources/MemoryStream.h"
#include "xt/resources/TextureReaderPVR.h"

using restest::Bytes;
using restest::PvrFile;
using xt::TextureReaderPVR;

namespace
{

// The low four bytes hold the channel letters in ASCII from the lowest byte up, the high four the
// bits of each channel: kRgb565 reads r, g, b with 5, 6, 5.
constexpr uint64_t kRgba8888 = 0x0808080861626772ull;
constexpr uint64_t kRgb888 = 0x0008080800626772ull;
constexpr uint64_t kRgb565 = 0x0005060500626772ull;
constexpr uint64_t kRgba5551 = 0x0105050561626772ull;
constexpr uint64_t kRgba4444 = 0x0404040461626772ull;
constexpr uint64_t kLa88 = 0x000008080000616Cull;
constexpr uint64_t kA8 = 0x0000000800000061ull;

TEST(TextureReaderPVRTest, PixelFormatsMapToEngineFormats)
{
    struct Case
    {
        uint64_t pixelFormat;
        uint32_t channelType;
        int32_t format;
    };
    // The channel type decides together with the format: kRgba8888 passes with 0 but not with 4,
    // and kRgb565 the other way round. The small numbers 4, 5 and 7 pin the gaps around 6.
    const Case cases[] = {
        {0, 0, xt::FormatPVRTC2_RGB},
        {1, 0, xt::FormatPVRTC2_RGBA},
        {2, 0, xt::FormatPVRTC4_RGB},
        {3, 0, xt::FormatPVRTC4_RGBA},
        {4, 0, xt::FormatNone},
        {5, 0, xt::FormatNone},
        {6, 0, xt::FormatETC1_RGB},
        {7, 0, xt::FormatNone},
        {kRgba8888, 0, xt::FormatR8G8B8A8},
        {kRgba8888, 4, xt::FormatNone},
        {kRgb888, 0, xt::FormatR8G8B8},
        {kLa88, 0, xt::FormatL8A8},
        {kA8, 0, xt::FormatA8},
        {restest::kPvrL8, 0, xt::FormatL8},
        {kRgb565, 4, xt::FormatR5G6B5},
        {kRgb565, 0, xt::FormatNone},
        {kRgba5551, 4, xt::FormatR5G5B5A1},
        {kRgba4444, 4, xt::FormatR4G4B4A4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureReaderPVR::mapFormat(c.pixelFormat, c.channelType), c.format)
            << std::hex << c.pixelFormat << " type " << c.channelType;
}

TEST(TextureReaderPVRTest, HeaderGivesLevelsAndDataOffset)
{
    PvrFile pvrtc;
    pvrtc.pixelFormat = 2;
    pvrtc.width = pvrtc.height = 256;
    pvrtc.mipCount = 9;
    Bytes file = pvrtc.bytes();
    xt::MemoryInStream in(file.data(), int64_t(file.size()));
    TextureReaderPVR reader(in);
    EXPECT_EQ(reader.format(), xt::FormatPVRTC4_RGB);
    EXPECT_EQ(reader.mipCount(), 9);
    EXPECT_EQ(xt::levelSize(256 >> 8, 256 >> 8, reader.format()), 32); // level 8 is 1 x 1
    EXPECT_EQ(reader.dataOffset(), 52);

    PvrFile noLevels;
    noLevels.mipCount = 0;
    // An odd length shows that the offset is not rounded up: 52 header bytes and 15 of metadata
    // give 67. A level count of 0 is read as 1.
    noLevels.metadata.assign(15, 0xEE);
    file = noLevels.bytes();
    xt::MemoryInStream in2(file.data(), int64_t(file.size()));
    TextureReaderPVR reader2(in2);
    EXPECT_EQ(reader2.mipCount(), 1);
    EXPECT_EQ(reader2.dataOffset(), 67);
}

TEST(TextureReaderPVRTest, ReadsEveryLevelAfterTheMetadataAndConverts)
{
    // L8, 4 x 2 with levels 2 x 1 and 1 x 1, behind 15 bytes of metadata.
    PvrFile file;
    file.pixelFormat = restest::kPvrL8;
    file.width = 4;
    file.height = 2;
    file.mipCount = 3;
    file.metadata.assign(15, 0xEE);
    // 8 + 2 + 1 bytes, one for each texel of the three levels.
    file.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Bytes bytes = file.bytes();
    xt::MemoryInStream in(bytes.data(), int64_t(bytes.size()));
    TextureReaderPVR reader(in);
    ASSERT_NO_THROW(reader.check());
    EXPECT_EQ(reader.levelBytes(), 11);

    // Four bytes a texel after conversion: 4 x 2 takes 32, 2 x 1 takes 8, 1 x 1 takes 4. Byte 28
    // starts the eighth texel and byte 31 is its alpha, which L8 lacks and the converter fills
    // with 255.
    uint8_t level0[32] = {}, level1[8] = {}, level2[4] = {};
    xt::LevelTable table;
    table.levels[0][0] = level0;
    table.levels[0][1] = level1;
    table.levels[0][2] = level2;
    xt::PixelConverter toRgba(xt::FormatL8, xt::FormatR8G8B8A8);
    reader.read(table, toRgba);
    EXPECT_EQ(level0[0], 1);
    EXPECT_EQ(level0[31], 255);
    EXPECT_EQ(level0[28], 8);
    EXPECT_EQ(level1[0], 9);
    EXPECT_EQ(level1[4], 10);
    EXPECT_EQ(level2[0], 11);
    EXPECT_EQ(level2[3], 255);
}

TEST(TextureReaderPVRTest, FilesBeyondTheLevelTableOrTheirDataAreRefused)
{
    auto with = [](auto change)
    {
        PvrFile f;
        f.data.assign(64, 0x55); // 4 x 4 RGBA8888
        change(f);
        return f;
    };
    // Files with two faces, surfaces or slices get 128 bytes, so that missing data cannot be the
    // cause of the refusal. In the last case the file has 122 bytes, more than header and pixels
    // need (116) but less than the 126 needed with the metadata.
    const struct
    {
        const char* why;
        PvrFile file;
    } cases[] = {
        {"2D textures", with([](PvrFile& f) { f.faces = 2, f.data.resize(128); })},
        {"2D textures", with([](PvrFile& f) { f.faces = 0; })},
        {"2D textures", with([](PvrFile& f) { f.surfaces = 2, f.data.resize(128); })},
        {"2D textures", with([](PvrFile& f) { f.depth = 2, f.data.resize(128); })},
        {"13 mipmap levels", with([](PvrFile& f) { f.mipCount = 14; })},
        {"width and height", with([](PvrFile& f) { f.width = 0; })},
        {"width and height", with([](PvrFile& f) { f.height = 0; })},
        {"width and height", with([](PvrFile& f) { f.width = 0x80000000u; })},
        {"unsupported pixel format", with([](PvrFile& f) { f.pixelFormat = 5; })},
        {"level data", with([](PvrFile& f) { f.data.resize(63); })},
        {"level data", with([](PvrFile& f) { f.metadata.assign(10, 0), f.data.resize(60); })},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const Bytes bytes = c.file.bytes();
        xt::MemoryInStream in(bytes.data(), int64_t(bytes.size()), "crafted.pvr");
        // Stands outside the try block, so the refusal has to come from check() and not from the
        // constructor.
        TextureReaderPVR reader(in);
        try
        {
            reader.check();
            ADD_FAILURE() << "accepted";
        }
        catch (const xt::IOException& e)
        {
            EXPECT_NE(std::string(e.message.c_str()).find(c.why), std::string::npos) << e.message.c_str();
            EXPECT_NE(std::string(e.message.c_str()).find("crafted.pvr"), std::string::npos);
        }
    }

    const Bytes header = PvrFile{}.bytes();
    // One byte less than the 52-byte header.
    xt::MemoryInStream shortHeader(header.data(), 51);
    EXPECT_THROW(TextureReaderPVR(shortHeader).check(), xt::IOException);

    // The unchanged base file must pass, which ties each refusal above to its one change.
    const Bytes good = with([](PvrFile&) {}).bytes();
    xt::MemoryInStream in(good.data(), int64_t(good.size()));
    EXPECT_NO_THROW(TextureReaderPVR(in).check());
}

} // namespace
