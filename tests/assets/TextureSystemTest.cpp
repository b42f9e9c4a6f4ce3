/*
 * Checks a hash table with chained buckets and the registry of textures and records built on it.
 * The table tests cover sizing, error text and fatal misuse. The registry tests link entries with
 * chosen hashes or add named ones, remove whole groups, and then walk the tables to see what is
 * left. The textures are real GL names, so glIsTexture tells whether a removal released them. That
 * needs a current context, so the registry has to be destroyed before the context is torn down.
 */
#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/TextureSystem.h"
#include "support/GlContext.h"

namespace
{

TEST(HashtableTest, BucketCountsArePowersOfTwoFromTheCapacity)
{
    // The capacity is rounded up to a power of two and then doubled, with 4 as the least: 200 goes
    // to 256 and then 512, while 257 goes to 512 and then 1024.
    const uint32_t cases[][2] = {{200, 512}, {0, 4},  {2, 4},     {3, 8},
                                 {4, 8},     {5, 16}, {256, 512}, {257, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(xHashtable::bucketCountFor(c[0]), c[1]) << c[0];
}

TEST(HashtableTest, ReportsBelowTheFatalSeverityOnlyKeepTheText)
{
    // The return value is the length of the stored text, 11 characters here.
    EXPECT_EQ(reportHashtableError(0, "f", 1, "Hashtable", "'%s': %d", "table", 42), 11);
    EXPECT_STREQ(lastHashtableError(), "'table': 42");
    const std::string longText(5000, 'x');
    // The text is cut to 2047 characters, and the cut length is returned rather than the 5000 that
    // were asked for.
    EXPECT_EQ(reportHashtableError(49, "f", 1, "Hashtable", "%s", longText.c_str()), 2047);
    EXPECT_EQ(std::string(lastHashtableError()), longText.substr(0, 2047));
}

TEST(HashtableDeathTest, ProgrammingErrorsEndTheProcess)
{
    // This style runs the test binary again for the child instead of only forking, which matters
    // if the process already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            xHashtable table;
            table.create(10, "twice");
            table.create(10, "twice");
        },
        testing::ExitedWithCode(1), "'twice': allocated twice");
    // Entries must be unlinked before the buckets are freed; one left in the table ends the
    // process.
    EXPECT_EXIT(
        {
            xHashtable table;
            table.create(10, "full");
            xHashtableEntry entry;
            table.link(&entry);
            table.freeBuckets();
        },
        testing::ExitedWithCode(1), "deallocation non-empty");
}

class TextureSystemTest : public support::GlTest
{
  protected:
    // Entries with chosen hashes; with 512 buckets, 1, 513 and 1025 share bucket 1.
    TextureSystemEntry* add(uint32_t hash, uint32_t group, uint32_t glTexture = 0)
    {
        // The hash is set by hand instead of coming from a name, which lets a test force
        // collisions. The tests do not delete the entry: it is the registry's once linked.
        auto* e = new TextureSystemEntry;
        e->hash = hash;
        e->group = group;
        e->glTexture = glTexture;
        registry->textures.link(e);
        return e;
    }

    // (hash, group) of every texture entry in iteration order.
    std::vector<std::pair<uint32_t, uint32_t>> walk() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // A null argument asks for the first entry, and a null result ends the walk.
        for (const xHashtableEntry* e = registry->textures.nextEntry(nullptr); e;
             e = registry->textures.nextEntry(e))
            out.emplace_back(e->hash, static_cast<const TextureSystemEntry*>(e)->group);
        return out;
    }

    static uint32_t texture()
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name); // a name becomes a texture when first bound
        return name;
    }

    void TearDown() override
    {
        registry.reset(); // releases textures while the context is current
        support::GlTest::TearDown();
    }

    std::unique_ptr<TextureSystem> registry = std::make_unique<TextureSystem>();
};

TEST_F(TextureSystemTest, RemovingAGroupUnlinksOnlyItsEntriesFromSharedChains)
{
    EXPECT_EQ(registry->textures.bucketCount(), 512u);
    EXPECT_EQ(registry->records.bucketCount(), 512u);
    registry->removeGroup(1); // empty: nothing happens
    EXPECT_TRUE(walk().empty());

    add(1, 1);
    add(513, 2);
    add(1025, 1);
    add(7, 2);
    add(3, 1);
    add(519, 1); // bucket 7, in front of hash 7
    using P = std::pair<uint32_t, uint32_t>;
    // New entries go to the front of their bucket, so bucket 1 reads 1025, 513, 1. Removing group
    // 1 then takes the head and tail of that chain, the sole entry of bucket 3 and the head of
    // bucket 7.
    EXPECT_THAT(walk(), testing::ElementsAre(P{1025, 1}, P{513, 2}, P{1, 1}, P{3, 1}, P{519, 1}, P{7, 2}));
    registry->removeGroup(1);
    EXPECT_THAT(walk(), testing::ElementsAre(P{513, 2}, P{7, 2}));
    registry->removeGroup(2);
    EXPECT_TRUE(walk().empty());
}

TEST_F(TextureSystemTest, TexturesOfTheGroupAreReleasedAndRecordsRemoved)
{
    const uint32_t kept = texture(), dropped = texture();
    registry->addTexture("Sky", 3, dropped);
    registry->addTexture("Wall", 4, kept);
    // An entry without a GL texture must be removable as well.
    registry->addTexture("Empty", 3, 0);
    registry->addRecord("Sky", 3);
    TextureGroupEntry* other = registry->addRecord("Wall", 4);
    registry->removeGroup(3);
    EXPECT_FALSE(glIsTexture(dropped));
    EXPECT_TRUE(glIsTexture(kept));
    EXPECT_EQ(registry->records.nextEntry(nullptr), other);
    EXPECT_EQ(registry->records.nextEntry(other), nullptr);
    EXPECT_EQ(registry->textures.nextEntry(registry->textures.nextEntry(nullptr)), nullptr);
}

TEST_F(TextureSystemTest, DestructionReleasesWhatIsLeft)
{
    const uint32_t name = texture();
    {
        // No group is removed here, so the release has to come from the destructor at the end of
        // this scope.
        TextureSystem local;
        local.addTexture("a", 1, name);
        local.addRecord("b", 2);
    }
    EXPECT_FALSE(glIsTexture(name));
}

} // namespace
