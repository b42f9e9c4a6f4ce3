#pragma once
// Chained hash map with power-of-two buckets. Entry slots live in one growable
// store; removed slots go onto a free list and are reused by later inserts, so
// nothing is allocated per entry and nothing ever shrinks.

#include <cassert>
#include <cstdint>
#include <cstring>

#include "xt/base/Array.h"
#include "xt/base/String.h"

namespace xt
{

// String keys: 64-bit polynomial hash (31 x h + signed byte, from 1125899906842597).
struct StringKeyTraits
{
    static uint64_t hash(const String& key)
    {
        uint64_t h = 1125899906842597ull;
        for (const char* p = key.c_str(); *p; ++p)
            h = 31u * h + uint64_t(int64_t(int8_t(*p)));
        return h;
    }
    static uint32_t bucketHash(const String& key) { return uint32_t(hash(key)); }
    static bool equal(const String& a, const String& b) { return std::strcmp(a.c_str(), b.c_str()) == 0; }
};

// 64-bit number keys: Thomas Wang's 64-to-32-bit integer hash.
struct U64KeyTraits
{
    static uint32_t bucketHash(uint64_t k)
    {
        k = ~k + (k << 18);
        k ^= k >> 31;
        k *= 21;
        k ^= k >> 11;
        k *= 65;
        k ^= k >> 22;
        return uint32_t(k);
    }
    static bool equal(uint64_t a, uint64_t b) { return a == b; }
};

template <typename V, typename K = String, typename Traits = StringKeyTraits> class HashMap
{
  public:
    struct Entry
    {
        K key{};
        V value{};
        int32_t next = -1;
    };

    // bucketCount: at least 1 and a power of two; the entry store gets as many free slots.
    explicit HashMap(int32_t bucketCount = 16)
    {
        assert(bucketCount >= 1 && (bucketCount & (bucketCount - 1)) == 0);
        buckets.reserve(bucketCount);
        for (int32_t i = 0; i < bucketCount; ++i)
            buckets.push(-1);
        entries.reserve(bucketCount);
        entries.count = bucketCount;
        linkFree(0, bucketCount);
    }
    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    // The value of the newest entry with an equal key, or null.
    V* find(const K& key)
    {
        if (count == 0)
            return nullptr;
        for (int32_t i = buckets.data[bucketOf(key)]; i != -1; i = entries.data[i].next)
            if (Traits::equal(entries.data[i].key, key))
                return &entries.data[i].value;
        return nullptr;
    }
    const V* find(const K& key) const { return const_cast<HashMap*>(this)->find(key); }

    // No test for an existing key: callers find first. A newer entry hides an older one.
    void insert(const K& key, const V& value)
    {
        if (count >= buckets.count)
            rehash(buckets.count * 2 > 32 ? buckets.count * 2 : 32);
        const int32_t slot = allocateEntry();
        Entry& e = entries.data[slot];
        e.key = key;
        e.value = value;
        const uint32_t b = bucketOf(key);
        e.next = buckets.data[b];
        buckets.data[b] = slot;
        ++count;
    }

    // Unlinks the newest entry with the key and frees its slot; the key and
    // value stay in the slot until an insert reuses it.
    bool remove(const K& key)
    {
        if (count == 0)
            return false;
        int32_t* link = &buckets.data[bucketOf(key)];
        while (*link != -1)
        {
            Entry& e = entries.data[*link];
            if (Traits::equal(e.key, key))
            {
                const int32_t slot = *link;
                *link = e.next;
                e.next = freeHead;
                freeHead = slot;
                --count;
                return true;
            }
            link = &e.next;
        }
        return false;
    }

    // Takes the head of the free list, doubling the entry store when it is empty.
    int32_t allocateEntry()
    {
        if (freeHead == -1)
        {
            const int32_t made = entries.count;
            entries.reserve(made * 2);
            entries.count = made * 2;
            linkFree(made, made * 2);
        }
        const int32_t slot = freeHead;
        freeHead = entries.data[slot].next;
        return slot;
    }

    // Grows the bucket array and moves every chain to the chains under the
    // new count. Slots of one old chain keep their order, so a newer entry
    // with an equal key still hides the older one after the map grows.
    void rehash(int32_t newBucketCount)
    {
        assert(newBucketCount >= buckets.count && (newBucketCount & (newBucketCount - 1)) == 0);
        const int32_t oldCount = buckets.count;
        buckets.reserve(newBucketCount);
        while (buckets.count < newBucketCount)
            buckets.push(-1);
        for (int32_t b = 0; b < oldCount; ++b)
        {
            // Reversed first: putting each slot at the head of its new chain
            // reverses it back. An old chain only feeds new buckets that are
            // empty by now (b itself and buckets at or past oldCount).
            int32_t slot = -1;
            for (int32_t i = buckets.data[b]; i != -1;)
            {
                const int32_t next = entries.data[i].next;
                entries.data[i].next = slot;
                slot = i;
                i = next;
            }
            buckets.data[b] = -1;
            while (slot != -1)
            {
                Entry& e = entries.data[slot];
                const int32_t next = e.next;
                const uint32_t nb = bucketOf(e.key);
                e.next = buckets.data[nb];
                buckets.data[nb] = slot;
                slot = next;
            }
        }
    }

    uint32_t bucketOf(const K& key) const { return Traits::bucketHash(key) & uint32_t(buckets.count - 1); }

    int32_t count = 0;
    int32_t freeHead = -1;
    Array<int32_t> buckets;
    Array<Entry> entries;

  private:
    // Links slots [from, to) in order in front of the current free list.
    void linkFree(int32_t from, int32_t to)
    {
        for (int32_t i = from; i < to; ++i)
            entries.data[i].next = i + 1 < to ? i + 1 : freeHead;
        if (from < to)
            freeHead = from;
    }
};

} // namespace xt
