// Level files: what the writer stores, what the reader makes of it, the
// markers it adds, the checkpoint and mascot rules and the single-key access.

#include "LevelFixture.h"

#include "state/Random.h"
#include "sys/Settings.h"
#include "world/LevelPackage.h"

#include <box2d/box2d.h>

#include <cstdlib>
#include <filesystem>

namespace
{

using levels::addGroup;
using levels::LevelTest;
using sys::PlistValue;

// A level with both markers at the given places (metres in the keys, render
// units in the groups) and the further groups appended after them.
PlistValue markedLevel(double sx, double sy, double fx, double fy)
{
    PlistValue d = PlistValue::dictionary();
    // The same point is written twice in two units: sx = 3 gives 300 in the group and 3 in
    // level_start_x. Type 7 is the start marker and type 8 the finish.
    addGroup(d, 0, 7, sx * 100, sy * 100);
    addGroup(d, 1, 8, fx * 100, fy * 100);
    d.set("elements_count", PlistValue::integer(2));
    d.set("level_start_x", PlistValue::real(sx));
    d.set("level_start_y", PlistValue::real(sy));
    d.set("level_finish_x", PlistValue::real(fx));
    d.set("level_finish_y", PlistValue::real(fy));
    // 6 is the highest version the reader accepts.
    d.set("level_editor_version", PlistValue::integer(6));
    return d;
}

// Takes the next group number from elements_count, which must already be in the dictionary because
// the result of find is used unchecked. After markedLevel the first appended group is number 2.
// Positions are render units here, not metres.
void appendGroup(PlistValue& d, int type, double x, double y, double a = 0, int t = 0, int m = 0)
{
    const int n = int(d.find("elements_count")->asInteger());
    addGroup(d, n, type, x, y, a, t, m);
    d.set("elements_count", PlistValue::integer(n + 1));
}

// Lists types in table order: the file's groups first, then the markers the reader had to add.
std::vector<int32_t> typesInTable(const GameData& g)
{
    std::vector<int32_t> types;
    for (int32_t i = 0; i < g.propCount; ++i)
        types.push_back(g.elements[i]->type);
    return types;
}

TEST_F(LevelTest, EveryKindSurvivesASaveAndALoad)
{
    struct Placed
    {
        int32_t type;
        float x, y, angle;
        int32_t texture;
        bool mirrored;
    };
    // Both markers are placed by hand, so the reader adds none and the table has to come back with
    // exactly these entries.
    std::vector<Placed> placed = {{7, 100, 200, 0, 0, false}, {8, 4100, 250, 0, 0, false}};
    for (const PropCatalogueRow& row : propCatalogueRows())
    {
        const int32_t t = row.type;
        // Type 16 gets x 168, y -52, angle 52.5 and texture 24, its highest. These factors times
        // small whole numbers are exact in a float, which is why the checks after loading can
        // compare with plain equality.
        placed.push_back({t, 10.5f * t, -3.25f * t, 7.5f * (t % 9), t == 16 ? 24 : t % 5, t % 2 == 1});
    }
    for (const Placed& p : placed)
    {
        place(p.type, p.x, p.y, p.angle, p.texture, p.mirrored);
        // Scene meshes share the table with the props and are never saved.
        auto* scene = new myElement;
        // Type 40 is a real prop type as well, so the type alone cannot tell this mesh from a
        // prop. One follows each prop, so the props to be saved are not adjacent in the table.
        scene->name = "ground_tile";
        scene->type = 40;
        g->addElement(scene);
    }
    g->level_start = {1.0, 2.0};
    g->level_start_angle = 12.5f;
    g->level_finish = {41.0, 2.5};
    g->level_theme = 3;
    g->levelDifficulty = 2;
    g->levelWeather = 1;
    // The ampersand and angle brackets have to be escaped in the XML, and the creator's leading
    // spaces must not be trimmed on the way back.
    g->levelName = "Hill & <Dale>";
    g->editlevel_creator = "  two spaces";
    g->editlevel_editor = "Ed";
    ASSERT_TRUE(saveLevel(*g, *engine, false, false));
    // Saving also updates the name held in the slot in memory, without reading the file again.
    EXPECT_EQ(g->save_slots[0].level_name, "Hill & <Dale>");

    g->clearElements();
    // Emptied so that the checks below can only be met by what the file holds.
    g->levelName.clear();
    g->editlevel_creator.clear();
    g->le_can_edit = true; // both checkpoint kinds load
    ASSERT_EQ(loadLevelFile(*g, *engine, roots.documents() + "level_save_3.dat"), kLevelFileLoaded);

    ASSERT_EQ(g->propCount, int32_t(placed.size()));
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const Placed& p = placed[i];
        const myElement& e = *g->elements[i];
        SCOPED_TRACE(p.type);
        // Ids start again at 1 and follow the order of the file.
        EXPECT_EQ(e.uid, int32_t(i) + 1);
        EXPECT_EQ(e.type, p.type);
        EXPECT_EQ(e.translation.x, p.x);
        EXPECT_EQ(e.translation.y, p.y);
        // Depth, bounds and outline come from the current template.
        const myElement* tpl = p.type == 7   ? g->le_start
                               : p.type == 8 ? g->le_finish
                                             : getLeObjectElementByUid(*g, p.type);
        EXPECT_EQ(e.translation.z, tpl->translation.z);
        // The radius, like the second outline value below, is expected to vary with the type, so
        // data taken from another type's template shows up.
        EXPECT_EQ(e.bs_radius, float(p.type));
        EXPECT_EQ(e.angle, p.angle);
        EXPECT_EQ(e.texture_id, p.texture);
        EXPECT_EQ(e.mirrored, p.mirrored);
        EXPECT_EQ(e.name, p.type == 7   ? "le_start"
                          : p.type == 8 ? "le_finish"
                                        : "le_object_" + std::to_string(p.type));
        // A count of 2 covers four floats, read at indices 0 to 3. The ASSERT keeps those reads
        // inside the outline.
        ASSERT_EQ(e.edge_count, 2);
        EXPECT_EQ(e.getEdge(0), -0.2f);
        EXPECT_EQ(e.getEdge(1), -0.1f * p.type);
        EXPECT_EQ(e.getEdge(2), -0.4f);
        EXPECT_EQ(e.getEdge(3), -0.3f);
        // Two rules can make a prop dynamic: its template type, or texture 4 on types 40 to 51.
        // Type 44 would get texture 44 % 5 = 4 and be loosened, while type 40 gets 0 and is not.
        const bool texturedDynamic = p.texture == 4 && p.type >= 40 && p.type <= 51;
        EXPECT_EQ(e.dynamic, isDynamicTemplateType(p.type) || texturedDynamic);
        // Stays 2 for a type that has no catalogue row.
        int32_t tag = 2;
        for (const PropCatalogueRow& row : propCatalogueRows())
            if (row.type == p.type)
                tag = row.tag;
        EXPECT_EQ(e.user_data, tag);
    }
    ASSERT_EQ(g->checkpoint_count, 2);
    EXPECT_EQ(g->checkpoints[0].type, 11);
    EXPECT_EQ(g->checkpoints[1].type, 58);
    // A checkpoint refers to its prop by id, so the id must lead back to an element of the same
    // type.
    EXPECT_EQ(g->getElementById(g->checkpoints[0].prop_id)->type, 11);
    // Checkpoints are kept in metres: 10.5 * 11 = 115.5 render units become 1.155.
    EXPECT_DOUBLE_EQ(g->checkpoints[0].position.x, 0.01 * double(10.5f * 11));
    EXPECT_EQ(g->level_start.x, 1.0);
    EXPECT_EQ(g->level_start.y, 2.0);
    EXPECT_EQ(g->level_start_angle, 12.5f);
    EXPECT_EQ(g->level_finish.x, 41.0);
    EXPECT_EQ(g->level_finish.y, 2.5);
    EXPECT_EQ(g->level_theme, 3);
    EXPECT_EQ(g->levelDifficulty, 2);
    EXPECT_EQ(g->levelWeather, 1);
    EXPECT_EQ(g->levelName, "Hill & <Dale>");
    EXPECT_EQ(g->actual_level_name, "Hill & <Dale>");
    EXPECT_EQ(g->editlevel_creator, "  two spaces");
    // Each type was placed once, so the totals counted during the load are one coin and one
    // pumpkin.
    EXPECT_EQ(g->race_all_coins_count, 1);
    EXPECT_EQ(g->race_all_pumpkins_count, 1);
    EXPECT_EQ(g->le_cam_pos.x, 1.0);
    EXPECT_EQ(g->le_cam_pos.y, 2.0);
}

