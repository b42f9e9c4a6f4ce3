#pragma once
// Case folding of ASCII letters, for codes, hosts and keys; every other byte
// stays as it is, so UTF-8 text passes through unchanged.

#include <string>
#include <string_view>

namespace xt
{

inline std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

inline std::string asciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

} // namespace xt
