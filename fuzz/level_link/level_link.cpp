// Any bytes as the game's command line, its words split at NUL bytes: the
// level link it names, the link's host and the level id that host decodes to.
// The id must be an exact base-33 value (or the top of int32), whatever its
// length or case.

#include "platform/Launch.h"
#include "state/LevelCode.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int64_t kTop = 2147483647;

// The id a host of code characters stands for, worked out the long way; -1
// when the host is too long to sum in 64 bits once its leading "a"s are gone.
int64_t referenceId(const std::string& host)
{
    const size_t first = host.find_first_not_of('a');
    const std::string digits = first == std::string::npos ? std::string() : host.substr(first);
    if (digits.size() > 12)
        return -1;
    int64_t v = 0;
    for (char c : digits)
        v = v * 33 + int64_t(levelCodeAlphabet.find(c));
    return std::min(v, kTop);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words{"zandrel"};
    std::string word;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            words.push_back(std::exchange(word, {}));
        else
            word += char(data[i]);
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());

    const CommandLine line = parseCommandLine(int(argv.size()), argv.data());
    if (line.link.empty())
        return 0;
    const std::string host = linkHost(line.link);
    const int32_t id = decodeLevelCode(host);
    if (id < 0)
        std::abort();

    std::string upper = host;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (decodeLevelCode(upper) != id)
        std::abort();

    const bool allCode = std::all_of(
        host.begin(), host.end(), [](char c) { return levelCodeAlphabet.find(c) != std::string_view::npos; });
    if (!allCode)
    {
        if (id != kTop)
            std::abort();
        return 0;
    }
    const int64_t expected = referenceId(host);
    if (expected >= 0 ? id != expected : id != kTop)
        std::abort();
    return 0;
}
