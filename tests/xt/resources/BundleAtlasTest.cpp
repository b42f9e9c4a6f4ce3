// The atlases the bundle tool writes: every one the game loads, with the
// entries the screens look up, Low atlases holding the entries of those they
// replace at half size, and a page entry drawn at its place.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "TestFiles.h"
#include "support/BuiltBundle.h"
#include "xt/base/FileSystem.h"
#include "xt/gles2/DeviceFixture.h"
#include "xt/resources/ResourceManager.h"
#include "xt/resources/TextureReaderPVR.h"

namespace
{

// The atlas texts are read without loading their pages; each entry gets this object's address as
// its texture.
struct FakePage : xt::Texture
{
};

// The entries of one ".atlas" file of the bundle, by name.
struct AtlasFile
{
    // The name includes its folder but no extension, as in "20/CardsAtlas". It is joined to the
    // bundle path without a separator, so builtBundle() has to end in a slash.
    explicit AtlasFile(const std::string& name)
    {
        const std::string path = support::builtBundle() + name + ".atlas";
        std::unique_ptr<xt::InStream> in(xt::IOSFileSystem::instance().openRead(path.c_str()));
        xt::readAtlas(*in, &page, entries);
    }
    // Gathers the hash map's entries in name order by walking each bucket's chain. The names are
    // copied but the entries are not, so keep the AtlasFile alive while using the result.
    std::map<std::string, const TextureEntry*> all() const
    {
        std::map<std::string, const TextureEntry*> out;
        // A bucket holds the index of its first entry and each entry the index of the next; -1
        // ends the chain, and an empty bucket starts with it.
        for (int32_t b = 0; b < entries.buckets.count; ++b)
            for (int32_t i = entries.buckets.data[b]; i != -1; i = entries.entries.data[i].next)
                out[entries.entries.data[i].key.c_str()] = entries.entries.data[i].value;
        return out;
    }
    FakePage page;
    restest::OwnedEntries owned;
    // A reference into owned, so owned has to be declared above it. Don't copy an AtlasFile: the
    // copy's reference would still lead to the original's map.
    xt::TextureEntryMap& entries = owned.map;
};

// Checks each listed atlas for its exact number of entries and the sizes of a few of them, then
// checks the list itself against the files in the folder and against the totals of its groups. A
// new atlas or entry therefore needs its row, and the sum at the end, changed together.
TEST(BundleAtlasTest, EveryAtlasHoldsItsEntries)
{
    const struct
    {
        const char* atlas;
        // All the entries in the file, not just the samples. A Low atlas has the sum of those it
        // replaces: 55 + 44 = 99 for ButtonsAndUIAtlas3Low.
        int count;
        std::vector<std::pair<const char*, std::pair<int, int>>> samples; // name and point size
    } atlases[] = {
        {"20/ButtonsAndUIAtlas", 13, {{"black", {8, 8}}, {"LevelSelect-Background-01", {256, 192}}}},
        {"20/ButtonsAndUIAtlas2", 55, {{"Menu-Item-Back", {120, 80}}, {"Loading-01", {360, 180}}}},
        {"20/ButtonsAndUIAtlas3", 44, {{"button_accelerate", {140, 140}}, {"Plate-Crashed", {400, 140}}}},
        {"20/ButtonsAndUIAtlas3Low", 99, {{"Menu-Item-Back", {60, 40}}, {"button_meter", {250, 12}}}},
        {"20/ElementsAndSpritesAtlas",
         21,
         {{"Material-Wood-01", {128, 128}}, {"Minimap-Checkpoint-Red", {32, 48}}}},
        {"20/ElementsAndSpritesAtlas2", 26, {{"Sign-01", {128, 128}}, {"Sign-25", {128, 128}}}},
        {"20/ElementsAndSpritesAtlasLow", 47, {{"Sign-13", {64, 64}}, {"Elements-Palette", {128, 128}}}},
        {"20/CardsAtlas", 14, {{"Card-01-Easy", {276, 400}}, {"Card-06-UserMenu", {300, 434}}}},
        {"20/CardsAtlas2", 10, {{"Card-Shadow", {128, 128}}, {"Button-Download-Pressed", {220, 90}}}},
        {"20/CardsAtlasLow", 24, {{"Card-10-More", {138, 200}}, {"Card-Tag-MyLevel", {60, 24}}}},
        {"20/TutorialAtlas", 2, {{"Tutorial-Screen-02", {360, 270}}}},
        {"20/LevelEditorAtlas",
         37,
         {{"le_halo3_norotate", {256, 256}}, {"Level-Editor-Item-LightHeight", {40, 200}}}},
        {"20/MainMenuSceneAtlas",
         3,
         {{"Menu-Scene-Palette", {256, 256}},
          {"Menu-Captions", {512, 128}},
          {"Menu-ChooseRider", {384, 64}}}},
        {"20/MainMenuSceneAtlasLow",
         3,
         {{"Menu-Scene-Palette", {128, 128}}, {"Menu-ChooseRider", {192, 32}}}},
        {"20/MainMenuCharactersAndBikesAtlas", 1, {{"Menu-Characters-Palette", {256, 256}}}},
        {"20/Kostrel", 1, {{"Kostrel-Skin", {256, 256}}}},
        {"20/YoungKostrel", 1, {{"YoungKostrel-Skin", {256, 256}}}},
        {"20/Skull", 1, {{"Skull-Skin", {256, 256}}}},
        {"20/BikeWheelAtlas", 1, {{"Bike-Wheel", {256, 256}}}},
        {"20/YoungOrvaldAndBikeAtlas", 1, {{"Rider-YoungOrvald", {256, 256}}}},
        {"20/ZandrelAndBikeAtlas", 1, {{"Rider-Zandrel", {256, 256}}}},
        {"20/RaruvurAndBikeAtlas", 1, {{"Rider-Raruvur", {256, 256}}}},
        {"20/RavedAndBikeAtlas", 1, {{"Rider-Raved", {256, 256}}}},
        {"20/VuvedaviAndBikeAtlas", 1, {{"Rider-Vuvedavi", {256, 256}}}},
        {"20/ZuZuvuAndBikeAtlas", 1, {{"Rider-ZuZuvu", {256, 256}}}},
        {"20/ThemeGreenHillsAtlas",
         3,
         {{"Theme-GreenHills-Sky", {512, 512}},
          {"Theme-GreenHills-Clouds", {256, 256}},
          {"Theme-GreenHills-Palette", {256, 256}}}},
        {"20/ThemeColdMountainsAtlas",
         3,
         {{"ColdMountains-Sky", {512, 512}},
          {"Theme-ColdMountains-Clouds", {256, 256}},
          {"Theme-ColdMountains-Palette", {256, 256}}}},
        {"20/ThemeDesertAtlas",
         3,
         {{"Desert-Sky", {512, 512}},
          {"Theme-Desert-Clouds", {256, 256}},
          {"Theme-Desert-Palette", {256, 256}}}},
        {"20/ThemeBlueNightAtlas",
         3,
         {{"BlueNight-Sky", {512, 512}},
          {"Theme-BlueNight-Clouds", {256, 256}},
          {"Theme-BlueNight-Palette", {256, 256}}}},
        {"20/ThemeHardRocksAtlas",
         3,
         {{"HardRocks-Sky", {512, 512}},
          {"Theme-HardRocks-Clouds", {256, 256}},
          {"Theme-HardRocks-Palette", {256, 256}}}},
        {"20/ThemeMoonAtlas",
         3,
         {{"Moon-Sky", {512, 512}}, {"Theme-Moon-Clouds", {256, 256}}, {"Theme-Moon-Palette", {256, 256}}}},
    };
    int total = 0;
    for (const auto& a : atlases)
    {
        SCOPED_TRACE(a.atlas);
        AtlasFile file(a.atlas);
        EXPECT_EQ(file.entries.count, a.count);
        for (const auto& [name, size] : a.samples)
        {
            TextureEntry** entry = file.entries.find(name);
            // Stops the test here, as the next lines follow the pointer.
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ((*entry)->width, size.first) << name;
            EXPECT_EQ((*entry)->height, size.second) << name;
        }
        total += a.count;
    }
    // Every file the bundle has under "20/" was listed above.
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(support::builtBundle() + "20"))
        files += f.path().extension() == ".atlas" || f.path().extension() == ".png" ||
                 f.path().extension() == ".pvr";
    // Each atlas accounts for two files, its text and its one page, either PNG or PVR: 31 rows
    // make 62 files. An unlisted atlas or a page left over in the other format breaks the count.
    EXPECT_EQ(files, 2 * int(std::size(atlases)));
    // Interface, elements and cards with their Low twins, tutorial, editor, menu
    // scene with its Low twin, eleven one-entry model atlases and six themes
    // (sky, clouds, palette).
    EXPECT_EQ(total, 112 + 99 + 47 + 47 + 24 + 24 + 2 + 37 + 6 + 11 + 18);
}

