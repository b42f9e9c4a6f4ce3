/*
 * Pins the text helpers: where a String keeps its characters, how it searches and replaces, and
 * how the free functions format, join, split and compare. The cases sit on the limits, such as 15
 * against 16 characters, an empty prefix or a delimiter at the end. StringBuilder comes last,
 * since its result is turned back into a String.
 */
#include "xt/base/String.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

TEST(StringTest, ShortTextStaysInPlaceLongTextMovesToTheHeap)
{
    // Fifteen characters are the most that stay in place; the sixteenth moves the text to the
    // heap.
    xt::String fifteen("abcdefghijklmno");
    EXPECT_EQ(fifteen.size(), 15);
    EXPECT_FALSE(fifteen.onHeap());
    EXPECT_STREQ(fifteen.c_str(), "abcdefghijklmno");

    xt::String sixteen("abcdefghijklmnop");
    EXPECT_EQ(sixteen.size(), 16);
    EXPECT_TRUE(sixteen.onHeap());
    EXPECT_STREQ(sixteen.c_str(), "abcdefghijklmnop");

    // Copies and reassignments own their storage (the sanitizers see double frees).
    xt::String copy(sixteen);
    sixteen = "x";
    EXPECT_STREQ(copy.c_str(), "abcdefghijklmnop");
    // The source lies inside the storage being replaced, so it must be read before that storage is
    // given up. The 15 characters left fit in place again, and the heap is no longer used.
    copy = copy.c_str() + 1; // assigning from its own characters
    EXPECT_STREQ(copy.c_str(), "bcdefghijklmnop");
    EXPECT_FALSE(copy.onHeap());
    EXPECT_STREQ(xt::String(nullptr).c_str(), "");
}

TEST(StringTest, FindAndReplaceTheFirstOccurrence)
{
    xt::String s("wall.psd and floor.psd");
    EXPECT_EQ(s.find(".psd"), 4);
    EXPECT_EQ(s.find(".png"), -1);
    s.replace(".psd", ".png");
    EXPECT_STREQ(s.c_str(), "wall.png and floor.psd");
    s.replace("missing", "x");
    EXPECT_STREQ(s.c_str(), "wall.png and floor.psd");
    // An empty replacement removes the match.
    s.replace("wall", "");
    EXPECT_STREQ(s.c_str(), ".png and floor.psd");
}

TEST(StringTest, FormatCutsAt1023Characters)
{
    std::string big(2000, 'z');
    xt::String cut = xt::format("%s", big.c_str());
    EXPECT_EQ(cut.size(), 1023);
    EXPECT_EQ(xt::format("%d-%s", 7, "ok"), "7-ok");
    EXPECT_EQ(xt::concat("effects/", "sky.xtfx"), "effects/sky.xtfx");
}

TEST(StringTest, SplitKeepsEmptyRunsButNoTrailingOne)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> parts;
    };
    // Each delimiter ends a part, even an empty one: the two spaces in "a  b " give "a" and "".
    // The last space ends "b", and nothing after it counts as a part.
    const Case cases[] = {
        {"a  b ", {"a", "", "b"}}, {" a", {"", "a"}}, {"", {}}, {"one", {"one"}}, {"x,y;z", {"x", "y", "z"}},
    };
    for (const Case& c : cases)
    {
        xt::Array<xt::String> parts = xt::split(c.text, " ,;");
        ASSERT_EQ(parts.count, int32_t(c.parts.size())) << '"' << c.text << '"';
        for (int32_t i = 0; i < parts.count; ++i)
            EXPECT_STREQ(parts[i].c_str(), c.parts[size_t(i)].c_str()) << '"' << c.text << "\" part " << i;
    }
}

TEST(StringTest, PrefixSuffixAndCharacterSets)
{
    EXPECT_TRUE(xt::startsWith("texture.png", "tex"));
    EXPECT_TRUE(xt::startsWith("texture.png", ""));
    EXPECT_FALSE(xt::startsWith("te", "tex"));
    EXPECT_TRUE(xt::endsWith("texture.png", ".png"));
    EXPECT_FALSE(xt::endsWith("png", ".png"));
    EXPECT_TRUE(xt::endsWith("png", ""));
    EXPECT_TRUE(xt::charInSet(" \t", '\t'));
    EXPECT_FALSE(xt::charInSet(" \t", 'a'));
    // The terminator is not a member of the set, unlike with strchr, which would find it.
    EXPECT_FALSE(xt::charInSet(" \t", '\0'));
}

TEST(StringTest, BuilderAppendsWithoutTerminators)
{
    // Starts too small on purpose, so the appends have to grow it: 3 + 0 + 18 characters make 21,
    // with no terminator counted.
    xt::StringBuilder b(2);
    b.append("abc");
    b.append("");
    b.append("defghijklmnopqrstu");
    EXPECT_EQ(b.count, 21);
    EXPECT_GE(b.capacity, 21);
    xt::String s = b.toString();
    EXPECT_EQ(s.size(), 21);
    EXPECT_STREQ(s.c_str(), "abcdefghijklmnopqrstu");
}

} // namespace
