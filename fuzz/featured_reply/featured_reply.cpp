// Any bytes as the levels server's featured reply. A reply is read exactly
// when it begins "featured:", its first comma comes at index 14 or later and
// a name is left: the code is the text from index 10 up to that comma, and
// the name is the text from the second character past the comma with every
// control character (C0 and DEL, line breaks among them) dropped, white
// space at its ends possibly trimmed, then cut to at most 64 bytes without
// splitting a UTF-8 character. Anything else reads as nothing.

#include "platform/online/FeaturedLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace
{

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

constexpr size_t kLongestName = 64; // bytes

std::string cut(std::string s)
{
    if (s.size() <= kLongestName)
        return s;
    size_t end = kLongestName;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    s.resize(end);
    return s;
}

std::string trimSpaces(std::string s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reply = parseFeaturedReply(text);

    const size_t comma = text.find(',');
    const bool framed = text.substr(0, 9) == "featured:" && comma != std::string_view::npos && comma >= 14;
    std::string visible;
    if (framed && comma + 2 <= text.size())
        for (const char c : text.substr(comma + 2))
            if (!isControl(static_cast<unsigned char>(c)))
                visible += c;
    const std::string plain = cut(visible);
    const std::string trimmed = cut(trimSpaces(visible));

    if (!reply)
    {
        // Turned away only when nothing readable is there.
        check(!framed || plain.empty() || trimmed.empty());
        return 0;
    }
    check(framed);
    check(reply->code == text.substr(10, comma - 10));
    check(!reply->name.empty() && reply->name.size() <= kLongestName);
    for (const char c : reply->name)
        check(!isControl(static_cast<unsigned char>(c)));
    check(reply->name == plain || reply->name == trimmed);
    return 0;
}
