#pragma once
// Level codes: the four characters players type, mail and click that name a
// user level on the online service. Read case-insensitively; the game never
// turns a level id back into a code.

#include <cstdint>
#include <string_view>

// Lower-case letters without "l", then 2 to 9: no symbol that reads like another.
inline constexpr std::string_view levelCodeAlphabet = "abcdefghijkmnopqrstuvwxyz23456789";

// The code as a base-33 number, last character least significant. A character
// outside the alphabet, or a code too long for int32, gives 2147483647.
int32_t decodeLevelCode(std::string_view code);
