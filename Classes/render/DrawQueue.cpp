#include "render/DrawQueue.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace
{

// Grows an array by one place and returns it; the place keeps what it held.
template <typename T> T& grow(xt::Array<T>& a)
{
    a.reserve(a.count + 1);
    return a.data[a.count++];
}

// The low bits of a sort key: the record's place in the order.
constexpr int kPositionBits = 24;
constexpr uint64_t kPositionMask = (uint64_t(1) << kPositionBits) - 1;

// Maps a float onto unsigned integers of the same order.
uint32_t depthKey(float z)
{
    if (z == 0.0f)
        z = 0.0f; // -0 sorts with +0
    const uint32_t bits = std::bit_cast<uint32_t>(z);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

} // namespace

DrawRecord& DrawQueue::append()
{
    grow(order) = uint32_t(records.count);
    DrawRecord& r = grow(records);
    r = DrawRecord{};
    return r;
}

void DrawQueue::sortByDepth()
{
    sortByKey(false);
}

void DrawQueue::sortNearestFirst()
{
    sortByKey(true);
}

void DrawQueue::sortByKey(bool nearestFirst)
{
    if (order.count < 2)
        return;
    sortKeys.reserve(order.count);
    sortKeys.count = order.count;
    // A key is the layer (nearest first only), the depth and the position,
    // from the top bits down; the position breaks ties, which keeps equal
    // depths in submission order without a stable sort's scratch allocation.
    assert(uint64_t(order.count) <= kPositionMask + 1);
    for (int32_t i = 0; i < order.count; ++i)
    {
        const uint32_t index = order.data[i];
        const DrawRecord& r = records.data[index];
        const uint32_t key = depthKey(r.modelMatrix[14]);
        const uint64_t layer = nearestFirst ? r.layer : 0;
        sortKeys.data[i] = layer << 56 | uint64_t(nearestFirst ? ~key : key) << kPositionBits | uint64_t(i);
    }
    std::sort(sortKeys.data, sortKeys.data + sortKeys.count);
    // order is rebuilt from the keys: copy the indices through the positions.
    for (int32_t i = 0; i < order.count; ++i)
        sortKeys.data[i] = (sortKeys.data[i] & ~kPositionMask) | order.data[sortKeys.data[i] & kPositionMask];
    for (int32_t i = 0; i < order.count; ++i)
        order.data[i] = uint32_t(sortKeys.data[i] & kPositionMask);
}