// Every page the game draws at its own size or smaller (interface, cards,
// element and editor sprites, model palettes) takes 16 bits a texel; the
// pages stretched across the screen (the interface's backdrops and shades,
// the themes' skies) stay RGBA8, where a dither's grain or a band would show.
TEST(BundleAtlasTest, OnlyPagesStretchedAcrossTheScreenStayRgba8)
{
    // File names without folder or extension, to match the stem() taken from each path below.
    // Every atlas in the folder has to be in exactly one of the two sets.
    const std::set<std::string> rgba8 = {
        "ButtonsAndUIAtlas",   "ThemeGreenHillsAtlas", "ThemeColdMountainsAtlas", "ThemeDesertAtlas",
        "ThemeBlueNightAtlas", "ThemeHardRocksAtlas",  "ThemeMoonAtlas"};
    const std::set<std::string> sixteenBits = {"ButtonsAndUIAtlas2",
                                               "ButtonsAndUIAtlas3",
                                               "ButtonsAndUIAtlas3Low",
                                               "CardsAtlas",
                                               "CardsAtlas2",
                                               "CardsAtlasLow",
                                               "ElementsAndSpritesAtlas",
                                               "ElementsAndSpritesAtlas2",
                                               "ElementsAndSpritesAtlasLow",
                                               "LevelEditorAtlas",
                                               "TutorialAtlas",
                                               "MainMenuSceneAtlas",
                                               "MainMenuSceneAtlasLow",
                                               "MainMenuCharactersAndBikesAtlas",
                                               "Kostrel",
                                               "YoungKostrel",
                                               "Skull",
                                               "BikeWheelAtlas",
                                               "YoungOrvaldAndBikeAtlas",
                                               "ZandrelAndBikeAtlas",
                                               "RaruvurAndBikeAtlas",
                                               "RavedAndBikeAtlas",
                                               "VuvedaviAndBikeAtlas",
                                               "ZuZuvuAndBikeAtlas"};
    std::set<std::string> seen;
    for (const auto& f : std::filesystem::directory_iterator(support::builtBundle() + "20"))
    {
        // Goes by the atlas texts; their pages are looked up from the name below.
        if (f.path().extension() != ".atlas")
            continue;
        const std::string name = f.path().stem().string();
        SCOPED_TRACE(name);
        seen.insert(name);
        const std::string base = support::builtBundle() + "20/" + name;
        const bool pvr = std::filesystem::exists(base + ".pvr");
        // Exactly one of the two pages exists: both or neither makes the two sides equal.
        EXPECT_NE(pvr, std::filesystem::exists(base + ".png"));
        // Together with the next line this also catches a name in neither set, or in both:
        // whichever format the page has, one of the two comparisons then fails.
        EXPECT_EQ(pvr, sixteenBits.count(name) == 1);
        EXPECT_EQ(!pvr, rgba8.count(name) == 1);
        if (!pvr)
            continue;
        std::unique_ptr<xt::InStream> in(xt::IOSFileSystem::instance().openRead((base + ".pvr").c_str()));
        xt::TextureReaderPVR reader(*in);
        EXPECT_NO_THROW(reader.check());
        // Either format takes two bytes a texel, which the size check below counts on.
        EXPECT_TRUE(reader.format() == xt::FormatR4G4B4A4 || reader.format() == xt::FormatR5G6B5);
        std::ifstream text(base + ".atlas");
        std::string header;
        std::getline(text, header);
        int w = 0, h = 0;
        // "%*s" reads the name up to the next blank without storing or counting it, so a full
        // match returns 2, for w and h.
        ASSERT_EQ(std::sscanf(header.c_str(), "atlas name=%*s w=%d h=%d", &w, &h), 2) << header;
        EXPECT_EQ(reader.width(), w);
        EXPECT_EQ(reader.height(), h);
        // The file ends right after one full-size image; a chain of smaller mip levels or any
        // trailing bytes would make it longer. A 1024 x 1024 page takes 2,097,152 bytes after the
        // data offset.
        EXPECT_EQ(in->size(), reader.dataOffset() + 2 * int64_t(reader.width()) * reader.height());
    }
    // Each name seen was found in one of the sets above, so equal sizes mean that no listed atlas
    // is missing from the folder.
    EXPECT_EQ(seen.size(), rgba8.size() + sixteenBits.size());
}

