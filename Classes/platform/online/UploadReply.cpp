// The level service's answer to an upload, read strictly.
#include "platform/online/LevelUpload.h"

#include <cctype>

#include "state/LevelCode.h"

namespace
{

std::string_view trimmed(std::string_view s)
{
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Accepts two forms once outer white space is gone, quotes included. Anything else gives a
// default-made reply.
UploadReply parseUploadReply(std::string_view reply)
{
    const std::string_view r = trimmed(reply);
    if (r == "\"empty\"")
        return {UploadReply::Empty, {}};
    constexpr std::string_view head = "\"success:";
    // The head has 9 characters, so only a reply of exactly 14 passes: head, four code characters
    // and the closing quote.
    if (r.size() != head.size() + 5 || !r.starts_with(head) || r.back() != '"')
        return {};
    std::string code(r.substr(head.size(), 4));
    for (char& c : code)
    {
        // The alphabet is searched in lower case but the code is returned in upper case. One
        // character outside it rejects the whole reply.
        c = char(std::tolower(static_cast<unsigned char>(c)));
        if (levelCodeAlphabet.find(c) == std::string_view::npos)
            return {};
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return {UploadReply::Success, code};
}
