/*
 * Exercises the element table in GameData together with the state that has to stay in step with
 * it: catalogue counts, shadow caster records, and the lists of removed elements and collected
 * coins. Elements enter through addElement, which gives them a uid, and later calls reach them by
 * uid or by table index. With an EngineContext present, adding requests new casters and removing
 * shifts or destroys the caster records held at the same indices. Coins pass through a queue
 * before they are committed, and only committed ones are taken out after a restart. The tests
 * count live shadow volumes to catch a leaked or doubly owned one.
 */
#include "state/Elements.h"

#include "ShadowCasterTestGeometry.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/ShadowCaster.h"
#include "support/GameStateTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

class ElementsTest : public support::GameStateTest
{
  protected:
    // The counter is shared by the tests, so each one starts it from zero.
    void SetUp() override { casters_test::liveGeometries = 0; }
    // Both the engine and the game data are torn down before the counter is read; volumes still
    // held by caster records would otherwise count as leaks.
    void TearDown() override
    {
        EngineContext::destroy();
        GameData::resetForTests();
        EXPECT_EQ(casters_test::liveGeometries, 0) << "a shadow volume outlived its records";
    }

    GameData& g = game();

    // The caller owns the element until addElement or setElement has put it in the table. After a
    // refused add it must be deleted by the caller.
    myElement* element(int32_t type, const std::string& name = std::string())
    {
        myElement* e = new myElement;
        e->type = type;
        e->name = name;
        return e;
    }

    // n caster records named "a", "b", ..., each with a volume of its own.
    static void giveCasters(EngineContext& engine, uint32_t n)
    {
        // The array gets its size first, because the loop writes straight into records 0 to n - 1.
        reallocShadowMeshArray(engine.shadowCasters, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            engine.shadowCasters.data[i].nameLength = 1;
            engine.shadowCasters.data[i].name[0] = static_cast<char>('a' + i);
            engine.shadowCasters.data[i].geometry = casters_test::countedVolume();
        }
    }

    // Every slot below propCount must hold an element, as the pointer is used unchecked; a gap
    // left by a removal would crash here.
    std::vector<std::string> tableNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < g.propCount; ++i)
            names.push_back(g.getElement(i)->name);
        return names;
    }
};

TEST_F(ElementsTest, NewElementIsEmptyAndOwnsItsOutline)
{
    myElement e;
    EXPECT_EQ(e.uid, 0);
    EXPECT_EQ(e.bBody, nullptr);
    EXPECT_EQ(e.translation.z, 0.0f);
    EXPECT_FALSE(e.visible);

    // An edge takes four floats, so two edges need room for eight.
    e.initEdge(8);
    e.edge_count = 2;
    // With four values the index is an edge number, and edge 1 fills floats 4 to 7. The
    // single-value form below takes a float index, as getEdge does.
    e.setEdge(1, 1.5f, -0.4f, 2.0f, 3.0f);
    e.setEdge(0, 7.0f);
    EXPECT_EQ(e.getEdge(0), 7.0f);
    EXPECT_EQ(e.getEdge(4), 1.5f);
    EXPECT_EQ(e.getEdge(7), 3.0f);

    myElement copy = e;
    copy.setEdge(4, 9.0f);
    EXPECT_EQ(e.getEdge(4), 1.5f) << "a copied element has its own outline";
}

TEST_F(ElementsTest, UidIsOneMoreThanTheCountOrTheLargestUid)
{
    struct Case
    {
        std::vector<int32_t> uids;
        int32_t expected;
    };
    // The larger of count and highest uid decides. Uids 1, 2, 7 give 7 + 1 = 8, while 1, 2, 3, 1,
    // 2 give 5 + 1 = 6 although the highest uid is 3.
    const Case cases[] = {
        {{}, 1},
        {{1, 2, 7}, 8},
        {{1, 2, 3, 1, 2}, 6},
    };
    for (const Case& c : cases)
    {
        g.clearElements();
        for (size_t i = 0; i < c.uids.size(); ++i)
        {
            myElement* e = element(1);
            e->uid = c.uids[i];
            // Placing the element directly keeps the chosen uid, which addElement would replace.
            // It does not serve as an add, so propCount is set by hand afterwards.
            g.setElement(static_cast<int32_t>(i), e);
        }
        g.propCount = static_cast<int32_t>(c.uids.size());
        myElement* added = element(1);
        EXPECT_EQ(g.addElement(added), c.expected) << "after " << c.uids.size() << " elements";
        EXPECT_EQ(added->uid, c.expected);
        EXPECT_EQ(g.getElement(g.propCount - 1), added);
    }
}