// Looks up every entry of the replaced atlases in the Low one by name, then compares the totals,
// so the Low atlas can neither lack an entry nor hold an extra one.
TEST(BundleAtlasTest, LowAtlasesHoldWhatTheyReplaceAtHalfSize)
{
    const struct
    {
        const char* low;
        std::vector<const char*> replaced;
    } cases[] = {
        {"20/ButtonsAndUIAtlas3Low", {"20/ButtonsAndUIAtlas2", "20/ButtonsAndUIAtlas3"}},
        {"20/ElementsAndSpritesAtlasLow", {"20/ElementsAndSpritesAtlas", "20/ElementsAndSpritesAtlas2"}},
        {"20/CardsAtlasLow", {"20/CardsAtlas", "20/CardsAtlas2"}},
        {"20/MainMenuSceneAtlasLow", {"20/MainMenuSceneAtlas"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.low);
        // Has to outlive low, whose pointers lead to this file's entries.
        const AtlasFile lowFile(c.low);
        const auto low = lowFile.all();
        // Counts the entries of all the replaced atlases together, while low holds each name once.
        // A name found in two replaced atlases would count twice and fail the comparison at the
        // end.
        size_t replacedCount = 0;
        for (const char* name : c.replaced)
        {
            const AtlasFile replaced(name);
            for (const auto& [entry, full] : replaced.all())
            {
                ++replacedCount;
                auto it = low.find(entry);
                ASSERT_NE(it, low.end()) << entry;
                // Whole-number halves, rounded down: Menu-Item-Back goes from 120 x 80 to 60 x 40,
                // and a side of 217 would become 108.
                EXPECT_EQ(it->second->width, full->width / 2) << entry;
                EXPECT_EQ(it->second->height, full->height / 2) << entry;
            }
        }
        EXPECT_EQ(low.size(), replacedCount);
    }
}

// Draws entries of a real bundle atlas through the resource manager and reads the pixels back,
// where the tests above look only at the files.
class BundleAtlasDrawTest : public gltest::DrawTest
{
  protected:
    void TearDown() override
    {
        // The manager goes before the base fixture is taken down. Left to the destructor, it would
        // be released only after the base TearDown had run, too late for any GL calls its release
        // makes.
        manager.reset();
        gltest::DrawTest::TearDown();
    }

    // A quad of s x s pixels at (x, y) showing the entry through its scale and offset.
    void drawEntry(const TextureEntry& e, float x, float y, float s)
    {
        // The atlas's rows run downward: the entry's first row is the quad's top.
        drawTexturedPart(e.texture, x, y, s, 0, e.offsetU, e.offsetV + e.scaleV, e.offsetU + e.scaleU,
                         e.offsetV);
    }

    // Empty until a test creates it; resetting it while empty does nothing, so TearDown also works
    // for a test that stopped early.
    std::unique_ptr<xt::ResourceManager> manager;
};

TEST_F(BundleAtlasDrawTest, AnEntryDrawsItsOwnPixelsAtItsPlace)
{
    manager =
        std::make_unique<xt::ResourceManager>(&xt::IOSFileSystem::instance(), support::builtBundle().c_str());
    manager->loadAtlas("20/ButtonsAndUIAtlas", {});
    // Asked for with an extension, although the entries' own names carry none: the packer refuses
    // a sprite called "Button.png".
    const TextureEntry* red = manager->findTexture("red01.png");
    const TextureEntry* white = manager->findTexture("white01.png");
    ASSERT_NE(red->texture, nullptr);
    ASSERT_EQ(red->width, 8);
    // Draws 8 texels over 16 pixels, so the picture is enlarged and its borders would show any
    // neighbour that bled in. The coordinates run between the centres of the edge texels, 7 texels
    // apart: the first pixel's centre samples 0.5 / 16 * 7, about 0.22 texels past the first
    // centre, still inside the entry.
    drawEntry(*red, 8, 8, 16);
    drawEntry(*white, 32, 8, 16);
    // Every pixel of each quad, its border included, shows only its entry.
    const gltest::Rgba kRed{220, 30, 30, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
    // The red quad covers pixels 8 to 23 both ways, so 8 and 23 are its outermost pixels and 15
    // and 16 lie in the middle.
    for (int y : {8, 15, 23})
        for (int x : {8, 16, 23})
        {
            EXPECT_EQ(gl().readPixel(x, y), kRed) << x << ", " << y;
            // 24 pixels further right is the same place in the white quad, which covers 32 to 47.
            EXPECT_EQ(gl().readPixel(x + 24, y), kWhite) << x + 24 << ", " << y;
        }
    // In the gap between the quads, columns 24 to 31; the next point lies outside their rows. Both
    // keep the black background, so neither quad reaches past its own size.
    EXPECT_EQ(gl().readPixel(28, 16), kBlack);
    EXPECT_EQ(gl().readPixel(8, 30), kBlack);
}

} // namespace
