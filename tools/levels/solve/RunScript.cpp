/*
 * Turns a run into text and back, run-length coding its per-frame control bytes. Writing merges
 * equal neighbouring frames into one token, and reading expands each token again, so parsing
 * formatted text within the limits gives the same frames. Both directions share one letter table.
 * Parsing stops at the first bad word, sets the error and returns nothing, never a partial run.
 */
#include "tools/levels/solve/RunScript.h"

#include <cctype>
#include <sstream>

namespace levelride
{

namespace
{

// A letter's index is its bit number in Control, so the order here must follow that enum.
constexpr char kLetters[] = {'A', 'X', 'L', 'R'};
constexpr size_t kMaxFrames = 30 * 60 * 60; // an hour of riding
constexpr size_t kTokensPerLine = 16;

std::string controlsText(uint8_t c)
{
    std::string s;
    for (size_t bit = 0; bit < 4; ++bit)
        if (c & (1u << bit))
            s += kLetters[bit];
    return s.empty() ? "-" : s;
}

// -1 when the letters are not a set of controls.
int32_t controlsOf(const std::string& letters)
{
    if (letters == "-")
        return 0;
    int32_t c = 0;
    for (char ch : letters)
    {
        int32_t bit = -1;
        for (int32_t b = 0; b < 4; ++b)
            if (ch == kLetters[b])
                bit = b;
        // An unknown or repeated letter fails, but order is free: "AL" and "LA" both give 1 | 4 =
        // 5.
        if (bit < 0 || (c & (1 << bit)))
            return -1;
        c |= 1 << bit;
    }
    return letters.empty() ? -1 : c;
}

} // namespace

std::string formatRunScript(const RunScript& run)
{
    std::ostringstream out;
    out << "level " << run.level << "\n";
    out << "time " << run.timeMs << " goals " << run.goals << "\n";
    size_t onLine = 0;
    for (size_t i = 0; i < run.frames.size();)
    {
        size_t j = i;
        // j stops at the first differing frame, so frames 1 1 1 5 become "3A 1AL".
        while (j < run.frames.size() && run.frames[j] == run.frames[i])
            ++j;
        out << (onLine ? " " : "") << (j - i) << controlsText(run.frames[i]);
        if (++onLine == kTokensPerLine)
        {
            out << "\n";
            onLine = 0;
        }
        i = j;
    }
    if (onLine)
        out << "\n";
    return out.str();
}

std::optional<RunScript> parseRunScript(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    RunScript run;
    std::string word;
    if (!(in >> word) || word != "level" || !(in >> run.level))
    {
        error = "no level line";
        return std::nullopt;
    }
    long long time = -1, goals = -1;
    if (!(in >> word) || word != "time" || !(in >> time) || !(in >> word) || word != "goals" ||
        !(in >> goals) || time < 0 || time > 3600000 || goals < 0 || goals > 7)
    {
        error = "no valid time and goals line";
        return std::nullopt;
    }
    run.timeMs = int32_t(time);
    run.goals = uint32_t(goals);
    while (in >> word)
    {
        size_t digits = 0;
        while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits])))
            ++digits;
        const int32_t controls = controlsOf(word.substr(digits));
        // The six-digit cap also keeps std::stoul below from throwing on an empty or huge number.
        if (digits == 0 || digits > 6 || controls < 0)
        {
            error = "bad token \"" + word + "\"";
            return std::nullopt;
        }
        const size_t count = std::stoul(word.substr(0, digits));
        // Checked before the insert, so a large count cannot grow frames past the limit.
        if (count == 0 || run.frames.size() + count > kMaxFrames)
        {
            error = "bad frame count in \"" + word + "\"";
            return std::nullopt;
        }
        run.frames.insert(run.frames.end(), count, uint8_t(controls));
    }
    return run;
}

} // namespace levelride
