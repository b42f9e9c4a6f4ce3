/*
 * Checks the two orders in which queued records are drawn: sortByDepth puts blended ones smallest
 * z first, and sortNearestFirst puts opaque ones by ascending layer and then largest z first. The
 * result is read through q.order, which lists indices into q.records. Each queued record carries
 * its submission number in alpha, so a sorted queue can be compared with the order of appending.
 * Records that tie must keep that order in both sorts.
 */
#include "render/DrawQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Queues one record per z, tagged by its submission place in alpha.
DrawQueue queueOf(const std::vector<float>& zs)
{
    DrawQueue q;
    for (size_t i = 0; i < zs.size(); ++i)
    {
        DrawRecord& r = q.append();
        // Element 14 is the z translation of a column-major matrix, and it is the depth that both
        // sorts compare.
        r.modelMatrix[14] = zs[i];
        // A float holds whole numbers of this size exactly, so the tag survives the way back to
        // int, even for the 3000 records below.
        r.alpha = float(i);
    }
    return q;
}

std::vector<int> drawnOrder(const DrawQueue& q)
{
    std::vector<int> tags;
    for (int32_t i = 0; i < q.order.count; ++i)
        tags.push_back(int(q.records[int32_t(q.order[i])].alpha));
    return tags;
}

TEST(DrawQueueTest, BlendedRecordsSortBackToFrontKeepingSubmissionOrderOfEqualDepths)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zeros of either sign count as equal. NaN has a fixed place by its sign, negative before
    // everything and positive after everything, so the order stays defined for such input too.
    const struct
    {
        std::vector<float> zs;
        std::vector<int> order;
    } cases[] = {
        {{5.0f, -3.0f}, {1, 0}},
        {{-3.0f, 5.0f}, {0, 1}},
        {{1.0f, 1.0f, 1.0f, 1.0f}, {0, 1, 2, 3}},
        {{2.0f, 1.0f, 2.0f, 1.0f, 2.0f}, {1, 3, 0, 2, 4}},
        {{0.0f, -0.0f, 0.0f}, {0, 1, 2}},
        {{1.0f, -inf, inf, -1e-30f}, {1, 3, 0, 2}},
        {{nan, 1.0f, -nan, nan, 0.0f}, {2, 4, 1, 0, 3}},
    };
    for (const auto& c : cases)
    {
        DrawQueue q = queueOf(c.zs);
        q.sortByDepth();
        EXPECT_EQ(drawnOrder(q), c.order);
    }

    // A long run of equal depths stays in submission order (the sprites of one layer).
    std::vector<float> zs(3000, 0.5f);
    // The two depths are interleaved, so the sort has to bring 429 records at -1 to the front and
    // leave 2571 at 0.5 behind them.
    for (size_t i = 0; i < zs.size(); i += 7)
        zs[i] = -1.0f;
    DrawQueue q = queueOf(zs);
    q.sortByDepth();
    const std::vector<int> order = drawnOrder(q);
    for (size_t i = 1; i < order.size(); ++i)
    {
        // Comparing neighbours is enough: if each pair is in order, so is the whole list.
        if (zs[size_t(order[i - 1])] == zs[size_t(order[i])])
            ASSERT_LT(order[i - 1], order[i]) << i;
        else
            ASSERT_LT(zs[size_t(order[i - 1])], zs[size_t(order[i])]) << i;
    }
}

TEST(DrawQueueTest, OpaqueRecordsSortNearestFirstKeepingSubmissionOrderOfEqualDepths)
{
    const float inf = std::numeric_limits<float>::infinity();
    // This is not the back-to-front list reversed: for 2, 1, 2, 1, 2 that would give 4, 2, 0, 3, 1
    // and turn the ties round.
    const struct
    {
        std::vector<float> zs;
        std::vector<int> order;
    } cases[] = {
        {{-5.0f, 3.0f}, {1, 0}},
        {{2.0f, 1.0f, 2.0f, 1.0f, 2.0f}, {0, 2, 4, 1, 3}}, // ties keep which one lands last
        {{0.0f, -0.0f, 0.0f}, {0, 1, 2}},
        {{1.0f, -inf, inf, -1e-30f}, {2, 0, 3, 1}},
    };
    for (const auto& c : cases)
    {
        DrawQueue q = queueOf(c.zs);
        q.sortNearestFirst();
        EXPECT_EQ(drawnOrder(q), c.order);
    }
}

// A mesh that reaches far in depth can have its origin nearer than what
// stands in front of it: the layers put it where it covers.
TEST(DrawQueueTest, OpaqueRecordsGoLayerByLayerAndBlendedOnesByDepthAlone)
{
    // In the second case record 0 lies farthest away at -8, yet its layer 0 puts it first among
    // the opaque ones; the rest of layer 2 follows as 4, 4, 1. The blended order ignores the
    // layers and gives -8, 1, 4, 4.
    const struct
    {
        std::vector<float> zs;
        std::vector<uint8_t> layers;
        std::vector<int> nearestFirst;
        std::vector<int> backToFront;
    } cases[] = {
        {{9.0f, -2.0f}, {3, kDrawLayerDefault}, {1, 0}, {1, 0}},
        {{-8.0f, 4.0f, 1.0f, 4.0f}, {0, 2, 2, 2}, {0, 1, 3, 2}, {0, 2, 1, 3}},
        {{1.0f, 1.0f, 5.0f, 1.0f}, {5, 4, 5, 4}, {1, 3, 2, 0}, {0, 1, 3, 2}},
        {{-1.0f, -3.0f}, {255, 0}, {1, 0}, {1, 0}},
    };
    for (const auto& c : cases)
    {
        DrawQueue q = queueOf(c.zs);
        for (size_t i = 0; i < c.layers.size(); ++i)
            q.records[int32_t(i)].layer = c.layers[i];
        // Copied before the first sort, so that both sorts start from submission order.
        DrawQueue blended = q;
        q.sortNearestFirst();
        EXPECT_EQ(drawnOrder(q), c.nearestFirst);
        blended.sortByDepth();
        EXPECT_EQ(drawnOrder(blended), c.backToFront);
    }
}

TEST(DrawQueueTest, ClearingKeepsTheStorageAndAFreshRecordHasTheDefaults)
{
    DrawQueue q = queueOf({1.0f, 2.0f, 3.0f});
    DrawRecord* const storage = q.records.data;
    q.records[1].texScaleOffset[0] = 9.0f;
    q.clear();
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.order.count, 0);
    q.append();
    DrawRecord& second = q.append();
    EXPECT_EQ(q.records.data, storage);
    EXPECT_EQ(second.texScaleOffset[0], 1.0f); // nothing of the last frame's record
    EXPECT_EQ(second.firstIndex, 0xFFFFFFFFu);
    // append also enters the new record in the order list, so a queue that is not sorted draws in
    // submission order.
    EXPECT_EQ(q.order[1], 1u);
}

} // namespace
