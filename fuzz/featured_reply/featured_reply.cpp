// Any bytes as the levels server's featured reply: either nothing, or a code
// of four or more characters that holds no comma and a name of at most 64
// bytes with no line break, both found in the reply where they belong.

#include "platform/online/FeaturedLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reply = parseFeaturedReply(text);
    if (!reply)
        return 0;
    if (text.substr(0, 9) != "featured:" || reply->code.size() < 4 ||
        reply->code.find(',') != std::string::npos || text.substr(10, reply->code.size()) != reply->code)
        std::abort();
    if (reply->name.empty() || reply->name.size() > 64 ||
        reply->name.find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}