TEST_F(LevelTest, TheWriterStoresEachKeyWithItsKind)
{
    place(40, 12.5f, -7.0f, 45.0f, 4, true);
    // The marker for no time is stored as the real 2147483648, checked below.
    g->save_slots[0].creator_best_time = kNoCreatorTime;
    engine->lightDirection[0] = -0.5f;
    g->editlevel_editor = "Ed";
    ASSERT_TRUE(saveLevel(*g, *engine, false, false));
    const auto d = sys::readPropertyListFile(roots.documents() + "level_save_3.dat", kMaxLevelFileBytes);
    ASSERT_TRUE(d);
    using K = PlistValue::Kind;
    const std::pair<const char*, K> kinds[] = {
        {"0_type", K::Integer},
        {"0_x", K::Real},
        {"0_y", K::Real},
        {"0_a", K::Real},
        {"0_t", K::Integer},
        {"0_m", K::Integer},
        {"elements_count", K::Integer},
        {"level_start_x", K::Real},
        {"level_start_angle", K::Real},
        {"level_finish_y", K::Real},
        {"best_time", K::Real},
        {"level_theme", K::Integer},
        {"levelDifficulty", K::Integer},
        {"levelWeather", K::Integer},
        {"levelName", K::String},
        {"levelCreator", K::String},
        {"levelEditor", K::String},
        {"light_dir_z", K::Real},
        {"level_editor_version", K::Integer},
    };
    for (const auto& [key, kind] : kinds)
    {
        ASSERT_NE(d->find(key), nullptr) << key;
        EXPECT_EQ(d->find(key)->kind(), kind) << key;
    }
    // Comparing the size makes an extra key fail too. With 19 keys in the table and the four named
    // here, the writer must store exactly 23.
    EXPECT_EQ(d->size(), std::size(kinds) + 4); // and level_start_y, level_finish_x, light_dir_x, light_dir_y
    EXPECT_EQ(d->find("best_time")->asReal(), 2147483648.0);
    EXPECT_EQ(d->find("0_m")->asInteger(), 1);
    EXPECT_EQ(d->find("0_t")->asInteger(), 4);
    EXPECT_EQ(d->find("light_dir_x")->asReal(), -0.5);
    EXPECT_EQ(d->find("levelEditor")->asString(), "Ed");
    EXPECT_EQ(d->find("level_editor_version")->asInteger(), 6);
    // Only the start has an angle in the file.
    EXPECT_EQ(d->find("level_finish_angle"), nullptr);
}

