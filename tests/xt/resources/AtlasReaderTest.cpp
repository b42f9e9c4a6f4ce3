/*
 * Feeds short atlas texts from memory to xt::readAtlas and checks the texture entries it leaves in
 * a map. The fixture's read() gives every entry the same fake page and adds to one map that lasts
 * for the whole test, so a second read shows what becomes of names already there. The cases cover
 * texture coordinates, the end of the list, lines that don't scan, and headers refused with an
 * exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "xt/base/Exception.h"
#include "xt/resources/AtlasReader.h"
#include "xt/resources/MemoryStream.h"

namespace
{

// Only its address matters: the tests compare it with the page an entry points to.
struct FakePage : xt::Texture
{
};

class AtlasReaderTest : public ::testing::Test
{
  protected:
    void read(const std::string& text)
    {
        xt::MemoryInStream in(text.data(), int64_t(text.size()), "test.atlas");
        xt::readAtlas(in, &page, entries);
    }

    // find() gives the slot that holds the entry pointer, or null for an unknown name; this
    // unwraps it, so a missing entry is a plain null.
    const TextureEntry* entry(const char* name)
    {
        TextureEntry** found = entries.find(name);
        return found ? *found : nullptr;
    }

    FakePage page;
    restest::OwnedEntries owned;
    // Refers into owned, which therefore has to be declared first.
    xt::TextureEntryMap& entries = owned.map;
};

const char* const kHeader = "atlas name=Test w=1024 h=1024 texeloffset=0.5\n";

TEST_F(AtlasReaderTest, EntriesMapTheUnitSquareInsideTheirRectangle)
{
    // The names try the "_2x" rule: it halves the size only as a suffix, so Icon_2xa keeps 100 x
    // 50, and odd sizes round down, 101 x 51 to 50 x 25. The Odd_2x line also lacks the indent and
    // ends in "\r\n".
    read(std::string(kHeader) + "  name=Button x=10 y=20 w=100 h=50\n"
                                "  name=Button_2x x=10 y=20 w=100 h=50\n"
                                "name=Odd_2x x=0 y=0 w=101 h=51\r\n"
                                "  name=Icon_2xa x=10 y=20 w=100 h=50\n");
    ASSERT_EQ(entries.count, 4);
    struct Expected
    {
        const char* name;
        int32_t width, height;
    };
    for (const Expected& e : {Expected{"Button", 100, 50}, Expected{"Button_2x", 50, 25},
                              Expected{"Odd_2x", 50, 25}, Expected{"Icon_2xa", 100, 50}})
    {
        SCOPED_TRACE(e.name);
        const TextureEntry* t = entry(e.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->texture, &page);
        EXPECT_EQ(t->width, e.width);
        EXPECT_EQ(t->height, e.height);
    }
    // Halving changes the size in points only, never the texture coordinates.
    for (const char* name : {"Button", "Button_2x", "Icon_2xa"})
    {
        const TextureEntry* t = entry(name);
        // texeloffset=0.5 pulls each edge in by half a texel: 100 - 2 * 0.5 = 99 texels wide,
        // starting at 10 + 0.5 = 10.5.
        EXPECT_FLOAT_EQ(t->scaleU, 99.0f / 1024.0f);
        EXPECT_FLOAT_EQ(t->scaleV, 49.0f / 1024.0f);
        EXPECT_FLOAT_EQ(t->offsetU, 10.5f / 1024.0f);
        EXPECT_FLOAT_EQ(t->offsetV, 20.5f / 1024.0f);
    }
}

TEST_F(AtlasReaderTest, TheFirstEmptyLineEndsTheListAndBadLinesRepeatThePrevious)
{
    read(std::string(kHeader) + "  name=First x=1 y=2 w=3 h=4\n"
                                "  this line does not scan\n"
                                "  name=Second x=7\n"
                                "\n"
                                "  name=Ignored x=1 y=1 w=1 h=1\n");
    // The line that doesn't scan yields First once more, under the same name, so it adds no third
    // entry.
    EXPECT_EQ(entries.count, 2);
    EXPECT_EQ(entry("Ignored"), nullptr);
    // Only the name and x of Second scanned; the rest is First's.
    const TextureEntry* second = entry("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 3);
    EXPECT_EQ(second->height, 4);
    EXPECT_FLOAT_EQ(second->offsetU, 7.5f / 1024.0f);
    EXPECT_FLOAT_EQ(second->offsetV, 2.5f / 1024.0f);
}

TEST_F(AtlasReaderTest, AKnownNameIsUpdatedInPlace)
{
    read(std::string(kHeader) + "  name=Shared x=0 y=0 w=8 h=8\n");
    const TextureEntry* before = entry("Shared");
    FakePage other;
    const std::string text = "atlas name=Other w=64 h=32 texeloffset=0\n  name=Shared x=16 y=8 w=16 h=16\n";
    xt::MemoryInStream in(text.data(), int64_t(text.size()));
    xt::readAtlas(in, &other, entries);
    EXPECT_EQ(entries.count, 1);
    // The same object is rewritten, so a pointer taken before the second read sees the new page
    // and coordinates.
    EXPECT_EQ(entry("Shared"), before);
    EXPECT_EQ(before->texture, &other);
    // With texeloffset=0 nothing is inset: 16 / 64 across and 8 / 32 down both give 0.25.
    EXPECT_FLOAT_EQ(before->scaleU, 0.25f);
    EXPECT_FLOAT_EQ(before->offsetV, 0.25f);
}

TEST_F(AtlasReaderTest, AHeaderWithoutAPageSizeIsRefused)
{
    // With the empty header, the entry line itself comes first and is taken as the header. The
    // others lack the texel offset or the name, or give a size of zero or less.
    for (const char* header :
         {"", "\n", "atlas name=Test w=1024 h=1024\n", "atlas w=1024 h=1024 texeloffset=0.5\n",
          "atlas name=Test w=0 h=1024 texeloffset=0.5\n", "atlas name=Test w=1024 h=-4 texeloffset=0.5\n"})
    {
        SCOPED_TRACE(header);
        EXPECT_THROW(read(std::string(header) + "  name=Button x=10 y=20 w=100 h=50\n"), xt::IOException);
        // The map is shared by all the rounds, so an entry added before a refusal would show here.
        EXPECT_EQ(entries.count, 0);
    }
}

} // namespace
