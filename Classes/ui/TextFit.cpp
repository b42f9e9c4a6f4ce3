#include "ui/TextFit.h"

float sizeToFitWidth(float size, float width, float maxWidth)
{
    return width > maxWidth && width > 0.0f ? size * maxWidth / width : size;
}

float anchorForGlyphCentre(float centreY, float size)
{
    return centreY + 0.5f * (kGlyphTop + kGlyphBaseline) * size;
}

float badgeCountSize(float size, float widthAtSize, float bubbleWidth)
{
    // The bubble's ring takes its outer fifth on either side.
    return sizeToFitWidth(size, widthAtSize, 0.6f * bubbleWidth);
}

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isBreakAfter(char c)
{
    return c == '/' || c == '-' || c == '_' || c == '.';
}

// The length of the longest head of word that fits, at least one whole
// character: after a break character where one fits, else at a character's
// end (never inside a UTF-8 sequence).
size_t fittingHead(std::string_view word, float maxWidth,
                   const std::function<float(const std::string&)>& width)
{
    size_t lastFit = 0;
    size_t lastBreak = 0;
    for (size_t end = 1; end <= word.size(); ++end)
    {
        if (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80)
            continue; // inside a character
        if (width(std::string(word.substr(0, end))) > maxWidth)
            break;
        lastFit = end;
        if (isBreakAfter(word[end - 1]))
            lastBreak = end;
    }
    if (lastFit == 0) // not even one character fits: it stands alone
    {
        size_t end = 1;
        while (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80)
            ++end;
        return end;
    }
    return lastBreak > 0 && lastFit < word.size() ? lastBreak : lastFit;
}

} // namespace

std::vector<std::string> wrapText(std::string_view text, float maxWidth,
                                  const std::function<float(const std::string&)>& width)
{
    std::vector<std::string> lines;
    std::string current;
    size_t p = 0;
    while (p < text.size())
    {
        while (p < text.size() && isBlank(text[p]))
            ++p;
        const size_t start = p;
        while (p < text.size() && !isBlank(text[p]))
            ++p;
        if (p == start)
            break;
        std::string_view word = text.substr(start, p - start);
        std::string candidate = current.empty() ? std::string(word) : current + ' ' + std::string(word);
        if (width(candidate) <= maxWidth)
        {
            current = std::move(candidate);
            continue;
        }
        if (!current.empty())
            lines.push_back(std::move(current));
        current.clear();
        while (width(std::string(word)) > maxWidth)
        {
            const size_t head = fittingHead(word, maxWidth, width);
            lines.emplace_back(word.substr(0, head));
            word.remove_prefix(head);
        }
        current = std::string(word);
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}
