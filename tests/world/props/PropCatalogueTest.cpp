/*
 * Checks the prop catalogue: the table of placeable prop types, their template elements, the
 * palette order shown to the player and the limits on placing them. Stub loaders stand in for the
 * asset code, hand out one plain template per path and log each call, so a test can check both
 * what registerLeObjects stored and the order in which it asked for it. The lookups and
 * canPlaceLeObject then work on the GameData singleton, which is reset around each test;
 * registration therefore has to come first in a test that uses the standard table.
 */
#include "world/PropCatalogue.h"
#include "state/GameData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class PropCatalogueTest : public ::testing::Test
{
  protected:
    void SetUp() override { GameData::resetForTests(); }
    void TearDown() override { GameData::resetForTests(); }

    static GameData& game() { return GameData::instance(); }

    // Hand-made templates: named after their model, at depth 10, with a
    // square outline; every call the loaders see is noted in order.
    PropModelLoaders loaders()
    {
        // The callbacks capture the fixture and append to its calls list, so the returned loaders
        // must not outlive the test.
        PropModelLoaders l;
        l.loadPodToElement = [this](const std::string& path)
        {
            calls.push_back("template " + path);
            myElement e;
            e.name = path;
            e.translation = Vec3f{1.0f, 2.0f, 10.0f};
            // A segment takes four floats, two for each end, so the four segments need 16.
            e.initEdge(16);
            e.edge_count = 4;
            return e;
        };
        l.addLeObject = [this](int32_t type, const std::string& path)
        { calls.push_back("model " + std::to_string(type) + " " + path); };
        l.loadStartFinish = [this] { calls.push_back("markers"); };
        return l;
    }

    std::vector<std::string> calls;
};

TEST_F(PropCatalogueTest, RegistersTheRowsInOrderWithTheirTemplates)
{
    // Selects the full models, whose paths match the rows' model names; with the flag off some
    // types would register a low variant and the name check below would fail.
    game().iRetina = true;
    registerLeObjects(game(), loaders());
    ASSERT_EQ(game().le_objects_count, 49);
    EXPECT_EQ(getVisibleObjectsCount(game()), 28);

    const auto rows = propCatalogueRows();
    for (int i = 0; i < 49; ++i)
    {
        const le_object& e = game().le_objects[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.uid, rows[static_cast<size_t>(i)].type);
        EXPECT_EQ(e.element.name, std::string("Constant/") + rows[static_cast<size_t>(i)].model);
        EXPECT_EQ(e.element.edge_count, 4);
        EXPECT_EQ(e.current_count, 0);
        EXPECT_EQ(e.texture_id, 0);
        EXPECT_TRUE(e.icon.empty());
    }

    // The model is handed to the asset loader before its template is made,
    // and the markers come between rows 32 and 33.
    EXPECT_EQ(calls[0], "model 2 Constant/le_box_02.pod");
    EXPECT_EQ(calls[1], "template Constant/le_box_02.pod");
    // A row logs two calls, model then template, so rows 0 to 31 fill entries 0 to 63. The markers
    // and their two templates take 64 to 66, and the row at index 32 starts at 67.
    EXPECT_EQ(calls[64], "markers");
    EXPECT_EQ(calls[65], "template Constant/le_start.pod");
    EXPECT_EQ(calls[66], "template Constant/le_finish_02.pod");
    EXPECT_EQ(calls[67], "model 10 Constant/le_barrel_01.pod");
    ASSERT_NE(game().le_start, nullptr);
    ASSERT_NE(game().le_finish, nullptr);
    EXPECT_EQ(game().le_start->name, "Constant/le_start.pod");
    EXPECT_EQ(game().le_finish->name, "Constant/le_finish_02.pod");
}

