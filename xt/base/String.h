#pragma once
// The engine's string: short text (under 16 characters) lives in place, longer
// text in a heap block of exactly length + 1 bytes. Strings are never shared.

#include <cstdint>

#include "xt/base/Array.h"

namespace xt
{

class String
{
  public:
    String() { storage.inPlace[0] = '\0'; }
    String(const char* text)
    {
        storage.inPlace[0] = '\0';
        assign(text);
    }
    String(const char* text, int32_t n)
    {
        storage.inPlace[0] = '\0';
        assign(text, n);
    }
    String(const String& other)
    {
        storage.inPlace[0] = '\0';
        assign(other.c_str(), other.length);
    }
    String(String&& other) noexcept;
    ~String() { release(); }

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    // A null text gives the empty string.
    void assign(const char* text);
    // Copies exactly n characters (they need not be terminated) and terminates them.
    void assign(const char* text, int32_t n);

    const char* c_str() const { return onHeap() ? storage.heap : storage.inPlace; }
    int32_t size() const { return length; }
    bool empty() const { return length == 0; }
    bool onHeap() const { return length >= kInPlaceCapacity; }

    // Index of the first occurrence of needle, or -1.
    int32_t find(const char* needle) const;
    // Replaces the first occurrence of from by to; nothing when from does not occur.
    void replace(const char* from, const char* to);

    bool operator==(const String& other) const;
    bool operator==(const char* text) const;

    static constexpr int32_t kInPlaceCapacity = 16;

  private:
    void release();

    int32_t length = 0;
    union
    {
        char inPlace[kInPlaceCapacity];
        char* heap;
    } storage;
};

// printf formatting into a 1024-byte buffer; longer results are cut at 1023 characters.
String format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
String concat(const char* a, const char* b);
// Cuts text at every separator; adjacent separators give empty elements, a
// trailing separator gives no trailing element, empty text gives no elements.
Array<String> split(const char* text, const char* separators);

bool startsWith(const char* text, const char* prefix);
bool endsWith(const char* text, const char* suffix);
// Whether byte c occurs in set (the terminator never matches).
bool charInSet(const char* set, char c);

// A growable character array with text operations.
class StringBuilder : public Array<char>
{
  public:
    explicit StringBuilder(int32_t initialCapacity) { reserve(initialCapacity); }
    void append(const char* text);
    String toString() const { return String(data, count); }
};

} // namespace xt
