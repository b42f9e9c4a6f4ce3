/*
 * Implements the string and the text helpers built on it. The length alone decides where the
 * characters live, so each change has to keep length and storage in step. The assignments from
 * text and the copies go through assign(text, n), while moves take over the storage and leave the
 * source empty. Helpers that join text collect it in a StringBuilder, which holds no terminator
 * until toString makes a String.
 */
#include "xt/base/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace xt
{

String::String(String&& other) noexcept : length(other.length), storage(other.storage)
{
    // With length 0 the source no longer counts as being on the heap, so only this string frees
    // the block.
    other.length = 0;
    other.storage.inPlace[0] = '\0';
}

String& String::operator=(const String& other)
{
    if (this != &other)
        assign(other.c_str(), other.length);
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other)
    {
        release();
        length = other.length;
        storage = other.storage;
        other.length = 0;
        other.storage.inPlace[0] = '\0';
    }
    return *this;
}

void String::assign(const char* text)
{
    assign(text, text ? int32_t(std::strlen(text)) : 0);
}

void String::assign(const char* text, int32_t n)
{
    if (!text || n < 0)
        n = 0;
    // Build the new storage before freeing the old, so text may point into this string.
    char* block = nullptr;
    // 15 characters and the terminator just fill the 16 bytes in place; 16 characters need a heap
    // block of 17.
    if (n >= kInPlaceCapacity)
    {
        block = static_cast<char*>(std::malloc(size_t(n) + 1));
        std::memcpy(block, text, size_t(n));
        block[n] = '\0';
    }
    char local[kInPlaceCapacity];
    if (!block)
    {
        if (n > 0)
            std::memcpy(local, text, size_t(n));
        local[n] = '\0';
    }
    release();
    length = n;
    if (block)
        storage.heap = block;
    else
        std::memcpy(storage.inPlace, local, size_t(n) + 1);
}

void String::release()
{
    if (onHeap())
        std::free(storage.heap);
    // The heap pointer shares its bytes with the in-place text, so the terminator may be written
    // only after the free.
    length = 0;
    storage.inPlace[0] = '\0';
}

int32_t String::find(const char* needle) const
{
    const char* hit = std::strstr(c_str(), needle ? needle : "");
    return hit ? int32_t(hit - c_str()) : -1;
}

void String::replace(const char* from, const char* to)
{
    // find treats a null needle as empty and returns 0, which is why from is tested as well.
    int32_t at = find(from);
    if (!from || at < 0)
        return;
    if (!to)
        to = "";
    const size_t fromLength = std::strlen(from);
    const size_t toLength = std::strlen(to);
    // Exact room for the result: "a{token}b" with "xyz" for "{token}" needs 9 - 7 + 3 = 5. The
    // result is complete before it replaces this string, so from and to may point into it.
    StringBuilder joined(int32_t(size_t(length) - fromLength + toLength));
    const String prefix(c_str(), at);
    joined.append(prefix.c_str());
    joined.append(to);
    joined.append(c_str() + at + fromLength);
    *this = joined.toString();
}

bool String::operator==(const String& other) const
{
    return length == other.length && std::strcmp(c_str(), other.c_str()) == 0;
}

bool String::operator==(const char* text) const
{
    return std::strcmp(c_str(), text ? text : "") == 0;
}

String format(const char* fmt, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return String(buffer);
}

String concat(const char* a, const char* b)
{
    StringBuilder joined(16);
    joined.append(a);
    joined.append(b);
    return joined.toString();
}

Array<String> split(const char* text, const char* separators)
{
    Array<String> parts;
    if (!text)
        return parts;
    // With "," as separator, "a,,b," gives "a", "" and "b"; after the last comma runStart is at
    // the terminator, so nothing more is added.
    const char* runStart = text;
    for (const char* p = text; *p; ++p)
    {
        if (charInSet(separators, *p))
        {
            parts.push(String(runStart, int32_t(p - runStart)));
            runStart = p + 1;
        }
    }
    if (*runStart)
        parts.push(String(runStart));
    return parts;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool endsWith(const char* text, const char* suffix)
{
    const size_t textLength = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    // The length test comes first, so that the pointer never falls before the start of text.
    return textLength >= suffixLength && std::strcmp(text + textLength - suffixLength, suffix) == 0;
}

bool charInSet(const char* set, char c)
{
    // strchr would find the set's own terminator for a zero byte.
    if (c == '\0' || !set)
        return false;
    return std::strchr(set, c) != nullptr;
}

void StringBuilder::append(const char* text)
{
    if (!text)
        return;
    const int32_t n = int32_t(std::strlen(text));
    reserve(count + n);
    if (n > 0)
        std::memcpy(data + count, text, size_t(n));
    count += n;
}

} // namespace xt
