// The bundle tool's atlas writer, read back by the engine's atlas reader.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "TestFiles.h"
#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/PageFormat.h"
#include "xt/base/FileSystem.h"
#include "xt/resources/TextureReaderPVR.h"

namespace
{

bundle::SpriteImage sprite(const std::string& name, int w, int h, uint8_t shade)
{
    bundle::SpriteImage s{name, w, h, std::vector<uint8_t>(size_t(w) * h * 4, shade)};
    s.rgba[0] = 0; // the top-left pixel differs, to see which edge is repeated
    return s;
}

struct FakePage : xt::Texture
{
};

TEST(AtlasPackerTest, WrittenEntriesReadBackWithTheirPixelsAndPadding)
{
    restest::TempFolder folder;
    const std::vector<bundle::SpriteImage> sprites = {sprite("Wide", 40, 10, 0x40),
                                                      sprite("Tall", 6, 30, 0x80), sprite("Dot", 1, 1, 0xC0)};
    bundle::writeAtlas(folder.path, "20/Packed", sprites, bundle::PageStorage::Rgba8);

    int pageW = 0, pageH = 0, channels = 0;
    stbi_uc* page = stbi_load((folder.path / "20/Packed.png").c_str(), &pageW, &pageH, &channels, 4);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pageW & (pageW - 1), 0);
    EXPECT_EQ(pageH & (pageH - 1), 0);

    FakePage fake;
    restest::OwnedEntries entries;
    std::unique_ptr<xt::InStream> in(
        xt::IOSFileSystem::instance().openRead((folder.path / "20/Packed.atlas").c_str()));
    xt::readAtlas(*in, &fake, entries.map);
    ASSERT_EQ(entries.map.count, 3);
    for (const bundle::SpriteImage& s : sprites)
    {
        SCOPED_TRACE(s.name);
        const TextureEntry* e = *entries.map.find(s.name.c_str());
        EXPECT_EQ(e->width, s.width);
        EXPECT_EQ(e->height, s.height);
        // The inset maps u = 0 and u = 1 to the centres of the edge pixels.
        const float x = e->offsetU * float(pageW) - 0.5f, y = e->offsetV * float(pageH) - 0.5f;
        EXPECT_FLOAT_EQ(e->scaleU * float(pageW), float(s.width) - 1.0f);
        auto at = [&](int px, int py) { return page[(size_t(py) * size_t(pageW) + size_t(px)) * 4]; };
        const int left = int(x), top = int(y);
        EXPECT_EQ(at(left, top), 0);
        EXPECT_EQ(at(left + s.width - 1, top + s.height - 1), s.rgba[4 * (s.width * s.height - 1)]);
        // Two pixels of padding repeat the edge on every side.
        EXPECT_EQ(at(left - 2, top - 2), 0);
        EXPECT_EQ(at(left + s.width + 1, top + s.height + 1), s.rgba[4 * (s.width * s.height - 1)]);
    }
    stbi_image_free(page);
}

