// Any bytes as the level service's answer to an upload. The reply, trimmed
// of white space at both ends, is a success exactly when it is a double
// quote, "success:", four characters of the code alphabet (either case) and
// a closing double quote; the code is those four in upper case. It is the
// "retry" answer exactly when it is "empty" in double quotes. Everything
// else fails, with no code. Both directions are checked, so a reader that
// lets a wrong reply through or turns a right one away is caught.

#include <cassert>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/online/LevelUpload.h"
#include "state/LevelCode.h"

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The code a success reply carries, upper case; nothing for any other reply.
std::optional<std::string> expectedCode(std::string_view reply)
{
    const std::string_view r = trim(reply);
    const std::string_view open = "\"success:";
    if (r.size() != open.size() + 4 + 1 || r.substr(0, open.size()) != open || r[r.size() - 1] != '"')
        return std::nullopt;
    std::string code;
    for (size_t i = open.size(); i < open.size() + 4; ++i)
    {
        const char lower = char(std::tolower(static_cast<unsigned char>(r[i])));
        if (levelCodeAlphabet.find(lower) == std::string_view::npos)
            return std::nullopt;
        code += char(std::toupper(static_cast<unsigned char>(lower)));
    }
    return code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const UploadReply r = parseUploadReply(reply);
    const std::optional<std::string> code = expectedCode(reply);
    const bool empty = trim(reply) == "\"empty\"";

    assert((r.kind == UploadReply::Success) == code.has_value());
    assert((r.kind == UploadReply::Empty) == empty);
    if (code)
        assert(r.code == *code);
    else
        assert(r.code.empty());
    return 0;
}
