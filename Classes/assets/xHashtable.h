#pragma once
// A small chained hash table of intrusive entries: each entry begins with the
// link to the next entry of its bucket and carries the 32-bit hash of its key;
// its bucket is hash & (bucket count - 1). The table owns its bucket array,
// not the entries. Programming errors (creating a table twice, freeing
// buckets that still hold entries) go to the fatal error reporter.

#include <cstdint>

struct xHashtableEntry
{
    xHashtableEntry* next = nullptr;
    uint32_t hash = 0;
};

class xHashtable
{
  public:
    xHashtable() = default;
    ~xHashtable() { delete[] m_buckets; }
    xHashtable(const xHashtable&) = delete;
    xHashtable& operator=(const xHashtable&) = delete;

    // Buckets for a capacity: the smallest power of two not below
    // 2 x capacity - 1 for 3 or more (200 gives 512), else 4.
    static uint32_t bucketCountFor(uint32_t capacity);

    void create(uint32_t capacity, const char* name);
    // The chain successor, else the head of the first non-empty bucket after
    // the entry's own; for null, the first entry of all. Null at the end.
    xHashtableEntry* nextEntry(const xHashtableEntry* entry) const;
    // Links the entry at the head of its bucket's chain.
    void link(xHashtableEntry* entry);
    // Takes the entry out of its chain; it must be in the table.
    void unlink(xHashtableEntry* entry);
    // Frees the bucket array, which must be empty by now.
    void freeBuckets();

    uint32_t bucketCount() const { return m_bucketCount; }
    const char* name() const { return m_name; }

  private:
    xHashtableEntry** m_buckets = nullptr;
    uint32_t m_bucketCount = 0;
    const char* m_name = "";
};

// Severity 50 and above is fatal.
constexpr int kHashtableFatal = 50;

// Formats the message into the process-wide last-error buffer (at most 2,047
// characters) and returns the characters stored; a severity of 50 or more
// then prints it on standard error and ends the process with status 1. File,
// line and category name the origin and are not part of the text.
int reportHashtableError(int severity, const char* file, int line, const char* category, const char* format,
                         ...) __attribute__((format(printf, 5, 6)));

// The last text reported (main thread only).
const char* lastHashtableError();
