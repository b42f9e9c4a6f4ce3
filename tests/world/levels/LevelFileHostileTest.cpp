// Level files from outside: whatever a downloaded file holds, it either loads
// within the tables or is refused as unreadable with the loaded level intact.

#include "LevelFixture.h"

#include "world/LevelPackage.h"

#include <cmath>
#include <functional>

namespace
{

using levels::LevelTest;
using sys::PlistValue;

// Builds level dictionaries in memory, spoils one value or pushes a count past a limit, and checks
// the reader's result code and what is left in GameData. addGroup and levelOf make a plain,
// loadable level for the cases to alter. HostileLevel keeps a small known level loaded and
// compares it after each refusal, so one case cannot prepare the ground for the next. The tests on
// the bare LevelTest fixture clear the table before loading again and probe the exact limits.
void addGroup(PlistValue& d, int i, int type, double x = 0, double y = 0)
{
    // Group 3 gets the keys 3_type, 3_x and 3_y. Angle, texture and mirroring are left out and
    // read as zero.
    const std::string p = std::to_string(i) + "_";
    d.set(p + "type", PlistValue::integer(type));
    d.set(p + "x", PlistValue::real(x));
    d.set(p + "y", PlistValue::real(y));
}

// Groups stand 10 render units apart, so three of them lie at x 0, 10 and 20. No start or finish
// marker is among them unless the type itself is one, so the reader adds two elements of its own.
PlistValue levelOf(int type, int count)
{
    PlistValue d = PlistValue::dictionary();
    for (int i = 0; i < count; ++i)
        addGroup(d, i, type, 10.0 * i, 0);
    d.set("elements_count", PlistValue::integer(count));
    return d;
}

// The name, start and theme set here differ from what the spoiled files would give, so a load that
// stops halfway and leaves some of its values behind is noticed.
class HostileLevel : public LevelTest
{
  protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        g->le_can_edit = true;
        place(40, 1, 2);
        place(11, 3, 4);
        g->levelName = "current";
        g->level_start = {7, 8};
        g->level_theme = 2;
    }

    // The level loaded in SetUp is still there, element for element.
    void expectUntouched()
    {
        // Has to stay an ASSERT: it returns before the two lookups below index an element that is
        // gone. It leaves only this helper, not the calling test.
        ASSERT_EQ(g->propCount, 2);
        EXPECT_EQ(g->elements[0]->type, 40);
        EXPECT_EQ(g->elements[1]->type, 11);
        EXPECT_EQ(g->levelName, "current");
        EXPECT_EQ(g->level_start.x, 7.0);
        EXPECT_EQ(g->level_theme, 2);
    }
};