TEST_F(ElementsTest, AddCountsTheCatalogueAndAsksForNewCasters)
{
    EngineContext& engine = EngineContext::create();
    // A new engine starts with this flag at 1, so it is cleared to let the check below prove that
    // adding sets it.
    engine.buildShadowCasters = 0;
    // A catalogue row counts the elements whose type equals the row's uid: two of type 15 bring
    // row 0 to 2, and one of type 11 brings row 1 to 1.
    g.le_objects_count = 2;
    g.le_objects[0].uid = 15;
    g.le_objects[1].uid = 11;

    g.addElement(element(15));
    const int32_t checkpoint = g.addElement(element(11));
    g.addElement(element(15));
    EXPECT_EQ(engine.buildShadowCasters, 1);
    EXPECT_EQ(g.le_objects[0].current_count, 2);
    EXPECT_EQ(g.le_objects[1].current_count, 1);

    g.removeElementById(checkpoint + 100);
    EXPECT_EQ(g.propCount, 3);
    EXPECT_EQ(g.removed_elements_count, 0) << "an unknown uid is not recorded";

    g.removeElementById(checkpoint);
    EXPECT_EQ(g.le_objects[1].current_count, 0);
    EXPECT_EQ(g.getElementById(checkpoint), nullptr);
    ASSERT_EQ(g.removed_elements_count, 1);
    EXPECT_EQ(g.removed_elements[0], checkpoint);

    // Clearing also resets the removal list and the catalogue counts, here with two elements of
    // type 15 still standing.
    g.clearElements();
    EXPECT_EQ(g.propCount, 0);
    EXPECT_EQ(g.removed_elements_count, 0);
    EXPECT_EQ(g.le_objects[0].current_count, 0);
    EXPECT_EQ(g.getElement(0), nullptr);
}

TEST_F(ElementsTest, FullTablesRefuseMore)
{
    for (int32_t i = 0; i < ElementTables::kElementCapacity; ++i)
        ASSERT_EQ(g.addElement(element(1)), i + 1);
    myElement* extra = element(1);
    // Uids start at 1, which leaves 0 free to report a refusal.
    EXPECT_EQ(g.addElement(extra), 0);
    EXPECT_EQ(g.propCount, ElementTables::kElementCapacity);
    delete extra; // refused, so still ours

    // One more than the 2000 places: the last id, 2000, is dropped from both lists and 1999 stays
    // the final entry.
    for (int32_t i = 0; i < 2001; ++i)
    {
        g.addRemovedCoindId(i);
        g.addRemovedCoindIdToQueue(i);
    }
    EXPECT_EQ(g.removed_coins_count, 2000);
    EXPECT_EQ(g.removed_coins[1999], 1999);
    EXPECT_EQ(g.removed_coins_queue_count, 2000);
    // The committed list is already full, so the flush adds nothing, yet it still empties the
    // queue.
    g.flushRemovedCoinsQueue();
    EXPECT_EQ(g.removed_coins_count, 2000);
    EXPECT_EQ(g.removed_coins_queue_count, 0);

    g.removed_elements_count = ElementTables::kRemovedElementCapacity;
    // The element is marked even though the full list has no room to record its uid.
    g.markElementRemovedById(5);
    EXPECT_EQ(g.removed_elements_count, ElementTables::kRemovedElementCapacity);
    EXPECT_TRUE(g.getElementById(5)->removed);
}