// Pages of flat colours go to 16 bits a texel, as a PVR file the engine
// reads in that format; a smooth gradient would band there and stays an
// RGBA PNG, unless the page may be dithered. Either way the page has one file.
TEST(AtlasPackerTest, PagesGoToSixteenBitsOnlyWhereThePictureHolds)
{
    using Storage = bundle::PageStorage;
    restest::TempFolder folder;
    bundle::SpriteImage ramp{"Ramp", 256, 16, std::vector<uint8_t>(256 * 16 * 4, 255)};
    for (size_t i = 0; i < ramp.rgba.size(); i += 4)
        ramp.rgba[i] = ramp.rgba[i + 1] = uint8_t((i / 4) % 256);
    bundle::SpriteImage flat = sprite("Flat", 40, 20, 0x66);
    const struct
    {
        const char* what;
        std::vector<bundle::SpriteImage> sprites;
        bundle::PageStorage storage;
        int32_t pvrFormat; // FormatNone: a PNG
    } cases[] = {
        {"flat translucent colours",
         {flat, sprite("Dot", 3, 3, 0xCC)},
         Storage::Smallest,
         xt::FormatR4G4B4A4},
        {"a gradient", {flat, ramp}, Storage::Smallest, xt::FormatNone},
        {"flat again, over the PNG", {flat}, Storage::Smallest, xt::FormatR4G4B4A4},
        {"a gradient that may be dithered", {flat, ramp}, Storage::SmallestDithered, xt::FormatR4G4B4A4},
        {"flat colours kept at 8 bits", {flat}, Storage::Rgba8, xt::FormatNone},
    };
    const std::filesystem::path base = folder.path / "20/Page";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        bundle::writeAtlas(folder.path, "20/Page", c.sprites, c.storage);
        const bool pvr = c.pvrFormat != xt::FormatNone;
        EXPECT_EQ(std::filesystem::exists(base.string() + ".pvr"), pvr);
        EXPECT_EQ(std::filesystem::exists(base.string() + ".png"), !pvr);
        if (!pvr)
            continue;
        std::unique_ptr<xt::InStream> in(
            xt::IOSFileSystem::instance().openRead((base.string() + ".pvr").c_str()));
        xt::TextureReaderPVR reader(*in);
        EXPECT_NO_THROW(reader.check());
        EXPECT_EQ(reader.format(), c.pvrFormat);
        EXPECT_EQ(reader.mipCount(), 1);
        EXPECT_EQ(reader.width() & (reader.width() - 1), 0);
        EXPECT_EQ(in->size(), xt::TextureReaderPVR::kHeaderSize + 2 * reader.width() * reader.height());
    }

    // The words round to the nearest level, red in the high bits, and show
    // within half a step; an opaque page takes 5-6-5.
    const std::vector<uint8_t> texel = {0x66, 0xFF, 0x00, 0x80};
    const std::vector<uint16_t> words = bundle::packPage(texel, 1, bundle::PageFormat::Rgba4444);
    EXPECT_EQ(words, std::vector<uint16_t>{0x6F08});
    EXPECT_EQ(bundle::unpackPage(words, bundle::PageFormat::Rgba4444),
              (std::vector<uint8_t>{0x66, 0xFF, 0x00, 0x88}));
    std::vector<uint8_t> opaque(64 * 4, 255);
    EXPECT_EQ(bundle::choosePageFormat(opaque, 8).format, bundle::PageFormat::Rgb565);
    opaque[7] = 254;
    EXPECT_EQ(bundle::choosePageFormat(opaque, 8).format, bundle::PageFormat::Rgba4444);
    EXPECT_LE(bundle::pageError(ramp.rgba, 256, bundle::PageFormat::Rgba4444).maxError, 8);
    EXPECT_GT(bundle::pageError(ramp.rgba, 256, bundle::PageFormat::Rgba4444).bandedShare,
              bundle::kPageBandedShare);

    // A page left at 8 bits says which limits its 16-bit form broke, and
    // only those; a page that goes to 16 bits says nothing.
    std::vector<uint8_t> softRamp = ramp.rgba;
    for (size_t i = 3; i < softRamp.size(); i += 4)
        softRamp[i] = 0xCC;
    std::string why = "unchanged";
    EXPECT_EQ(bundle::choosePageFormat(softRamp, 256, false, &why).format, bundle::PageFormat::Rgba8);
    EXPECT_NE(why.find("4-4-4-4"), std::string::npos) << why;
    EXPECT_NE(why.find("banded share"), std::string::npos) << why;
    EXPECT_EQ(why.find("a texel moves"), std::string::npos) << why;
    why = "unchanged";
    EXPECT_EQ(bundle::choosePageFormat(softRamp, 256, true, &why).format, bundle::PageFormat::Rgba4444);
    EXPECT_EQ(why, "unchanged");
    bundle::PageError broken;
    broken.maxError = bundle::kPageMaxError + 1;
    broken.blurredRms = bundle::kPageBlurredRms + 1;
    EXPECT_EQ(bundle::toleranceBreaches(broken), "a texel moves 18 (at most 17), blurred rms 4 (at most 3)");
    EXPECT_EQ(bundle::toleranceBreaches(bundle::PageError{}), "");
}

// The blurred value of the 4 x 4 block at (x, y) of channel c.
double blockMean(const std::vector<uint8_t>& rgba, int width, int x, int y, int c)
{
    double sum = 0.0;
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
            sum += rgba[(size_t(y + dy) * size_t(width) + size_t(x + dx)) * 4 + size_t(c)];
    return sum / 16.0;
}