TEST_F(LevelTest, AFileWithoutMarkersGetsThemAtTheOriginAndFiveMetresOn)
{
    PlistValue d = PlistValue::dictionary();
    d.set("elements_count", PlistValue::integer(0));
    // Values left from an earlier level, which the load has to replace even though the file names
    // no finish.
    g->level_finish = {99, 99};
    ASSERT_EQ(load(d), kLevelFileLoaded);
    EXPECT_EQ(g->level_start.x, 0.0);
    EXPECT_EQ(g->level_start.y, 0.0);
    EXPECT_EQ(g->level_finish.x, 5.0);
    EXPECT_EQ(g->level_finish.y, 0.0);
    ASSERT_EQ(g->propCount, 2);
    const myElement& s = *g->elements[0];
    const myElement& f = *g->elements[1];
    EXPECT_EQ(s.type, 7);
    EXPECT_EQ(s.translation.x, 0.0f);
    EXPECT_EQ(s.translation.z, g->le_start->translation.z);
    // Markers the reader adds itself carry the tags 4 for the start and 5 for the finish, and have
    // no outline.
    EXPECT_EQ(s.user_data, 4);
    EXPECT_EQ(s.edge_count, 0);
    EXPECT_EQ(s.name, "le_start");
    EXPECT_EQ(f.type, 8);
    // The finish is 5 metres on, which is 500 render units.
    EXPECT_EQ(f.translation.x, 500.0f);
    EXPECT_EQ(f.translation.y, 0.0f);
    EXPECT_EQ(f.user_data, 5);
    EXPECT_EQ(f.edge_count, 0);
}

