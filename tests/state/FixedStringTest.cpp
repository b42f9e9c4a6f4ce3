/*
 * Pins down how the fixed-capacity string and the C string helpers treat text that is null, empty
 * or too long. Assigning too much empties the string, while appending cuts the text but counts the
 * uncut length, so length can exceed what is stored. The helpers work on caller buffers and differ
 * in whether the size includes the terminator.
 */
#include "state/FixedString.h"

#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace
{

enum class Op
{
    Assign,
    Append
};

struct FixedStringCase
{
    const char* name;
    const char* start; // assigned first; null leaves the default empty string
    Op op;
    const char* arg;
    const char* text;
    uint32_t length;
};

// Capacity 10 throughout, so "abcdefghij" is exactly full.
const FixedStringCase kCases[] = {
    {"assign fits whole", nullptr, Op::Assign, "abc", "abc", 3},
    {"assign exactly full", nullptr, Op::Assign, "abcdefghij", "abcdefghij", 10},
    {"assign one too long empties", "keep", Op::Assign, "abcdefghijk", "", 0},
    {"assign null empties", "keep", Op::Assign, nullptr, "", 0},
    {"assign empty empties", "keep", Op::Assign, "", "", 0},
    {"append fits", "abc", Op::Append, "de", "abcde", 5},
    {"append fills exactly", "abcdefgh", Op::Append, "ij", "abcdefghij", 10},
    {"append cut keeps uncut length", "abcdefgh", Op::Append, "xyz", "abcdefghxy", 11},
    {"append to full text", "abcdefghij", Op::Append, "k", "abcdefghij", 11},
    {"append over-long source ignored", "ab", Op::Append, "abcdefghijk", "ab", 2},
    {"append null keeps text", "ab", Op::Append, nullptr, "ab", 2},
    {"append empty keeps text", "ab", Op::Append, "", "ab", 2},
    {"append to empty", nullptr, Op::Append, "xyz", "xyz", 3},
    {"append nothing to empty", nullptr, Op::Append, "", "", 0},
};

TEST(FixedStringTest, AssignAndAppendRules)
{
    for (const FixedStringCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        FixedString<10> s;
        if (c.start)
            s.assign(c.start);
        if (c.op == Op::Assign)
            s.assign(c.arg);
        else
            s.append(c.arg);
        // Text and length are checked apart because a cut append makes them differ: 8 characters
        // plus "xyz" store 10 but give length 11.
        EXPECT_STREQ(s.c_str(), c.text);
        EXPECT_EQ(s.length, c.length);
        // The buffer has one place beyond the capacity, and it must stay the terminator even when
        // the text is full.
        EXPECT_EQ(s.text[10], '\0');
    }
}

TEST(FixedStringTest, AppendIntAndConstruction)
{
    FixedString<256> s;
    // INT_MIN has no positive counterpart in int, so a plain negation would overflow. Its text has
    // 11 characters with the sign.
    s.appendInt(INT_MIN);
    EXPECT_STREQ(s.c_str(), "-2147483648");
    EXPECT_EQ(s.length, 11u);

    FixedString<512> path("/data/");
    path.append("level_save_");
    path.appendInt(42);
    path.append(".dat");
    EXPECT_STREQ(path.c_str(), "/data/level_save_42.dat");

    // The paths of the engine block rely on this size.
    EXPECT_EQ(sizeof(FixedString<512>), 520u);

    // Construction follows the rule of assign: six characters do not fit in five, so the result is
    // empty and not cut.
    FixedString<5> tooLong("abcdef");
    EXPECT_STREQ(tooLong.c_str(), "");
    EXPECT_EQ(tooLong.length, 0u);
}

TEST(CStringsTest, HelpersOnCallerBuffers)
{
    // Two nulls count as equal, but null and an empty string do not.
    EXPECT_TRUE(safeStrEqual(nullptr, nullptr));
    EXPECT_FALSE(safeStrEqual(nullptr, ""));
    EXPECT_FALSE(safeStrEqual("a", nullptr));
    EXPECT_TRUE(safeStrEqual("abc", "abc"));
    EXPECT_FALSE(safeStrEqual("abc", "abd"));
    EXPECT_EQ(safeStrlen(nullptr), 0u);

    char buf[6] = "xxxxx";
    EXPECT_EQ(boundedCopy("abc", 3, nullptr, 5), 0u);
    EXPECT_EQ(boundedCopy(nullptr, 3, buf, 5), 0u);
    EXPECT_EQ(boundedCopy("abcdef", 6, buf, 5), 0u);
    EXPECT_STREQ(buf, "xxxxx"); // nothing copied by the refusals
    // The size here leaves out the terminator: five characters pass with size 5 and need all six
    // bytes of buf.
    EXPECT_EQ(boundedCopy("abcde", 5, buf, 5), 5u);
    EXPECT_STREQ(buf, "abcde");

    // A destination with no terminator inside the size is left alone.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    // The result is the length the joined text would need, with the unterminated destination
    // counted as its full size: 4 + 2 = 6.
    EXPECT_EQ(boundedStrcat(unterminated, "xy", 4), 6u);
    EXPECT_EQ(std::memcmp(unterminated, "abcd", 4), 0);

    char small[4] = "ab";
    EXPECT_EQ(boundedStrcat(small, nullptr, sizeof small), 2u); // nothing to append
    EXPECT_STREQ(small, "ab");
    // Here the size includes the terminator. Of four bytes two are used and one is kept for the
    // end, so only "x" fits, while the result is the uncut 2 + 3 = 5.
    EXPECT_EQ(boundedStrcat(small, "xyz", sizeof small), 5u);
    EXPECT_STREQ(small, "abx");

    EXPECT_EQ(boundedAppend("x", 1, nullptr, 5), 0u);
    EXPECT_EQ(boundedAppend("x", 1, small, 0), 0u);

    char digits[17] = "untouched";
    // A buffer of 16 is refused whatever the number, even for a single digit, and is left
    // untouched; 17 bytes are accepted below.
    EXPECT_FALSE(intToDecimal(7, digits, 16));
    EXPECT_STREQ(digits, "untouched");
    EXPECT_TRUE(intToDecimal(-305, digits, sizeof digits));
    EXPECT_STREQ(digits, "-305");
}

} // namespace
