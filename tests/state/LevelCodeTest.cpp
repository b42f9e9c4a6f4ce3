#include "state/LevelCode.h"

#include <gtest/gtest.h>

namespace
{

TEST(LevelCodeTest, DecodesBase33CaseInsensitivelyAndPinsBadCodesAtTheTop)
{
    struct Case
    {
        const char* code;
        int32_t id;
    };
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeLevelCode(c.code), c.id) << c.code;
}

} // namespace