TEST_F(LevelTest, AFinishOnTheStartMovesTenMetresUpButItsMarkerStays)
{
    // With start and finish both at (3, 4), the finish point becomes (3, 14) while the marker
    // element stays at 400 render units.
    ASSERT_EQ(load(markedLevel(3, 4, 3, 4)), kLevelFileLoaded);
    EXPECT_EQ(g->level_finish.x, 3.0);
    EXPECT_EQ(g->level_finish.y, 14.0);
    EXPECT_EQ(g->elements[1]->translation.y, 400.0f);

    g->clearElements();
    // Half a metre between the two is enough for the finish to be left where it is.
    ASSERT_EQ(load(markedLevel(3, 4, 3, 4.5)), kLevelFileLoaded);
    EXPECT_EQ(g->level_finish.y, 4.5);
}

TEST_F(LevelTest, VersionsAboveSixAreRefusedAndAMissingOneLoads)
{
    const struct
    {
        std::optional<int64_t> version;
        int32_t result;
    } cases[] = {{std::nullopt, kLevelFileLoaded},
                 {0, kLevelFileLoaded},
                 {6, kLevelFileLoaded},
                 {7, kLevelFileTooNew},
                 {-1, kLevelFileTooNew}};
    for (const auto& c : cases)
    {
        g->clearElements();
        g->levelName = "before";
        PlistValue d = markedLevel(0, 0, 5, 0);
        d.set("levelName", PlistValue::string("after"));
        if (c.version)
            d.set("level_editor_version", PlistValue::integer(*c.version));
        else
            d = [&]
            {
                // markedLevel always writes the version, so leaving it out means copying the other
                // entries. The lambda finishes reading d before its result is assigned to it.
                PlistValue copy = PlistValue::dictionary();
                for (const auto& [k, v] : *d.dictionaryEntries())
                    if (k != "level_editor_version")
                        copy.set(k, v);
                return copy;
            }();
        EXPECT_EQ(load(d), c.result);
        // The version has to be judged before anything is applied: after a refusal the old name
        // stands and the table is still empty.
        EXPECT_EQ(g->levelName, c.result == kLevelFileLoaded ? "after" : "before");
        EXPECT_EQ(g->propCount, c.result == kLevelFileLoaded ? 2 : 0);
    }
}

TEST_F(LevelTest, CheckpointsFollowTheModeOutsideTheEditor)
{
    // Mode 0 keeps type 11 only, mode 1 keeps both types and mode 2 drops both, except that levels
    // 132, 303 and 305 keep type 11. While editing, both load whatever the mode.
    const struct
    {
        bool editing;
        int32_t mode;
        int32_t luid;
        bool some;  // type 11
        bool extra; // type 58
    } cases[] = {
        {false, 0, 1, true, false},    {false, 1, 1, true, true},    {false, 2, 1, false, false},
        {false, 2, 132, true, false},  {false, 2, 303, true, false}, {false, 2, 305, true, false},
        {false, 2, 304, false, false}, {true, 2, 1, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.editing << " " << c.mode << " " << c.luid);
        g->clearElements();
        // Added after the clear, so it is still in the table when the load begins. The exact count
        // below shows that the reader dropped it.
        g->addCheckpoint({9, 9}, 0, 999, 11); // the previous level's
        g->le_can_edit = c.editing;
        g->player_checkpoints = c.mode;
        g->actual_luid = c.luid;
        PlistValue d = markedLevel(0, 0, 50, 0);
        appendGroup(d, 11, 1000, 0, 15);
        appendGroup(d, 58, 2000, 0);
        ASSERT_EQ(load(d), kLevelFileLoaded);
        const auto types = typesInTable(*g);
        EXPECT_EQ(std::count(types.begin(), types.end(), 11), c.some ? 1 : 0);
        EXPECT_EQ(std::count(types.begin(), types.end(), 58), c.extra ? 1 : 0);
        ASSERT_EQ(g->checkpoint_count, int32_t(c.some) + int32_t(c.extra));
        if (c.some)
        {
            // The type 11 group comes first in the file, so when it is kept it is checkpoint 0.
            // Its x of 1000 render units reads as 10 metres.
            const checkpoint cp = g->getCheckpoint(0);
            EXPECT_EQ(cp.position.x, 10.0);
            EXPECT_EQ(cp.angle, 15.0f);
            EXPECT_EQ(g->getElementById(cp.prop_id)->type, 11);
        }
    }
}

