#include "state/LevelCode.h"

#include <cctype>
#include <cmath>
#include <limits>

int32_t decodeLevelCode(std::string_view code)
{
    // Worked in doubles and clamped back to int32 after every digit, so an
    // unknown character (a huge digit) or a long code pins the value at the top.
    constexpr double kUnknownSymbol = 9223372036854775807.0;
    constexpr double kTop = 2147483647.0;
    const size_t n = code.size();
    int32_t v = 0;
    for (size_t k = 0; k < n; ++k)
    {
        const char c = char(std::tolower(static_cast<unsigned char>(code[n - 1 - k])));
        const size_t at = levelCodeAlphabet.find(c);
        const double digit = at == std::string_view::npos ? kUnknownSymbol : double(at);
        const double sum = double(v) + digit * std::pow(33.0, double(k));
        v = sum >= kTop ? std::numeric_limits<int32_t>::max() : int32_t(std::trunc(sum));
    }
    return v;
}