TEST_F(PropCatalogueTest, TemplatesTakeTheirTypesAdjustments)
{
    registerLeObjects(game(), loaders());
    struct Case
    {
        int32_t type;
        bool dynamic;
        float z;
        bool canChangeTexture;
        int32_t tag;
        int32_t maxCount;
    };
    // The stub gives every template depth 10, so a z of -50, -55 or -60 can only come from the
    // type's own adjustment, and 10 means that depth was left alone.
    const Case cases[] = {
        {41, false, 10.0f, true, 2, 0},    {20, true, 10.0f, true, 10, 0},  {28, true, 10.0f, false, 12, 0},
        {60, true, 10.0f, false, 10, 10},  {61, true, 10.0f, false, 10, 3}, {11, false, -50.0f, false, 6, 25},
        {58, false, -50.0f, false, 6, 25}, {16, false, -60.0f, true, 8, 0}, {52, false, -55.0f, true, 11, 0},
        {29, false, 10.0f, false, 2, 0},   {32, true, 10.0f, false, 10, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const myElement* t = getLeObjectElementByUid(game(), c.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->dynamic, c.dynamic);
        EXPECT_FLOAT_EQ(t->translation.z, c.z);
        EXPECT_FLOAT_EQ(t->translation.x, 1.0f);
        EXPECT_EQ(t->can_change_texture, c.canChangeTexture);
        EXPECT_EQ(getLeObjectUDataByUid(game(), c.type), c.tag);
    }
    // The markers have no entry.
    EXPECT_EQ(getLeObjectElementByUid(game(), 7), nullptr);
    // A type without an entry falls back to tag 2, the tag of solid props, so callers get a usable
    // value and need no check of their own.
    EXPECT_EQ(getLeObjectUDataByUid(game(), 7), 2);
    EXPECT_EQ(getLeObjectUDataByUid(game(), 8), 2);
}

TEST_F(PropCatalogueTest, PaletteLookups)
{
    registerLeObjects(game(), loaders());
    // The argument counts visible entries, not table rows: row 0 holds type 2, which is hidden, so
    // palette place 0 is type 40.
    EXPECT_EQ(getVisibleLeObject(game(), 0).uid, 40);
    EXPECT_EQ(getVisibleLeObject(game(), 10).uid, 9);
    EXPECT_EQ(getVisibleLeObject(game(), 27).uid, 60);
    // Past the palette: the entry at that table index; past the table, empty.
    EXPECT_EQ(getVisibleLeObject(game(), 30).uid, game().le_objects[30].uid);
    EXPECT_EQ(getVisibleLeObject(game(), 100).uid, 0);
    EXPECT_EQ(getVisibleLeObject(game(), -1).uid, 0);

    std::vector<int32_t> palette;
    for (int32_t n = 0; n < getVisibleObjectsCount(game()); ++n)
    {
        palette.push_back(getVisibleLeObject(game(), n).uid);
    }
    const std::vector<int32_t> expected = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 9,  50, 51, 10,
                                           28, 56, 57, 30, 32, 11, 58, 15, 17, 16, 25, 52, 31, 60};
    EXPECT_EQ(palette, expected);
}

TEST_F(PropCatalogueTest, PhonesWithoutHighDensityScreensTakeTheLowModels)
{
    registerLeObjects(game(), loaders());
    EXPECT_EQ(getLeObjectElementByUid(game(), 28)->name, "Constant/le_bomb_01_low.pod");
    EXPECT_EQ(getLeObjectElementByUid(game(), 31)->name, "Constant/le_stool_01_lowpoly_n.pod");
    EXPECT_EQ(getLeObjectElementByUid(game(), 32)->name, "Constant/le_moose.pod");

    // Row 33 is picked by position; the assertion on its type stops the test if the rows are ever
    // reordered.
    const PropCatalogueRow& bomb = propCatalogueRows()[33];
    ASSERT_EQ(bomb.type, 28);
    // Either flag alone is enough for the full model; the low one is taken when both are off.
    EXPECT_EQ(propModelPath(bomb, true, false), "Constant/le_bomb_01.pod");
    EXPECT_EQ(propModelPath(bomb, false, true), "Constant/le_bomb_01.pod");
    EXPECT_EQ(propModelPath(bomb, false, false), "Constant/le_bomb_01_low.pod");
}

TEST_F(PropCatalogueTest, PlacementLimitsFollowTheElementTable)
{
    registerLeObjects(game(), loaders());
    auto entry = [](int32_t type)
    {
        for (int32_t i = 0; i < game().le_objects_count; ++i)
        {
            if (game().le_objects[i].uid == type)
                return game().le_objects[i];
        }
        // An unknown type gives an empty entry instead of a stale one.
        return le_object{};
    };
    auto place = [](int32_t type)
    {
        auto* e = new myElement;
        e->type = type;
        game().addElement(e);
    };

    EXPECT_TRUE(canPlaceLeObject(entry(32)));
    place(32);
    EXPECT_FALSE(canPlaceLeObject(entry(32))); // one moose a level

    // The two checkpoint kinds are counted apart: after 24 of each the level holds 48, yet both
    // may still be placed. The 25th of a kind closes that kind and leaves the other open.
    for (int i = 0; i < 24; ++i)
    {
        place(11);
        place(58);
    }
    EXPECT_TRUE(canPlaceLeObject(entry(11)));
    place(11);
    EXPECT_FALSE(canPlaceLeObject(entry(11)));
    EXPECT_TRUE(canPlaceLeObject(entry(58)));
    place(58);
    EXPECT_FALSE(canPlaceLeObject(entry(58)));

    for (int i = 0; i < 200; ++i)
    {
        place(41);
    }
    EXPECT_TRUE(canPlaceLeObject(entry(41))); // no limit

    // The limit follows the elements in the level, so emptying the level makes the moose available
    // again.
    game().clearElements();
    EXPECT_TRUE(canPlaceLeObject(entry(32)));
}

TEST_F(PropCatalogueTest, AFullTableRefusesMoreEntries)
{
    const PropModelLoaders l = loaders();
    // Fills the table to its last slot through the same call that is then expected to refuse. The
    // refused entry must leave the count unchanged and its type must not be found.
    for (int i = 0; i < CatalogueTables::kLeObjectCapacity; ++i)
    {
        addLeObject(game(), l, i, false, "m.pod", "m", 2, false, 0);
    }
    testing::internal::CaptureStdout();
    addLeObject(game(), l, 999, true, "m.pod", "m", 2, false, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[ERROR] addLeObject"), std::string::npos);
    EXPECT_EQ(game().le_objects_count, CatalogueTables::kLeObjectCapacity);
    EXPECT_EQ(getLeObjectElementByUid(game(), 999), nullptr);
}

} // namespace