TEST_F(LevelTest, ACollectedGoldenMascotIsLeftOut)
{
    // The collected flag is recorded for the same number, 27, so it applies to the level being
    // loaded. It must be set before the load, which decides then whether to place the mascot.
    g->actual_luid = 27;
    for (bool collected : {false, true})
    {
        g->clearElements();
        g->setGoldenKostrel(0, 27, collected);
        PlistValue d = markedLevel(0, 0, 50, 0);
        appendGroup(d, 59, 700, 100);
        ASSERT_EQ(load(d), kLevelFileLoaded);
        const auto types = typesInTable(*g);
        EXPECT_EQ(std::count(types.begin(), types.end(), 59), collected ? 0 : 1);
    }
}

TEST_F(LevelTest, TwoStartMarkersAreBothPlacedAndTheCameraTakesTheSecond)
{
    PlistValue d = markedLevel(1, 1, 50, 0);
    appendGroup(d, 7, 3000, 400);
    appendGroup(d, 4242, 1, 1); // no catalogue entry: skipped
    ASSERT_EQ(load(d), kLevelFileLoaded);
    EXPECT_EQ(typesInTable(*g), (std::vector<int32_t>{7, 8, 7}));
    // The second marker's 3000 and 400 render units put the camera at (30, 4), while the start
    // point itself still comes from level_start_x.
    EXPECT_EQ(g->le_cam_pos.x, 30.0);
    EXPECT_EQ(g->le_cam_pos.y, 4.0);
    EXPECT_EQ(g->level_start.x, 1.0);
}

TEST_F(LevelTest, NumbersOfAnyKindAreCoercedAndMissingKeysReadZero)
{
    PlistValue d = PlistValue::dictionary();
    // Counts, types and names all pass through the same lenient reading: "3" is a count, 2.7
    // becomes theme 2 and the integer 42 becomes the name "42".
    d.set("elements_count", PlistValue::string("3"));
    d.set("0_type", PlistValue::real(40.9));      // truncated
    d.set("0_x", PlistValue::integer(250));       // an integer where a real belongs
    d.set("0_y", PlistValue::string(" -12.5 m")); // a numeric string
    d.set("0_a", PlistValue::string("steep"));    // not numeric: 0
    d.set("0_t", PlistValue::boolean(true));
    d.set("1_type", PlistValue::integer(41)); // nothing else: zeros
    d.set("2_type", PlistValue::array());     // not a number: type 0, skipped
    d.set("level_start_x", PlistValue::string("2"));
    d.set("level_theme", PlistValue::real(2.7));
    d.set("levelName", PlistValue::integer(42));
    d.set("unknown", PlistValue::dictionary());
    ASSERT_EQ(load(d), kLevelFileLoaded);
    // The third group has type 0 and is skipped, so only the first two come from the file. The
    // ASSERT guards the two lookups that follow.
    ASSERT_GE(g->propCount, 2);
    const myElement& a = *g->elements[0];
    EXPECT_EQ(a.type, 40);
    EXPECT_EQ(a.translation.x, 250.0f);
    EXPECT_EQ(a.translation.y, -12.5f);
    EXPECT_EQ(a.angle, 0.0f);
    EXPECT_EQ(a.texture_id, 1);
    const myElement& b = *g->elements[1];
    EXPECT_EQ(b.type, 41);
    EXPECT_EQ(b.translation.x, 0.0f);
    EXPECT_FALSE(b.mirrored);
    EXPECT_EQ(g->level_theme, 2);
    EXPECT_EQ(g->levelName, "42");
    // Markers added: no start among the groups puts the start at the origin.
    EXPECT_EQ(typesInTable(*g), (std::vector<int32_t>{40, 41, 7, 8}));
    // The file says 2 for the start, but with no start marker among its groups that value is
    // replaced.
    EXPECT_EQ(g->level_start.x, 0.0);
}