TEST_F(HostileLevel, FilesThatDoNotFitOrHoldNoNumberAreRefused)
{
    // Apart from the first and last rows, each case is a good one-element level with a single
    // value changed or added, so nothing else can explain the refusal.
    const struct
    {
        const char* what;
        std::function<PlistValue()> make;
    } cases[] = {
        {"4001 elements", [] { return levelOf(40, 4001); }},
        {"NaN x",
         []
         {
             PlistValue d = levelOf(40, 1);
             d.set("0_x", PlistValue::real(std::nan("")));
             return d;
         }},
        {"1e300 y, beyond a float",
         []
         {
             PlistValue d = levelOf(40, 1);
             d.set("0_y", PlistValue::real(1e300));
             return d;
         }},
        {"an infinite start",
         []
         {
             PlistValue d = levelOf(40, 1);
             d.set("level_start_x", PlistValue::real(-INFINITY));
             return d;
         }},
        {"NaN under a key nobody reads",
         []
         {
             PlistValue d = levelOf(40, 1);
             // A value that is not finite refuses the whole file even under a key that has no
             // meaning to the reader.
             d.set("spare", PlistValue::real(std::nan("")));
             return d;
         }},
        {"a numeric string that overflows",
         []
         {
             PlistValue d = levelOf(40, 1);
             // Numeric strings are accepted as numbers, so text is a second way for an infinity to
             // get in.
             d.set("0_x", PlistValue::string("1e999"));
             return d;
         }},
        {"a type beyond int32",
         []
         {
             PlistValue d = levelOf(40, 1);
             // The low 32 bits of this number are all zero, so plain narrowing would turn it into
             // type 0 instead of refusing it.
             d.set("0_type", PlistValue::integer(int64_t(1) << 32));
             return d;
         }},
        {"a version beyond int32",
         []
         {
             PlistValue d = levelOf(40, 1);
             d.set("level_editor_version", PlistValue::real(1e12));
             return d;
         }},
        {"an array, not a dictionary", [] { return PlistValue::array(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(c.make()), kLevelFileUnreadable);
        expectUntouched();
    }
}

TEST_F(HostileLevel, BrokenAndOversizedFilesAreRefused)
{
    const std::string whole = sys::formatPropertyList(levelOf(40, 3));
    // 50 << 20 is 52428800 bytes. The list built around it is well formed, so only its length is
    // unusual.
    const std::string big(size_t(50) << 20, 'n');
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"not XML", "level_save_3.dat\n"},
        {"empty", ""},
        {"a 50 MB element name", "<plist><dict><key>0_name</key><string>" + big + "</string></dict></plist>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = support::TempDataRoots::writeFile(roots.documents(), "hostile.dat", c.bytes);
        EXPECT_EQ(loadLevelFile(*g, *engine, path), kLevelFileUnreadable);
        expectUntouched();
    }
    // A file that does not exist gives the same result code as one that cannot be parsed.
    EXPECT_EQ(loadLevelFile(*g, *engine, roots.documents() + "absent.dat"), kLevelFileUnreadable);
    expectUntouched();
}

TEST_F(HostileLevel, OutOfRangeChoicesAreClampedToTheirTables)
{
    // The two elements from SetUp must go, or indices 0 to 2 below would not be the file's groups.
    g->clearElements();
    PlistValue d = levelOf(40, 3);
    // The upper bound depends on the type: 99 becomes 4 for type 40 but 24 for type 16. Negative
    // values become 0, and themes are held to 0 to 5.
    d.set("0_t", PlistValue::integer(99));
    d.set("1_type", PlistValue::integer(16));
    d.set("1_t", PlistValue::integer(99));
    d.set("2_t", PlistValue::integer(-3));
    d.set("level_theme", PlistValue::integer(9));
    ASSERT_EQ(load(d), kLevelFileLoaded);
    EXPECT_EQ(g->elements[0]->texture_id, 4);
    EXPECT_FALSE(g->elements[0]->dynamic); // drawn in the fifth material, but 99 does not loosen it
    EXPECT_EQ(g->elements[1]->texture_id, 24);
    EXPECT_EQ(g->elements[2]->texture_id, 0);
    EXPECT_EQ(g->level_theme, 5);

    g->clearElements();
    d.set("level_theme", PlistValue::integer(-3));
    ASSERT_EQ(load(d), kLevelFileLoaded);
    EXPECT_EQ(g->level_theme, 0);
}

TEST_F(LevelTest, OnlyTheFilesOwnFifthMaterialLoosensABlock)
{
    // Types 40 and 51 are the ends of the range that texture 4 loosens, and 52 is the first type
    // past it. Only a 4 written in the file counts, not one reached by clamping.
    const struct
    {
        int type;
        int texture;
        bool dynamic;
    } cases[] = {
        {40, 4, true}, {51, 4, true},  {41, 7, false}, {41, 5, false}, {41, 3, false},
        {9, 4, false}, {52, 4, false}, {20, 0, true}, // the small box is loose by its template
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " texture " << c.texture);
        g->clearElements();
        PlistValue d = levelOf(c.type, 1);
        d.set("0_t", PlistValue::integer(c.texture));
        ASSERT_EQ(load(d), kLevelFileLoaded);
        ASSERT_EQ(g->elements[0]->type, c.type);
        EXPECT_EQ(g->elements[0]->dynamic, c.dynamic);
    }
}

TEST_F(LevelTest, TheTablesFillToTheirLastPlace)
{
    // 3998 props and the two markers the reader adds fill the table exactly.
    EXPECT_EQ(load(levelOf(40, 3998)), kLevelFileLoaded);
    EXPECT_EQ(g->propCount, 4000);
    g->clearElements();
    // With the two markers this would make 4001 elements. The refusal leaves the table empty, not
    // partly filled.
    EXPECT_EQ(load(levelOf(40, 3999)), kLevelFileUnreadable);
    EXPECT_EQ(g->propCount, 0);

    // The checkpoint table itself is the bound, not the editor's limit of 25.
    g->le_can_edit = true;
    EXPECT_EQ(load(levelOf(11, 200)), kLevelFileLoaded);
    EXPECT_EQ(g->checkpoint_count, 200);
    g->clearElements();
    // 201 elements are far below the 4000 the element table holds, so it is the checkpoint table
    // that refuses this file.
    EXPECT_EQ(load(levelOf(58, 201)), kLevelFileUnreadable);
    EXPECT_EQ(g->propCount, 0);
    EXPECT_EQ(g->checkpoint_count, 0);
}

TEST_F(LevelTest, MoreOfAKindThanTheEditorPlacesStillReads)
{
    // The editor's palette stops at 25 checkpoints and one moose; a file may hold more.
    g->le_can_edit = true;
    const struct
    {
        int type;
        int count;
    } cases[] = {{11, 26}, {58, 60}, {32, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        g->clearElements();
        ASSERT_EQ(load(levelOf(c.type, c.count)), kLevelFileLoaded);
        EXPECT_EQ(g->propCount, c.count + 2);
    }
}

TEST_F(LevelTest, AHugeCountDoesNotDriveTheReader)
{
    PlistValue d = levelOf(40, 2);
    d.set("elements_count", PlistValue::integer(INT32_MAX));
    // Group numbers may have gaps. The reader must find groups by the keys present, since counting
    // up to the stated total would take over two billion steps. This group still loads, after 0
    // and 1 and before the added markers.
    d.set("2000000000_type", PlistValue::integer(41));
    d.set("007_type", PlistValue::integer(42)); // not a group name the writer makes
    ASSERT_EQ(load(d), kLevelFileLoaded);
    std::vector<int32_t> types;
    for (int32_t i = 0; i < g->propCount; ++i)
        types.push_back(g->elements[i]->type);
    EXPECT_EQ(types, (std::vector<int32_t>{40, 40, 41, 7, 8}));
}

} // namespace