// A dither trades a gradient's bands for grain that averages back to the
// source over every 4 x 4 block, never moves a value that lies on a level
// (flat colours stay flat, at 5 and 6 bits too, whose levels are not
// multiples of 255 / 31), and touches alpha only when asked to.
TEST(AtlasPackerTest, DitheredPagesKeepGradientsAndFlatColours)
{
    using bundle::PageEncoding;
    using bundle::PageFormat;
    using bundle::Rounding;
    const int w = 64, h = 16;
    const auto page = [&](auto texel)
    {
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    rgba[(size_t(y) * w + size_t(x)) * 4 + size_t(c)] = uint8_t(texel(x, y, c));
        return rgba;
    };
    // A slow ramp in colour, and a soft edge: alpha falling across the page.
    const std::vector<uint8_t> ramp = page([](int x, int, int c) { return c == 3 ? 0xCC : 40 + x; });
    const std::vector<uint8_t> softEdge = page([](int x, int, int c) { return c == 3 ? 255 - x : 200; });
    const std::vector<uint8_t> onLevels = page([](int x, int, int c) { return c == 3 ? 255 : 8 * (x % 3); });
    const std::vector<uint8_t> offLevel = page([](int, int, int c) { return c == 3 ? 0x70 : 0x70; });
    const struct
    {
        const char* what;
        const std::vector<uint8_t>& rgba;
        PageEncoding encoding;
        bool holds; // within the tolerance
    } cases[] = {
        {"a ramp rounded to the nearest level bands", ramp, {PageFormat::Rgba4444}, false},
        {"a ramp dithered in colour", ramp, {PageFormat::Rgba4444, Rounding::DitherColour}, true},
        {"a soft edge with its alpha rounded bands",
         softEdge,
         {PageFormat::Rgba4444, Rounding::DitherColour},
         false},
        {"a soft edge dithered in alpha too", softEdge, {PageFormat::Rgba4444, Rounding::DitherAll}, true},
        {"5-bit levels dithered", onLevels, {PageFormat::Rgb565, Rounding::DitherAll}, true},
        {"a flat colour between levels", offLevel, {PageFormat::Rgba4444, Rounding::DitherAll}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bundle::PageError e = bundle::pageError(c.rgba, w, c.encoding);
        EXPECT_EQ(bundle::withinTolerance(e), c.holds)
            << e.maxError << " " << e.blurredMaxError << " " << e.blurredRms << " " << e.bandedShare;
        const std::vector<uint8_t> shown =
            bundle::unpackPage(bundle::packPage(c.rgba, w, c.encoding), c.encoding.format);
        const bool alphaDithered = c.encoding.rounding == Rounding::DitherAll;
        const int channels = c.encoding.format == PageFormat::Rgba4444 && alphaDithered ? 4 : 3;
        if (c.encoding.rounding == Rounding::Nearest)
            continue;
        for (int y = 0; y + 4 <= h; y += 4)
            for (int x = 0; x + 4 <= w; x += 4)
                for (int ch = 0; ch < channels; ++ch)
                    ASSERT_NEAR(blockMean(shown, w, x, y, ch), blockMean(c.rgba, w, x, y, ch), 2.5)
                        << x << "," << y << " channel " << ch;
    }
    // Values on a level come back as they were; between levels the grain
    // stays within one step.
    EXPECT_EQ(bundle::unpackPage(bundle::packPage(onLevels, w, {PageFormat::Rgb565, Rounding::DitherAll}),
                                 PageFormat::Rgb565),
              onLevels);
    const std::vector<uint8_t> grain = bundle::unpackPage(
        bundle::packPage(offLevel, w, {PageFormat::Rgba4444, Rounding::DitherColour}), PageFormat::Rgba4444);
    for (size_t i = 0; i < grain.size(); ++i)
        ASSERT_TRUE(i % 4 == 3 ? grain[i] == 0x77 : grain[i] == 0x66 || grain[i] == 0x77) << i;
    // Only a page that may be dithered is.
    EXPECT_EQ(bundle::choosePageFormat(ramp, w), PageEncoding(PageFormat::Rgba8));
    EXPECT_EQ(bundle::choosePageFormat(ramp, w, true),
              PageEncoding(PageFormat::Rgba4444, Rounding::DitherColour));
    EXPECT_EQ(bundle::choosePageFormat(softEdge, w, true),
              PageEncoding(PageFormat::Rgba4444, Rounding::DitherAll));
}

// Small sprites fill the corner beside a tall one instead of opening a new
// row, so a page holds nearly its own area; no two sprites (with their
// padding) overlap and every one lies inside the page.
TEST(AtlasPackerTest, SpritesPackTightlyWithoutOverlapping)
{
    std::vector<bundle::SpriteImage> buttons;
    for (int i = 0; i < 12; ++i)
        buttons.push_back(sprite("Button" + std::to_string(i), 60 + 37 * (i % 4), 20 + 23 * (i % 3), 0));
    buttons.push_back(sprite("Bar", 500, 10, 0));
    buttons.push_back(sprite("Panel", 200, 250, 0));
    const struct
    {
        const char* what;
        std::vector<bundle::SpriteImage> sprites;
        int width, height; // the page they need, 0: any
    } cases[] = {
        // Rows by height would open a second row under the picture for the
        // second bar; a page exactly full.
        {"a picture with two bars stacked beside it",
         {sprite("Picture", 188, 252, 0), sprite("Bar1", 60, 124, 0), sprite("Bar2", 60, 124, 0)},
         256,
         256},
        {"mixed buttons, bars and panels", buttons, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bundle::AtlasLayout layout = bundle::packAtlas("20/Tight", c.sprites);
        if (c.width)
        {
            EXPECT_EQ(layout.width, c.width);
            EXPECT_EQ(layout.height, c.height);
        }
        ASSERT_EQ(layout.rects.size(), c.sprites.size());
        const int pad = bundle::kAtlasPadding;
        for (size_t i = 0; i < layout.rects.size(); ++i)
        {
            const bundle::AtlasRect& a = layout.rects[i];
            EXPECT_EQ(a.width, c.sprites[i].width);
            EXPECT_EQ(a.height, c.sprites[i].height);
            EXPECT_GE(a.x - pad, 0) << c.sprites[i].name;
            EXPECT_GE(a.y - pad, 0) << c.sprites[i].name;
            EXPECT_LE(a.x + a.width + pad, layout.width) << c.sprites[i].name;
            EXPECT_LE(a.y + a.height + pad, layout.height) << c.sprites[i].name;
            for (size_t j = 0; j < i; ++j)
            {
                const bundle::AtlasRect& b = layout.rects[j];
                const bool apart = a.x + a.width + pad <= b.x - pad || b.x + b.width + pad <= a.x - pad ||
                                   a.y + a.height + pad <= b.y - pad || b.y + b.height + pad <= a.y - pad;
                EXPECT_TRUE(apart) << c.sprites[i].name << " overlaps " << c.sprites[j].name;
            }
        }
    }
}

TEST(AtlasPackerTest, MalformedOrOversizedSpritesAreRefused)
{
    bundle::SpriteImage shortPixels = sprite("Short", 4, 4, 0);
    shortPixels.rgba.resize(63);
    const struct
    {
        const char* what;
        std::vector<bundle::SpriteImage> sprites;
    } cases[] = {
        {"named twice", {sprite("Same", 4, 4, 0), sprite("Same", 8, 8, 0)}},
        {"blank in the name", {sprite("Two words", 4, 4, 0)}},
        {"extension", {sprite("Button.png", 4, 4, 0)}},
        {"no name", {sprite("", 4, 4, 0)}},
        {"byte count", {shortPixels}},
        {"wider than a page", {sprite("Huge", 2046, 4, 0)}},
        {"too many for a page",
         {sprite("Big1", 1020, 1020, 0), sprite("Big2", 1020, 1020, 0), sprite("Big3", 1020, 1020, 0),
          sprite("Big4", 1020, 1020, 0), sprite("Big5", 1020, 1020, 0)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            bundle::packAtlas("20/Bad", c.sprites);
            ADD_FAILURE() << "packed";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find("20/Bad"), std::string::npos) << e.what();
        }
    }
}

} // namespace
