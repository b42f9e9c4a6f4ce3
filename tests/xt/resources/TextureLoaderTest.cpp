/*
 * Checks which file a TextureLoader picks for a base path, which format it gives the texture, and
 * how it refuses bad input. Each test writes files named after the base foo into a temporary
 * folder, loads them into a fresh texture, and looks at the texture's fields or reads its pixels
 * back from the device. The tests driven by a table take a new folder for each case, because a
 * file left from an earlier case could be picked first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestFiles.h"
#include "TextureReadback.h"
#include "xt/base/Exception.h"
#include "xt/base/FileSystem.h"
#include "xt/gles2/DeviceFixture.h"
#include "xt/resources/TextureLoader.h"

using restest::Bytes;
using restest::PvrFile;

namespace
{

class TextureLoaderTest : public gltest::DeviceTest
{
  protected:
    // Loads base "foo" of the folder into a fresh texture.
    std::unique_ptr<xt::Texture2D_GLES2> load(xt::TextureParams params = {})
    {
        std::unique_ptr<xt::Texture2D_GLES2> texture(xt::createTexture2D());
        loader.load(texture.get(), base().c_str(), params);
        return texture;
    }
    // Has no extension: the loader adds .pvr, .png and the like, or Alpha.png for the separate
    // alpha image.
    std::string base() const { return (folder->path / "foo").string(); }

    // Held by pointer so that a test can replace it. Assigning a new folder deletes the old one
    // with its files.
    std::unique_ptr<restest::TempFolder> folder = std::make_unique<restest::TempFolder>();
    xt::TextureLoader loader{&xt::IOSFileSystem::instance()};
};

// A grey 4 x 4 picture with its full chain of levels. At one byte a pixel, 4 x 4, 2 x 2 and 1 x 1
// take 16 + 4 + 1 = 21 bytes, all of them 0x40.
PvrFile l8Pvr()
{
    PvrFile pvr;
    pvr.pixelFormat = restest::kPvrL8;
    pvr.width = pvr.height = 4;
    pvr.mipCount = 3;
    pvr.data.assign(16 + 4 + 1, 0x40);
    return pvr;
}

TEST_F(TextureLoaderTest, FileKindsAreTriedInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, Bytes>> files;
        int32_t width, format;
    };
    const Bytes png2 = restest::solidPng(2, 2, 0x102030FF);
    const Bytes tga3 = restest::solidPng(3, 3, 0x102030FF); // stb reads by content, not by name
    // The sizes tell the files apart: 4 is the PVR, 2 the PNG and 3 the TGA or the alpha image. A
    // .dds stops the search without an error, so the PNG beside it is not used and the texture
    // stays empty with width 0.
    const Case cases[] = {
        {"pvr before png", {{"foo.pvr", l8Pvr().bytes()}, {"foo.png", png2}}, 4, xt::FormatL8},
        {"dds before png leaves it empty", {{"foo.dds", Bytes{1}}, {"foo.png", png2}}, 0, xt::FormatNone},
        {"png before tga", {{"foo.tga", tga3}, {"foo.png", png2}}, 2, xt::FormatR8G8B8},
        {"alpha image alone",
         {{"fooAlpha.png", restest::encodePng(3, 1, 1, {0, 0x80, 0xFF})}},
         3,
         xt::FormatR8G8B8A8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder = std::make_unique<restest::TempFolder>();
        for (const auto& [name, bytes] : c.files)
            folder->write(name, bytes);
        auto texture = load();
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->format, c.format);
    }
}

TEST_F(TextureLoaderTest, AnAlphaImageAloneIsWhiteWithItsFirstChannelAsAlpha)
{
    folder->write("fooAlpha.png", restest::encodePng(3, 1, 1, {0, 0x80, 0xFF}));
    auto texture = load();
    // With no colour image the colour is white, and the grey values 0, 0x80 and 0xFF appear only
    // in every fourth byte.
    EXPECT_EQ(restest::readTexture(texture.get()),
              (Bytes{255, 255, 255, 0, 255, 255, 255, 0x80, 255, 255, 255, 255}));
}

TEST_F(TextureLoaderTest, AlphaChoosesTheFormat)
{
    struct Case
    {
        const char* what;
        Bytes colour, alpha;
        int32_t format;
        Bytes pixels;
    };
    // A single pixel below 0xFF, even 0xFE, is enough for the format with alpha. A texture without
    // alpha reads back as 255 there, so the opaque case expects 255 as well. An alpha image
    // replaces the alpha of the colour image: 0xFF becomes 0x11 in the first pixel.
    const Case cases[] = {
        {"opaque",
         restest::solidPng(2, 1, 0x204060FF),
         {},
         xt::FormatR8G8B8,
         {0x20, 0x40, 0x60, 255, 0x20, 0x40, 0x60, 255}},
        {"one translucent pixel",
         restest::solidPng(2, 1, 0x204060FF, 1, 0x204060FE),
         {},
         xt::FormatR8G8B8A8,
         {0x20, 0x40, 0x60, 255, 0x20, 0x40, 0x60, 0xFE}},
        {"alpha image",
         restest::solidPng(2, 1, 0x204060FF),
         restest::encodePng(2, 1, 1, {0x11, 0xFF}),
         xt::FormatR8G8B8A8,
         {0x20, 0x40, 0x60, 0x11, 0x20, 0x40, 0x60, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder = std::make_unique<restest::TempFolder>();
        folder->write("foo.png", c.colour);
        // An empty alpha means the case has no alpha image. Writing an empty file instead would
        // test something else, a file that is there but cannot be decoded.
        if (!c.alpha.empty())
            folder->write("fooAlpha.png", c.alpha);
        auto texture = load();
        EXPECT_EQ(texture->format, c.format);
        EXPECT_EQ(texture->levels, 1);
        EXPECT_EQ(texture->filter, xt::FilterLinear);
        EXPECT_EQ(restest::readTexture(texture.get()), c.pixels);
    }
}

TEST_F(TextureLoaderTest, PvrLevelsUploadWithTheRequestedFilterAndFormat)
{
    folder->write("foo.pvr", l8Pvr().bytes());
    // With the format left to the loader, the texture keeps the file's own L8, and its three
    // levels are those stored in the file.
    auto texture = load({xt::FormatLoaderChoice, 0, xt::FilterTrilinear});
    EXPECT_EQ(texture->levels, 3);
    EXPECT_EQ(texture->filter, xt::FilterTrilinear);
    EXPECT_EQ(texture->format, xt::FormatL8);

    // Asked for R8G8B8A8 instead, the grey levels are converted.
    auto converted = load({xt::FormatR8G8B8A8, 0, xt::FilterLinear});
    EXPECT_EQ(converted->format, xt::FormatR8G8B8A8);
    // Grey 0x40 becomes 40 40 40 FF: byte 0 is the red of the first pixel and byte 3 its alpha,
    // which L8 does not store.
    EXPECT_EQ(restest::readTexture(converted.get())[0], 0x40);
    EXPECT_EQ(restest::readTexture(converted.get())[3], 0xFF);
}

TEST_F(TextureLoaderTest, BadFilesAreRefusedAndLeaveTheTextureEmpty)
{
    PvrFile twoFaces = l8Pvr();
    twoFaces.faces = 2;
    // Two faces of 21 bytes each make 42, so the data fits the header and the face count is the
    // only reason left to refuse the file.
    twoFaces.data.resize(42);
    PvrFile compressed;
    compressed.pixelFormat = 2; // PVRTC 4 bpp
    // PVRTC at 4 bits a pixel stores at least 8 x 8 pixels, so even a 4 x 4 level takes 64 * 4 / 8
    // = 32 bytes. With the right length, the load gets as far as the conversion it must refuse.
    compressed.data.assign(32, 0);
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, Bytes>> files;
        xt::TextureParams params;
        const char* message; // a part of it
    } cases[] = {
        {"nothing", {}, {}, "not found!"},
        {"alpha of another size",
         {{"foo.png", restest::solidPng(4, 4, 0xFFFFFFFF)},
          {"fooAlpha.png", restest::solidPng(4, 2, 0xFFFFFFFF)}},
         {},
         "alpha image"},
        {"broken image", {{"foo.png", Bytes{'P', 'N', 'G'}}}, {}, "unable to load image"},
        {"two faces", {{"foo.pvr", twoFaces.bytes()}}, {}, "2D textures"},
        {"compressed to another format",
         {{"foo.pvr", compressed.bytes()}},
         {xt::FormatR8G8B8A8, 0, 1},
         "convert"},
        {"image to a compressed format",
         {{"foo.png", restest::solidPng(4, 4, 0xFFFFFFFF)}},
         {12, 0, 1},
         "convert"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder = std::make_unique<restest::TempFolder>();
        for (const auto& [name, bytes] : c.files)
            folder->write(name, bytes);
        // Made outside the try block, so its state can still be checked after the load has thrown.
        std::unique_ptr<xt::Texture2D_GLES2> texture(xt::createTexture2D());
        try
        {
            loader.load(texture.get(), base().c_str(), c.params);
            ADD_FAILURE() << "loaded";
        }
        catch (const xt::IOException& e)
        {
            // Only part of the message is compared, as the whole may hold the path of the
            // temporary folder, which differs on every run.
            EXPECT_NE(std::string(e.message.c_str()).find(c.message), std::string::npos) << e.message.c_str();
        }
        // A refused load must leave the texture as it was created, with no format or size set from
        // the file that failed.
        EXPECT_EQ(texture->format, xt::FormatNone);
        EXPECT_EQ(texture->width, 0);
    }
    std::unique_ptr<xt::Texture2D_GLES2> texture(xt::createTexture2D());
    try
    {
        // A fixed path makes the whole message predictable. It names the base as it was passed in,
        // without an extension.
        loader.load(texture.get(), "/nowhere/Sign-13", {});
        ADD_FAILURE() << "loaded";
    }
    catch (const xt::IOException& e)
    {
        EXPECT_STREQ(e.message.c_str(), "texture /nowhere/Sign-13 not found!");
    }
}

} // namespace
