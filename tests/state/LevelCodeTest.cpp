/*
 * Checks decodeLevelCode(), which reads a level code as a base-33 number and stops at the largest
 * int32_t for overflow or a bad character.
 */
#include "state/LevelCode.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(LevelCodeTest, DecodesBase33CaseInsensitivelyAndPinsBadCodesAtTheTop)
{
    struct Case
    {
        std::string code;
        int32_t id;
    };
    // The digits are a to k as 0 to 10, m to z as 11 to 24 and 2 to 9 as 25 to 32. So "abcd" is 1
    // * 1089 + 2 * 33 + 3 = 1158.
    const Case cases[] = {
        {"ABCD", 1158},
        {"abcd", 1158},
        {"aaaa", 0},
        {"ba", 33},
        {"b2k9", 63524},
        {"zzzz", 889440},
        {"9999", 1185920},
        {"aaaab", 1},
        {"abcl", 2147483647},
        {"9999999", 2147483647},
        {"", 0},
        {"ab1d", 2147483647},
        {"l", 2147483647},
        {"\xc3\xa9zzz", 2147483647},
        {"AbCd", 1158},
        {"B2K9", 63524},
        // Long links: leading "a"s add nothing, however many; the sum stops at the top.
        {std::string(300, 'a'), 0},
        {std::string(300, 'a') + "b", 1},
        {std::string(300, 'A') + "9999", 1185920},
        {std::string(300, '9'), 2147483647},
        {"b" + std::string(300, 'a'), 2147483647},
        {"aa9999999", 2147483647},
        {std::string(300, 'a') + "l", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeLevelCode(c.code), c.id)
            << c.code.substr(0, 12) << " (" << c.code.size() << " characters)";
}

} // namespace
