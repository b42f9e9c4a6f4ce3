/*
 * Checks reference counting with an object that reports its own lifetime. Tracked raises an int
 * owned by the test when built and lowers it when destroyed, so a test can compare two things:
 * refCount(), which tells how many pointers share the object, and the int, which tells whether it
 * still exists. The same probe then goes through threads and through xt::Array, whose block holds
 * references of its own. The last test uses plain ints to pin how the array grows.
 */
#include "xt/base/RefPtr.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "xt/base/Array.h"

namespace
{

struct Tracked
{
    // The object keeps this pointer and writes through it on destruction, so the int has to
    // outlive the object.
    explicit Tracked(int* liveCount) : live(liveCount) { ++*live; }
    virtual ~Tracked() { --*live; }
    int* live;
};

struct TrackedChild : Tracked
{
    using Tracked::Tracked;
};

TEST(RefPtrTest, CopiesShareTheObjectAndTheLastReleaseDestroysIt)
{
    int live = 0;
    xt::RefPtr<Tracked> a = xt::makeRef<Tracked>(&live);
    EXPECT_EQ(a.refCount(), 1);
    {
        xt::RefPtr<Tracked> b = a;
        xt::RefPtr<Tracked> c;
        c = b;
        EXPECT_EQ(a.refCount(), 3);
        EXPECT_EQ(c.get(), a.get());
        c = c; // self-assignment keeps the count
        EXPECT_EQ(a.refCount(), 3);
        // The move hands over b's reference without adding one: a, c and moved make 3.
        xt::RefPtr<Tracked> moved = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a.refCount(), 3);
    }
    EXPECT_EQ(a.refCount(), 1);
    EXPECT_EQ(live, 1);
    a.release();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(a.refCount(), 0);
    a.release(); // releasing an empty pointer does nothing
}

TEST(RefPtrTest, BasePointerSharesTheDerivedObject)
{
    int live = 0;
    xt::RefPtr<TrackedChild> child = xt::makeRef<TrackedChild>(&live);
    xt::RefPtr<Tracked> base = child;
    EXPECT_EQ(base.refCount(), 2);
    child.release();
    EXPECT_EQ(live, 1);
    base.release();
    EXPECT_EQ(live, 0);
}

TEST(RefPtrTest, CountsStayExactAcrossThreads)
{
    int live = 0;
    xt::RefPtr<Tracked> shared = xt::makeRef<Tracked>(&live);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // The threads only copy shared and never change it, so the count is what they contend for:
        // 8 x 20000 x 2 copies, each undone at the end of its scope.
        threads.emplace_back(
            [&shared]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    xt::RefPtr<Tracked> copy = shared;
                    xt::RefPtr<Tracked> second = copy;
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(shared.refCount(), 1);
    EXPECT_EQ(live, 1);

    // Many threads dropping the last copies destroy the object exactly once.
    std::vector<xt::RefPtr<Tracked>> copies(8, shared);
    // Now the 8 copies hold the only references, so the destruction falls to one of the threads.
    shared.release();
    // These threads are already joined; destroying a joinable std::thread would end the program.
    threads.clear();
    // copy names an element of the vector, not a loop local, so the captured reference stays valid
    // until the joins.
    for (auto& copy : copies)
        threads.emplace_back([&copy] { copy.release(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(live, 0);
}

// Arrays of references: growth, push, assign and clear keep the counts right.
TEST(RefPtrArrayTest, ReferencesFollowTheBlock)
{
    int live = 0;
    xt::RefPtr<Tracked> r = xt::makeRef<Tracked>(&live);
    xt::Array<xt::RefPtr<Tracked>> a;
    for (int i = 0; i < 5; ++i)
        a.push(r); // grows 4 -> 8 on the fifth
    EXPECT_EQ(a.capacity, 8);
    // r itself plus five elements; moving to the larger block must leave no extra reference
    // behind.
    EXPECT_EQ(r.refCount(), 6);

    // Places past count stay alive until reused or cleared.
    a.count = 2;
    EXPECT_EQ(r.refCount(), 6);
    int otherLive = 0;
    xt::RefPtr<Tracked> other = xt::makeRef<Tracked>(&otherLive);
    a.push(other); // replaces the reference at index 2
    // r and the places 0, 1, 3 and 4 remain, although the last two lie beyond the count of 3.
    EXPECT_EQ(r.refCount(), 5);
    EXPECT_EQ(other.refCount(), 2);

    xt::Array<xt::RefPtr<Tracked>> three;
    three.push(r);
    three.push(r);
    three.push(other);
    xt::Array<xt::RefPtr<Tracked>> b;
    b.assign(three);
    EXPECT_EQ(b.count, 3);
    // Assigning takes a block of exactly 3, without the floor of 4 that pushing has.
    EXPECT_EQ(b.capacity, 3);
    EXPECT_EQ(b[2].get(), other.get());

    xt::Array<xt::RefPtr<Tracked>> empty;
    // An empty source drops the block, so b no longer adds to the counts checked below.
    b.assign(empty);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.capacity, 0);

    // a was declared before otherLive and is destroyed after it, so its reference to other has to
    // go while that int still exists.
    a.clear();
    three.clear();
    EXPECT_EQ(r.refCount(), 1);
    EXPECT_EQ(other.refCount(), 1);
    r.release();
    other.release();
    EXPECT_EQ(live + otherLive, 0);
}

TEST(ArrayTest, GrowsByDoublingWithAFloorOfFour)
{
    xt::Array<int> a;
    // Capacity after each push: the fifth finds 4 places full and doubles to 8, the ninth goes
    // from 8 to 16.
    const int32_t expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        a.push(i);
        EXPECT_EQ(a.capacity, expected[i]) << "after push " << i;
    }
    a.reserve(3); // never shrinks
    EXPECT_EQ(a.capacity, 16);
    a.reserve(40); // more than double: exactly n
    EXPECT_EQ(a.capacity, 40);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i);
    // Pushing one of its own elements while the block moves.
    xt::Array<int> b;
    for (int i = 0; i < 4; ++i)
        b.push(i + 10);
    // Four pushes filled the capacity of 4, so this one has to grow, and the 10 must still arrive.
    b.push(b[0]);
    EXPECT_EQ(b[4], 10);
}

} // namespace