TEST_F(LevelTest, ThemeSetsGravityAndEveryLevelTakesTheFixedLight)
{
    b2World world(b2Vec2(0, 0));
    g->myWorld = &world;
    // Gravity acts along negative x with y at zero, because the physics world is turned by a
    // quarter against the level. Theme 5 pulls with 3 and theme 2 with 9.81.
    for (const auto& [theme, gx, iphone4s] : {std::tuple{5, -3.0f, false}, std::tuple{2, -9.81f, true}})
    {
        g->clearElements();
        g->deviceIsIphone4S = iphone4s;
        PlistValue d = markedLevel(0, 0, 5, 0);
        d.set("level_theme", PlistValue::integer(theme));
        // The light stored in the file is ignored. The x and z parts used instead depend on the
        // device flag, and y is the same for both.
        d.set("light_dir_x", PlistValue::real(1.0));
        ASSERT_EQ(load(d), kLevelFileLoaded);
        EXPECT_EQ(world.GetGravity().x, gx);
        EXPECT_EQ(world.GetGravity().y, 0.0f);
        const float expected[3] = {iphone4s ? -0.242525f : -0.042525f, -0.990755f,
                                   iphone4s ? -0.208824f : 0.128824f};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(engine->lightDirection[i], expected[i]);
            EXPECT_EQ(engine->defaultLightDirection[i], expected[i]);
        }
    }
    // The world lives on this function's stack, so the pointer to it must not outlast the test.
    g->myWorld = nullptr;
}

TEST_F(LevelTest, OneLoadInTwentyDrawsTheSkull)
{
    // The roll is the next rand() after the file is read.
    int skullSeed = -1, plainSeed = -1;
    // Looks for one seed on each side of the 0.05 threshold by repeating the roll the reader
    // makes. Seeding again with the same number just before the load repeats that first rand(), so
    // another rand() call ahead of the roll would break the test.
    for (int seed = 1; seed < 1000 && (skullSeed < 0 || plainSeed < 0); ++seed)
    {
        std::srand(unsigned(seed));
        const bool skull = floatInRangeFromRand(0.0f, 1.0f, std::rand()) < 0.05f;
        (skull ? skullSeed : plainSeed) = seed;
    }
    ASSERT_GE(skullSeed, 0);
    for (const auto& [seed, skull] : {std::pair{skullSeed, true}, std::pair{plainSeed, false}})
    {
        g->clearElements();
        std::srand(unsigned(seed));
        ASSERT_EQ(load(markedLevel(0, 0, 5, 0)), kLevelFileLoaded);
        EXPECT_EQ(g->is_skull, skull);
    }
}

TEST_F(LevelTest, SingleKeysReadAsTextAndTheCreatorIsRewrittenInPlace)
{
    const std::string missing = roots.documents() + "missing.dat";
    EXPECT_EQ(loadLevelName(missing), "");
    EXPECT_FALSE(saveLevelCreator("X", missing));
    // A failed rewrite must not leave a new file behind.
    EXPECT_FALSE(std::filesystem::exists(missing));

    PlistValue d = markedLevel(0, 0, 5, 0);
    d.set("levelName", PlistValue::string("Loop"));
    d.set("levelEditor", PlistValue::string("Ed"));
    const std::string path = writeLevel(d);
    EXPECT_EQ(loadLevelName(path), "Loop");
    EXPECT_EQ(loadLevelCreator(path), "");
    EXPECT_EQ(loadLevelEditor(path), "Ed");

    ASSERT_TRUE(saveLevelCreator("K7QX", path));
    EXPECT_EQ(loadLevelCreator(path), "K7QX");
    const auto back = sys::readPropertyListFile(path, kMaxLevelFileBytes);
    ASSERT_TRUE(back);
    // The expected result is the original list plus this one key. Comparing whole lists shows that
    // the rewrite changed nothing else.
    d.set("levelCreator", PlistValue::string("K7QX"));
    EXPECT_EQ(*back, d);

    const std::string notADictionary = roots.documents() + "array.dat";
    ASSERT_TRUE(sys::writePropertyListFile(notADictionary, PlistValue::array()));
    // The bytes are kept so that the refusal can be shown to leave the file exactly as it was.
    const std::string before = support::TempDataRoots::readFile(notADictionary);
    EXPECT_FALSE(saveLevelCreator("X", notADictionary));
    EXPECT_EQ(support::TempDataRoots::readFile(notADictionary), before);
}

