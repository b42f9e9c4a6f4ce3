/*
 * Implements the chained table and its error reporter. Entries are linked and unlinked through
 * pointers they carry themselves, so the table allocates only its bucket array, and create must
 * come before link. The stored hash picks the bucket in link, unlink and nextEntry alike, so it
 * must not change while an entry is linked.
 */
#include "assets/xHashtable.h"
#include "xt/base/Log.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{

char g_lastError[2048];

} // namespace

uint32_t xHashtable::bucketCountFor(uint32_t capacity)
{
    if (capacity < 3)
        return 4;
    uint32_t n = 1;
    // A capacity of 200 asks for at least 399 buckets, so n doubles up to 512. The power of two is
    // what lets hash & (count - 1) pick a bucket.
    while (n < 2 * capacity - 1)
        n <<= 1;
    return n;
}

void xHashtable::create(uint32_t capacity, const char* tableName)
{
    reportHashtableError(0, __FILE__, __LINE__, "Hashtable", "'%s': created for %u entries", tableName,
                         capacity);
    if (m_buckets)
        reportHashtableError(100, __FILE__, __LINE__, "Hashtable", "'%s': allocated twice", tableName);
    // The pointer is kept, not the text, so the name must outlive the table.
    m_name = tableName;
    m_bucketCount = bucketCountFor(capacity);
    m_buckets = new xHashtableEntry*[m_bucketCount]();
}

xHashtableEntry* xHashtable::nextEntry(const xHashtableEntry* entry) const
{
    if (entry && entry->next)
        return entry->next;
    // At the end of a chain the search goes on in the bucket after the entry's own.
    uint32_t b = entry ? (entry->hash & (m_bucketCount - 1)) + 1 : 0;
    for (; b < m_bucketCount; ++b)
        if (m_buckets[b])
            return m_buckets[b];
    return nullptr;
}

void xHashtable::link(xHashtableEntry* entry)
{
    assert(m_buckets && "the table must be created first");
    xHashtableEntry*& head = m_buckets[entry->hash & (m_bucketCount - 1)];
    entry->next = head;
    head = entry;
}

void xHashtable::unlink(xHashtableEntry* entry)
{
    // Points at whichever pointer leads to the entry, the bucket head or a predecessor's next, so
    // removing the head needs no special case.
    xHashtableEntry** link = &m_buckets[entry->hash & (m_bucketCount - 1)];
    while (*link && *link != entry)
        link = &(*link)->next;
    assert(*link == entry && "the entry is not in the table");
    *link = entry->next;
    entry->next = nullptr;
}

void xHashtable::freeBuckets()
{
    if (!m_buckets)
        return;
    for (uint32_t b = 0; b < m_bucketCount; ++b)
        if (m_buckets[b])
            reportHashtableError(100, __FILE__, __LINE__, "Hashtable", "deallocation non-empty");
    delete[] m_buckets;
    m_buckets = nullptr;
    m_bucketCount = 0;
}

int reportHashtableError(int severity, const char*, int, const char*, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(g_lastError, sizeof g_lastError, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would need: 3000 characters wanted means 2047
    // stored.
    const int stored = wanted < 0                         ? 0
                       : wanted < int(sizeof g_lastError) ? wanted
                                                          : int(sizeof g_lastError) - 1;
    if (severity >= kHashtableFatal)
    {
        xt::logError("Hashtable: %s\n", g_lastError);
        std::exit(1);
    }
    return stored;
}

const char* lastHashtableError()
{
    return g_lastError;
}
