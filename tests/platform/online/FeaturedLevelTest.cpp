// Reading the levels server's featured reply, well-formed or not.

#include <gtest/gtest.h>

#include "platform/online/FeaturedLevel.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"

namespace
{

// Checks how a featured reply becomes a code and a name, and what then lands in the game state,
// without any network. The parser tests pass strings straight to parseFeaturedReply, which returns
// an empty result for a reply it cannot read. The last test goes through applyFeaturedReply, which
// also decides whether the badge flag is raised.
TEST(FeaturedReply, TakesTheCodeUpToTheFirstCommaAndACleanName)
{
    // "featured: " takes ten characters, so the code starts at index 10: in the first row ABCD
    // fills 10 to 13 and the comma stands at 14. With AB the comma comes at 12, which is too
    // early. Later commas belong to the name.
    const struct
    {
        const char* reply;
        const char* code; // null: unreadable
        const char* name;
    } cases[] = {
        {"featured: ABCD, Canyon Run", "ABCD", "Canyon Run"},
        {"featured: ab3d, Up, down, and over", "ab3d", "Up, down, and over"},
        {"featured: ABCD, Canyon Run\n", "ABCD", "Canyon Run"},
        {"featured: ABCD, Two\r\nlines", "ABCD", "Twolines"},
        {"featured: ABCDE, Longer code", "ABCDE", "Longer code"},
        {"featured:, Canyon Run", nullptr, nullptr},    // comma before index 10
        {"featured: AB, Canyon Run", nullptr, nullptr}, // code too short
        {"featured: ABCD,", nullptr, nullptr},          // comma at the end
        {"featured: ABCD, \n", nullptr, nullptr},       // a name of line breaks only
        {"featured:", nullptr, nullptr},
        {"featured: ABCD Canyon Run", nullptr, nullptr},
        {"<html><body>404 Not Found, sorry</body></html>", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reply);
        const auto reply = parseFeaturedReply(c.reply);
        if (!c.code)
        {
            EXPECT_FALSE(reply);
            continue;
        }
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->code, c.code);
        EXPECT_EQ(reply->name, c.name);
    }
}

TEST(FeaturedReply, ALongNameIsCutWithoutSplittingACharacter)
{
    std::string name;
    for (int i = 0; i < 40; ++i)
        name += "\xc3\xa9"; // é, two bytes
    const auto reply = parseFeaturedReply("featured: ABCD, " + name);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->name, name.substr(0, 64));
    // The limit is 64 bytes: above, 32 two-byte characters fill it exactly. Here x and 31 of them
    // make 63, and the next would straddle the limit, so it is left out whole.
    EXPECT_EQ(parseFeaturedReply("featured: ABCD, x" + name)->name.size(), 63u);
}

TEST(FeaturedReply, ControlCharactersNeverReachTheName)
{
    using namespace std::string_literals;
    const struct
    {
        // A std::string built from an s literal keeps its length, so the text after an embedded
        // NUL still reaches the parser.
        std::string reply;
        const char* name; // null: unreadable
    } cases[] = {
        {"featured: ABCD, Canyon\0 Run"s, "Canyon Run"},
        {"featured: ABCD, \x1b[2J\x1b[31mRed\x07"s, "[2J[31mRed"},
        {"featured: ABCD, Tab\tDel\x7f End\x01\x1f"s, "TabDel End"},
        {"featured: ABCD, C1\xc2\x9b"
         "31m \xc2\x85next \xc2\xa0nbsp"s,
         "C131m next \xc2\xa0nbsp"},
        {"featured: ABCD, \0\x1b\x7f\r\n"s, nullptr}, // nothing printable is left
    };
    for (const auto& c : cases)
    {
        // Traces the expected name, as the reply itself holds raw control characters.
        SCOPED_TRACE(c.name ? c.name : "unreadable");
        const auto reply = parseFeaturedReply(c.reply);
        if (!c.name)
        {
            EXPECT_FALSE(reply);
            continue;
        }
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->code, "ABCD");
        EXPECT_EQ(reply->name, c.name);
    }

    // Controls take no room: the cut counts what is shown.
    std::string noisy;
    // Each round adds three bytes, of which only the letter is shown. Cutting to 64 bytes before
    // filtering would leave 21 letters; filtering first leaves 64 of the 70.
    for (int i = 0; i < 70; ++i)
        noisy += "\x1b"s + char('a' + i % 26) + '\0';
    const auto reply = parseFeaturedReply("featured: ABCD, " + noisy);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->name.size(), 64u);
    EXPECT_EQ(reply->name.substr(0, 28), "abcdefghijklmnopqrstuvwxyzab");
}

class FeaturedState : public support::GameStateTest
{
};

TEST_F(FeaturedState, TheBadgeShowsForACodeOtherThanTheLastOneOpened)
{
    GameData& g = game();
    g.lastFeaturedLevelCode = "abcd";
    applyFeaturedReply(g, "featured: ABCD, Canyon Run", false);
    EXPECT_EQ(g.featured_ids, "ABCD");
    EXPECT_EQ(g.featured_name, "Canyon Run");
    EXPECT_FALSE(g.new_featured_level_ready);
    // The length is given because a plain C string would end at the NUL: 16 bytes up to the name,
    // then 9 for Esc, the two controls and Name.
    applyFeaturedReply(g, std::string("featured: WXYZ, Esc\x1b\0Name", 25), false);
    EXPECT_TRUE(g.new_featured_level_ready);
    EXPECT_EQ(g.featured_name, "EscName") << "the shown name holds no control";

    // A reply that cannot be read, or none at all: failed, the badge as it was.
    for (bool transferFailed : {false, true})
    {
        // With transferFailed set, even a well-formed reply is ignored. The flag is still up from
        // WXYZ, so the check below shows that a failure does not lower it.
        applyFeaturedReply(g, transferFailed ? "featured: ABCD, Fine" : "featured: ABCD,", transferFailed);
        EXPECT_EQ(g.featured_ids, "");
        EXPECT_EQ(g.featured_name, "DOWNLOAD FAILED.");
        EXPECT_TRUE(g.new_featured_level_ready);
    }
}

} // namespace