// Removal with shadows on: the elements close up in order and each caster
// record, geometry included, follows its element; nothing is freed twice.
TEST_F(ElementsTest, RemovalKeepsOrderAndMovesCasters)
{
    struct Case
    {
        int32_t index;
        std::vector<std::string> left;
    };
    // First, middle and last index: everything shifts, part of it shifts, nothing shifts.
    const Case cases[] = {
        {0, {"b", "c", "d", "e"}},
        {2, {"a", "b", "d", "e"}},
        {4, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Destroying the previous engine frees the four volumes left from the last case, so the
        // count below covers this case alone.
        EngineContext::destroy();
        EngineContext& engine = EngineContext::create();
        engine.shadowsOn = 1;
        g.clearElements();
        reallocShadowMeshArray(engine.shadowCasters, 5);
        for (const char* name : {"a", "b", "c", "d", "e"})
        {
            g.addElement(element(3, name));
            // Caster records run parallel to the table: the record of an element has the same
            // index as the element just added.
            ShadowCaster& caster = engine.shadowCasters.data[g.propCount - 1];
            std::strcpy(caster.name, name);
            caster.nameLength = 1;
            caster.loaded = caster.built = true;
            caster.geometry = casters_test::countedVolume();
        }

        g.removeElement(c.index);
        EXPECT_EQ(tableNames(), c.left);
        // The slot freed at the end must be null, or the table would hold the last element twice.
        EXPECT_EQ(g.getElement(4), nullptr);
        ASSERT_EQ(engine.shadowCasters.count, 4u);
        EXPECT_EQ(casters_test::liveGeometries, 4);
        for (uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_STREQ(engine.shadowCasters.data[i].name, c.left[i].c_str());
            EXPECT_NE(engine.shadowCasters.data[i].geometry, nullptr);
            // Two records with the same volume would both free it, so every pair is compared.
            for (uint32_t j = 0; j < i; ++j)
                EXPECT_NE(engine.shadowCasters.data[i].geometry.get(),
                          engine.shadowCasters.data[j].geometry.get());
        }
        g.clearElements();
    }
}

TEST_F(ElementsTest, RemovalMovesNoCasterForUntypedElementsOrWithShadowsOff)
{
    EngineContext& engine = EngineContext::create();
    engine.shadowsOn = 1;
    g.addElement(element(1, "a"));
    g.addElement(element(0, "scenery"));
    g.addElement(element(1, "c"));
    giveCasters(engine, 3);

    // The element moving into slot 0 has type 0, so no record follows it and record 0 is simply
    // destroyed. "c" has a type and its record moves from 2 to 1, replacing "b". One of the three
    // volumes survives.
    g.removeElement(0);
    ASSERT_EQ(engine.shadowCasters.count, 2u);
    EXPECT_EQ(engine.shadowCasters.data[0].nameLength, 0u)
        << "the removed record is destroyed, nothing moves in";
    EXPECT_STREQ(engine.shadowCasters.data[1].name, "c");
    EXPECT_EQ(casters_test::liveGeometries, 1);

    engine.shadowsOn = 0;
    g.removeElement(0);
    ASSERT_EQ(engine.shadowCasters.count, 1u) << "the list follows the table's size";
    EXPECT_EQ(tableNames(), std::vector<std::string>{"c"});
}

// Casters are rebuilt lazily, so the list can be shorter than the table when
// an element is removed: only records that exist move, none is read past the end.
TEST_F(ElementsTest, RemovalWithFewerCastersThanElements)
{
    EngineContext& engine = EngineContext::create();
    engine.shadowsOn = 1;
    for (const char* name : {"a", "b", "c", "d", "e"})
        g.addElement(element(2, name));
    giveCasters(engine, 3);

    // Record 2 ("c") moves to index 1, and "d" and "e" have no records to move. The list then
    // grows from 3 to 4, the new record being empty, and the volumes of "a" and "c" remain.
    g.removeElement(1);
    EXPECT_EQ(tableNames(), (std::vector<std::string>{"a", "c", "d", "e"}));
    ASSERT_EQ(engine.shadowCasters.count, 4u) << "the list follows the table's size";
    EXPECT_STREQ(engine.shadowCasters.data[0].name, "a");
    EXPECT_STREQ(engine.shadowCasters.data[1].name, "c");
    EXPECT_NE(engine.shadowCasters.data[1].geometry, nullptr);
    EXPECT_EQ(engine.shadowCasters.data[2].geometry, nullptr);
    EXPECT_EQ(engine.shadowCasters.data[3].nameLength, 0u);
    EXPECT_EQ(casters_test::liveGeometries, 2);
}

TEST_F(ElementsTest, RemovalTimer)
{
    const int32_t uid = g.addElement(element(15));
    EXPECT_FALSE(g.setElementRemovedTimerById(uid + 1, 0.5f)) << "no such element";
    // False comes back both for an unknown uid and for a timer that was set; true is returned when
    // the element is already due sooner. The result alone does not show that a timer was started.
    EXPECT_FALSE(g.setElementRemovedTimerById(uid, 0.5f));
    myElement* e = g.getElementById(uid);
    EXPECT_TRUE(e->to_remove);
    EXPECT_FLOAT_EQ(e->remove_timer, 0.5f);
    EXPECT_FALSE(g.setElementRemovedTimerById(uid, 0.2f)) << "an earlier time shortens the wait";
    EXPECT_FLOAT_EQ(e->remove_timer, 0.2f);
    EXPECT_TRUE(g.setElementRemovedTimerById(uid, 0.8f)) << "already due sooner";
    EXPECT_FLOAT_EQ(e->remove_timer, 0.2f);

    myElement* idle = g.getElementById(g.addElement(element(15)));
    idle->remove_timer = 3.0f;
    myElement* gone = g.getElementById(g.addElement(element(15)));
    g.setElementRemovedTimerById(gone->uid, 1.0f);
    g.markElementRemovedById(gone->uid);
    // One update takes a thirtieth off the timer, and only for elements that are due for removal
    // and not yet removed. The idle one was never scheduled and the gone one is already marked, so
    // both keep their values.
    g.updateElementsRemoveTimer();
    EXPECT_FLOAT_EQ(e->remove_timer, 0.2f - 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(idle->remove_timer, 3.0f);
    EXPECT_FLOAT_EQ(gone->remove_timer, 1.0f);
}

TEST_F(ElementsTest, CollectedCoinsAreCommittedAndTakenOutAgain)
{
    for (int32_t i = 0; i < 4; ++i)
        g.addElement(element(15));
    // Set so that the later check shows that taking the coin out also hides it.
    g.getElementById(2)->visible = true;

    // These queued counts are cleared by a flush even when no coin id is waiting.
    g.race_coins_queued_count = 3;
    g.race_pumpkins_queued_count = 4;
    g.flushRemovedCoinsQueue();
    EXPECT_EQ(g.removed_coins_count, 0) << "an empty queue commits nothing";
    EXPECT_EQ(g.race_coins_queued_count, 0);
    EXPECT_EQ(g.race_pumpkins_queued_count, 0);

    g.addRemovedCoindIdToQueue(2);
    g.addRemovedCoindIdToQueue(4);
    g.flushRemovedCoinsQueue();
    ASSERT_EQ(g.removed_coins_count, 2);
    EXPECT_EQ(g.removed_coins[0], 2);
    EXPECT_EQ(g.removed_coins[1], 4);
    EXPECT_EQ(g.removed_coins_queue_count, 0);

    g.addRemovedCoindIdToQueue(3); // collected after the checkpoint, then a restart
    g.race_coins_queued_count = 1;
    // The queue is dropped first and only the committed coins 2 and 4 are taken out, so coin 3 is
    // there to be collected again. Both removals are also recorded in removed_elements.
    g.removeCollectedCoins();
    EXPECT_EQ(g.removed_coins_queue_count, 0);
    EXPECT_EQ(g.race_coins_queued_count, 0);
    EXPECT_TRUE(g.getElementById(2)->removed);
    EXPECT_FALSE(g.getElementById(2)->visible);
    EXPECT_TRUE(g.getElementById(4)->removed);
    EXPECT_FALSE(g.getElementById(3)->removed);
    ASSERT_EQ(g.removed_elements_count, 2);
    EXPECT_EQ(g.removed_elements[1], 4);

    g.markElementRemovedById(99);
    EXPECT_EQ(g.removed_elements_count, 2) << "an unknown id changes nothing";
}

TEST_F(ElementsTest, SwayOffsetsStayWithinTheirEntries)
{
    g.setSwayOffset(3, 1.5f);
    EXPECT_EQ(g.getSwayOffset(3), 1.5f);
    EXPECT_EQ(g.getSwayOffset(503), 1.5f) << "element indices past 500 share the phases";
    // The remainder of a negative number is negative in C++, so -497 has to be brought up by 500
    // to reach entry 3.
    EXPECT_EQ(g.getSwayOffset(-497), 1.5f);
    g.setSwayOffset(ElementTables::kSwayOffsetCount, 2.0f);
    EXPECT_EQ(g.getSwayOffset(0), 2.0f);
    EXPECT_EQ(g.sway_offset[3], 1.5f);
}

} // namespace