TEST_F(LevelTest, DatesOfEveryYearSurviveARewrittenCreator)
{
    for (const char* date :
         {"0001-01-01T00:00:00Z", "0999-12-31T23:59:59Z", "1970-01-01T00:00:00Z", "9999-12-31T23:59:59Z"})
    {
        SCOPED_TRACE(date);
        std::string text = sys::formatPropertyList(markedLevel(0, 0, 5, 0));
        const size_t dict = text.find("<dict>\n");
        ASSERT_NE(dict, std::string::npos);
        // The marker text "<dict>\n" is 7 characters long, so the date goes in as the first entry
        // of the dictionary.
        text.insert(dict + 7, std::string("\t<key>made</key>\n\t<date>") + date + "</date>\n");
        const std::string path = support::TempDataRoots::writeFile(roots.documents(), "dated.dat", text);

        // Rewriting the creator parses the whole list and formats it again, so the date makes a
        // full round trip. A year such as 0001 is only found again if it keeps its leading zeros.
        ASSERT_TRUE(saveLevelCreator("K7QX", path));
        EXPECT_EQ(loadLevelCreator(path), "K7QX");
        EXPECT_NE(support::TempDataRoots::readFile(path).find(date), std::string::npos);
        g->clearElements();
        EXPECT_EQ(loadLevelFile(*g, *engine, path), kLevelFileLoaded);
    }
}

TEST_F(LevelTest, ARealBeyondADoubleIsRefusedAndOneBelowReadsZero)
{
    const struct
    {
        const char* real;
        int32_t result;
    } cases[] = {
        {"1e400", kLevelFileUnreadable}, {"-1e400", kLevelFileUnreadable}, {"1e-400", kLevelFileLoaded}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.real);
        std::string text = sys::formatPropertyList(markedLevel(0, 0, 5, 0));
        // A double cannot hold 1e400, so the digits are put straight into the text instead of
        // going through a PlistValue. The key is one the reader has no use for, yet the value
        // still refuses the file.
        text.insert(text.find("<dict>\n") + 7,
                    std::string("\t<key>spare</key>\n\t<real>") + c.real + "</real>\n");
        const std::string path = support::TempDataRoots::writeFile(roots.documents(), "huge.dat", text);
        g->clearElements();
        EXPECT_EQ(loadLevelFile(*g, *engine, path), c.result);
    }
}

TEST_F(LevelTest, SavingWithAPackageWritesOneEntryOfTheLevelFile)
{
    place(7, 0, 0);
    place(8, 500, 0);
    // The last argument asks for the package. Its one entry must match the level file byte for
    // byte.
    ASSERT_TRUE(saveLevel(*g, *engine, false, true));
    const std::string dat = support::TempDataRoots::readFile(roots.documents() + "level_save_3.dat");
    const std::string zip = support::TempDataRoots::readFile(roots.documents() + "level_save_3.zip");
    std::string inside;
    ASSERT_EQ(readLevelPackage(zip, sys::levelPackagePassword(), inside), PackageResult::Ok);
    EXPECT_EQ(inside, dat);
}

TEST_F(LevelTest, AFailedWriteIsReportedAndLeavesNoStalePackage)
{
    const std::string stale = roots.documents() + "level_save_3.zip";
    support::TempDataRoots::writeFile(roots.documents(), "level_save_3.zip", "old package");
    // The level file's name is taken by a folder, so it cannot be written.
    std::filesystem::create_directory(roots.documents() + "level_save_3.dat");
    EXPECT_FALSE(saveLevel(*g, *engine, false, false));
    // The level file fails before there is anything to pack. The old zip has to be gone
    // afterwards, or it would pass for a package of the current level.
    EXPECT_FALSE(saveLevel(*g, *engine, false, true));
    EXPECT_FALSE(std::filesystem::exists(stale));

    engine->documentsPath.assign("");
    EXPECT_FALSE(saveLevel(*g, *engine, false, false));
}

} // namespace
