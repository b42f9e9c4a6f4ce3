// Any bytes as the level service's answer to an upload. A success always
// carries four characters of the code alphabet in upper case, and only a
// reply that is exactly such a code in quotes (around white space) is one.

#include <cassert>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/online/LevelUpload.h"
#include "state/LevelCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const UploadReply r = parseUploadReply(reply);
    if (r.kind == UploadReply::Success)
    {
        assert(r.code.size() == 4);
        for (const char c : r.code)
        {
            assert(!std::islower(static_cast<unsigned char>(c)));
            const char lower = char(std::tolower(static_cast<unsigned char>(c)));
            assert(levelCodeAlphabet.find(lower) != std::string_view::npos);
        }
        assert(reply.find("\"success:") != std::string_view::npos);
    }
    else
        assert(r.code.empty());
    return 0;
}
