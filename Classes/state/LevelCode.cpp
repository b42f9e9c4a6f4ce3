#include "state/LevelCode.h"

#include <algorithm>
#include <cctype>
#include <limits>

int32_t decodeLevelCode(std::string_view code)
{
    // Exact integers throughout: a digit adds digit × 33^k, an "a" adds
    // nothing however far up it stands, and once the sum reaches the top of
    // int32 it stays there. A character outside the alphabet pins the code at
    // the top too.
    constexpr int64_t kTop = std::numeric_limits<int32_t>::max();
    const size_t n = code.size();
    int64_t v = 0;
    int64_t place = 1; // 33^k while it is below the top; kTop + 1 once beyond
    for (size_t k = 0; k < n; ++k)
    {
        const char c = char(std::tolower(static_cast<unsigned char>(code[n - 1 - k])));
        const size_t at = levelCodeAlphabet.find(c);
        if (at == std::string_view::npos)
            return int32_t(kTop);
        if (at != 0)
            v = place > kTop ? kTop : std::min(kTop, v + int64_t(at) * place);
        if (place <= kTop)
            place *= 33;
    }
    return int32_t(v);
}
