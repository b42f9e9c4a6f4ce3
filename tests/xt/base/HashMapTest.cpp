/*
 * Checks the string and number hashes, growth, duplicate keys, slot reuse and chain integrity of a
 * chained hash map, partly by reading its internals. Buckets hold the first slot index of a chain,
 * slots link on through next, and -1 ends a chain or the free list. entries.count is the number of
 * slots, used or free, while count is the number of stored entries, so the two can differ.
 */
#include "xt/base/HashMap.h"

#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "xt/base/RefPtr.h"

namespace
{

TEST(HashMapTest, KeysHashAsDocumented)
{
    // Worked out by hand: h = 31 h + signed byte, from 1125899906842597, mod 2^64.
    EXPECT_EQ(xt::StringKeyTraits::hash(""), 1125899906842597ull);
    EXPECT_EQ(xt::StringKeyTraits::hash("ab"), 1081989810475738822ull);
    // 31 x 1125899906842597 is 34902897112120507, and the signed byte -1 brings it to the value
    // here; read as unsigned, the byte would add 255 instead.
    EXPECT_EQ(xt::StringKeyTraits::hash("\xff"), 34902897112120506ull); // bytes above 127 count as negative
    xt::HashMap<int> map(16);
    EXPECT_EQ(map.bucketOf(""), 1125899906842597ull & 0xffffffffu & 15u);
    EXPECT_EQ(xt::U64KeyTraits::bucketHash(0), 0x2aeaa2abu);
    EXPECT_EQ(xt::U64KeyTraits::bucketHash(12345678901234ull), 0x3773c917u);
}

TEST(HashMapTest, GrowsBucketsAtTheEntryCountAndSlotsWhenNoneIsFree)
{
    xt::HashMap<int> map(16);
    EXPECT_EQ(map.entries.count, 16);
    for (int i = 0; i < 16; ++i)
        map.insert(xt::format("key%d", i), i);
    EXPECT_EQ(map.buckets.count, 16);
    EXPECT_EQ(map.entries.count, 16);
    EXPECT_EQ(map.freeHead, -1);

    map.insert("key16", 16); // count 16 reached: rehash first, then a new slot store
    EXPECT_EQ(map.buckets.count, 32);
    EXPECT_EQ(map.entries.count, 32);
    EXPECT_EQ(map.freeHead, 17);
    for (int i = 0; i <= 16; ++i)
    {
        const int* v = map.find(xt::format("key%d", i));
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(*v, i);
    }

    // A small map jumps straight to 32 buckets.
    xt::HashMap<int> tiny(1);
    // Buckets and slots grow by different steps: the second insert takes one bucket to 32 but one
    // slot only to 2.
    tiny.insert("a", 1);
    tiny.insert("b", 2);
    EXPECT_EQ(tiny.buckets.count, 32);
    EXPECT_EQ(tiny.entries.count, 2);
    EXPECT_EQ(*tiny.find("a"), 1);
    EXPECT_EQ(*tiny.find("b"), 2);
}

TEST(HashMapTest, NewerEqualKeyHidesTheOlderUntilRemoved)
{
    xt::HashMap<int> map(16);
    map.insert("sky", 1);
    // An equal key is not overwritten: insert adds a second entry, and remove takes off just the
    // newest.
    map.insert("sky", 2);
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(*map.find("sky"), 2);
    EXPECT_TRUE(map.remove("sky"));
    EXPECT_EQ(*map.find("sky"), 1);
    EXPECT_FALSE(map.remove("ground"));
    EXPECT_EQ(map.count, 1);
    EXPECT_TRUE(map.remove("sky"));
    EXPECT_EQ(map.find("sky"), nullptr);
    EXPECT_FALSE(map.remove("sky"));
}

TEST(HashMapTest, NewerEqualKeyStillHidesTheOlderAfterTheMapGrows)
{
    // A font file that repeats a glyph id: the later record must win however
    // often the map has rehashed since (once to 32 buckets, twice to 64).
    struct Case
    {
        int others;
        int32_t buckets;
    };
    // With the two glyph65 entries the maps hold 22 and 42 entries, past one growth at 16 and past
    // a second at 32. A rehash that reversed a chain would bring the older value to the front.
    for (const Case c : {Case{20, 32}, Case{40, 64}})
    {
        xt::HashMap<int> map(16);
        map.insert("glyph65", 1);
        map.insert("glyph65", 2);
        for (int i = 0; i < c.others; ++i)
            map.insert(xt::format("other%d", i), i);
        ASSERT_EQ(map.buckets.count, c.buckets);
        EXPECT_EQ(*map.find("glyph65"), 2) << c.buckets;
        ASSERT_TRUE(map.remove("glyph65"));
        EXPECT_EQ(*map.find("glyph65"), 1) << c.buckets;
        for (int i = 0; i < c.others; ++i)
            EXPECT_EQ(*map.find(xt::format("other%d", i)), i) << i;
    }
}

struct Tracked
{
    explicit Tracked(int* liveCount) : live(liveCount) { ++*live; }
    ~Tracked() { --*live; }
    int* live;
};

TEST(HashMapTest, RemovedSlotIsReusedAndReleasesWhatItHeld)
{
    int live = 0;
    xt::HashMap<xt::RefPtr<Tracked>> map(16);
    map.insert("first", xt::makeRef<Tracked>(&live));
    map.insert("second", xt::makeRef<Tracked>(&live));
    // The newest entry heads its chain, so the bucket itself gives the slot of "second".
    const int32_t slot = map.buckets.data[map.bucketOf("second")];
    ASSERT_TRUE(map.remove("second"));
    EXPECT_EQ(live, 2); // still held by the free slot
    EXPECT_EQ(map.freeHead, slot);

    map.insert("third", xt::makeRef<Tracked>(&live));
    EXPECT_EQ(map.buckets.data[map.bucketOf("third")], slot);
    EXPECT_EQ(live, 2); // the old value went when the slot was reused
    EXPECT_STREQ(map.entries.data[slot].key.c_str(), "third");
    EXPECT_EQ(map.find("second"), nullptr);
    EXPECT_EQ(map.entries.count, 16);
}

TEST(HashMapTest, AgreesWithAReferenceMapThroughMixedInsertsAndRemoves)
{
    std::mt19937 rng(7);
    xt::HashMap<int> map(16);
    std::map<std::string, int> model;
    for (int step = 0; step < 5000; ++step)
    {
        const std::string key = "texture_" + std::to_string(rng() % 300);
        if (rng() % 3 == 0)
        {
            EXPECT_EQ(map.remove(key.c_str()), model.erase(key) == 1);
        }
        else if (!map.find(key.c_str()))
        {
            // Inserted only when absent: std::map keeps one value per key, while this map would
            // stack a duplicate and the counts would part.
            map.insert(key.c_str(), step);
            model[key] = step;
        }
    }
    EXPECT_EQ(map.count, int32_t(model.size()));
    for (const auto& [key, value] : model)
    {
        const int* v = map.find(key.c_str());
        ASSERT_NE(v, nullptr) << key;
        EXPECT_EQ(*v, value);
    }
    // Every slot is either in one chain or on the free list.
    int32_t linked = 0;
    for (int32_t b = 0; b < map.buckets.count; ++b)
        for (int32_t i = map.buckets.data[b]; i != -1; i = map.entries.data[i].next)
            ++linked;
    int32_t free = 0;
    for (int32_t i = map.freeHead; i != -1; i = map.entries.data[i].next)
        ++free;
    EXPECT_EQ(linked, map.count);
    // A slot lost from both lists would leave the sum short of entries.count.
    EXPECT_EQ(linked + free, map.entries.count);
}

TEST(HashMapTest, NumberKeysUseTheirOwnHash)
{
    xt::HashMap<int, uint64_t, xt::U64KeyTraits> map(16);
    // Both 32-bit halves of each key equal k, so a hash that merely xored them would put all 100
    // keys in one bucket.
    for (uint64_t k = 0; k < 100; ++k)
        map.insert(k * 0x100000001ull, int(k));
    EXPECT_EQ(map.buckets.count, 128);
    for (uint64_t k = 0; k < 100; ++k)
        EXPECT_EQ(*map.find(k * 0x100000001ull), int(k));
    // The key made from k = 5 shares its low half with 5, so a match on the low 32 bits alone
    // would fail here.
    EXPECT_EQ(map.find(5), nullptr);
}

} // namespace
