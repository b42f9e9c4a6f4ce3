// The downloaded-level list: registering a level again, the tabs' views of
// the list, removal, the age texts and the newest-first order.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/UserLevels.h"
#include "support/TempDataRoots.h"

namespace
{

std::unique_ptr<UserLevelTables> freshTables()
{
    return std::make_unique<UserLevelTables>(); // too big for the stack
}

// No date_downloaded is set here, so a date seen later was put there by the list or by the test
// itself. An empty code or name is stored as an empty string, not left out.
DownloadedLevelEntry entry(int64_t id, const std::string& code, int32_t tab, const std::string& name)
{
    DownloadedLevelEntry e = DownloadedLevelEntry::dictionary();
    e.set("id", sys::PlistValue::integer(id));
    e.set("ids", sys::PlistValue::string(code));
    e.set("difficulty", sys::PlistValue::integer(tab));
    e.set("name", sys::PlistValue::string(name));
    return e;
}

std::string field(const DownloadedLevelEntry& e, const char* key)
{
    const sys::PlistValue* v = e.find(key);
    return v ? std::string(v->asString()) : "<none>";
}

// The ids come in list order, so one comparison checks contents, count and order together. Each
// listed entry must have an "id", since the result of find is used without a null check.
std::vector<int64_t> ids(const UserLevelTables& t)
{
    std::vector<int64_t> out;
    for (int32_t i = 0; i < t.downloaded_levels_count; ++i)
        out.push_back(t.downloaded_levels[i].find("id")->asInteger());
    return out;
}

TEST(DownloadedLevels, RegisteringACodeAgainReplacesItsEntryInPlace)
{
    auto t = freshTables();
    t->addLevelToDownloadedList(entry(1500, "abcd", 2, "Cliffs"));
    t->addLevelToDownloadedList(entry(1600, "efgh", 4, "Pit"));
    // Registering without the second argument adds no date, so the date found further down must
    // come from the later call that passes true.
    ASSERT_EQ(t->downloaded_levels[0].find("date_downloaded"), nullptr);

    // Offered again from a typed code: same place, new tab, date now, the
    // old name kept since the new one is empty.
    EXPECT_TRUE(t->addLevelToDownloadedList(entry(1500, "abcd", 4, ""), true));
    ASSERT_EQ(t->downloaded_levels_count, 2);
    const DownloadedLevelEntry& e = t->downloaded_levels[0];
    EXPECT_EQ(field(e, "name"), "Cliffs");
    EXPECT_EQ(e.find("difficulty")->asInteger(), 4);
    ASSERT_NE(e.find("date_downloaded"), nullptr);
    EXPECT_TRUE(e.find("date_downloaded")->isDate());

    // A new name wins; a code differing only in case is another level.
    t->addLevelToDownloadedList(entry(1500, "abcd", 4, "Cliffs II"), true);
    EXPECT_EQ(field(t->downloaded_levels[0], "name"), "Cliffs II");
    t->addLevelToDownloadedList(entry(1500, "ABCD", 4, "Loud"), true);
    // The third entry shares id 1500 with the first and is still appended: when a code is present,
    // the code decides the match and not the id.
    EXPECT_EQ(ids(*t), (std::vector<int64_t>{1500, 1600, 1500}));
}

// The first two entries share the empty code, so matching on code alone would let 1700 overwrite
// 1500. The id keeps them apart, and the last call finds position 0 again and keeps its name
// because the new one is empty.
TEST(DownloadedLevels, LevelsWithoutACodeMatchOnTheirId)
{
    auto t = freshTables();
    t->addLevelToDownloadedList(entry(1500, "", 1, "One"), true);
    t->addLevelToDownloadedList(entry(1700, "", 1, "Two"), true);
    t->addLevelToDownloadedList(entry(1800, "wxyz", 1, "Coded"), true);
    t->addLevelToDownloadedList(entry(1500, "", 1, ""), true);
    ASSERT_EQ(ids(*t), (std::vector<int64_t>{1500, 1700, 1800}));
    EXPECT_EQ(field(t->downloaded_levels[0], "name"), "One");
    EXPECT_EQ(field(t->downloaded_levels[1], "name"), "Two");
}

TEST(DownloadedLevels, AFullListRefusesANewLevelButStillReplacesAListedOne)
{
    auto t = freshTables();
    // Entry i gets id 2000 + i and code "c" followed by i, so the level 2005 with code "c5" used
    // below sits at position 5.
    for (int32_t i = 0; i < kDownloadedLevelCapacity; ++i)
        t->addLevelToDownloadedList(entry(2000 + i, "c" + std::to_string(i), 4, "n"));
    EXPECT_FALSE(t->addLevelToDownloadedList(entry(9999, "new1", 4, "x"), true));
    // A listed code has to be looked up before the capacity check, otherwise a full list would
    // refuse this update as well.
    EXPECT_TRUE(t->addLevelToDownloadedList(entry(2005, "c5", 4, "renamed"), true));
    EXPECT_EQ(t->downloaded_levels_count, kDownloadedLevelCapacity);
    EXPECT_EQ(field(t->downloaded_levels[5], "name"), "renamed");
}

TEST(DownloadedLevels, TabsSeeTheirOwnEntriesInListOrder)
{
    auto t = freshTables();
    t->addLevelToDownloadedList(entry(1501, "aaab", 1, "medium"));
    t->addLevelToDownloadedList(entry(1502, "aaac", 4, "first code"));
    t->addLevelToDownloadedList(entry(1503, "aaad", 4, "second code"));

    EXPECT_EQ(t->getDownloadedLevelsCount(4), 2);
    EXPECT_EQ(t->getDownloadedLevelsCount(2), 0);
    // The values are positions in the whole list, not level ids: 1502 and 1503 stand at 1 and 2,
    // behind the entry of tab 1.
    EXPECT_EQ(t->getDownloadedLevelsIds(4), (std::vector<int32_t>{1, 2}));
    // The second argument counts within the tab, so (4, 0) is list position 1. The result points
    // into the table itself, and an index outside the tab's entries gives null.
    EXPECT_EQ(t->getDownloadedLevel(4, 0), &t->downloaded_levels[1]);
    EXPECT_EQ(t->getDownloadedLevel(4, 1), &t->downloaded_levels[2]);
    EXPECT_EQ(t->getDownloadedLevel(4, 2), nullptr);
    EXPECT_EQ(t->getDownloadedLevel(4, -1), nullptr);
    EXPECT_TRUE(t->isDownloadedLevel(0, 1501)) << "any tab";
    EXPECT_FALSE(t->isDownloadedLevel(4, 1504));

    // Removing the first code level takes position 1; nothing past the end.
    t->removeUnofficialLevelFromDownloadedList(0);
    EXPECT_EQ(ids(*t), (std::vector<int64_t>{1501, 1503}));
    // One entry with difficulty 4 is left, so index 1 is already past the end, although list
    // position 1 exists. The two calls after it take plain list positions, and 2 is just past the
    // two remaining entries.
    t->removeUnofficialLevelFromDownloadedList(1);
    t->removeLevelFromDownloadedList(2);
    t->removeLevelFromDownloadedList(-1);
    EXPECT_EQ(ids(*t), (std::vector<int64_t>{1501, 1503}));
    t->removeLevelFromDownloadedList(0);
    EXPECT_EQ(ids(*t), (std::vector<int64_t>{1503}));
}

TEST(DownloadedLevels, AgeTexts)
{
    // The pairs sit on the edges between units. Parts of a unit are dropped, as 3599 / 60 = 59.98
    // gives 59 minutes. Weeks run until 31 days (2678400) are reached, yet the month count is not
    // whole 31-day months: 31535999 / 2678400 is about 11.8 and the text says 12. Only minutes,
    // hours and days have a special text for one.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "just now"},           {9, "just now"},
        {10, "10 seconds ago"},    {60, "a minute ago"},
        {120, "2 minutes ago"},    {3599, "59 minutes ago"},
        {3600, "an hour ago"},     {7200, "2 hours ago"},
        {86400, "yesterday"},      {172800, "2 days ago"},
        {604800, "1 weeks ago"},   {2678399, "4 weeks ago"},
        {2678400, "1 months ago"}, {31535999, "12 months ago"},
        {31536000, "1 years ago"}, {-3600, "an hour ago"}, // a date in the future counts by its distance
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(downloadedAgeText(seconds), text) << seconds;
}

TEST(DownloadedLevels, TheCopyCarriesItsAgeAndTheOrderPutsTheNewestFirst)
{
    auto t = freshTables();
    const double now = 1.0e9;
    // A negative age leaves the date out. The extra half second keeps the difference clear of a
    // whole number, so floating-point rounding cannot drop it below the wanted age: 600 becomes
    // 600.5 and still reads as 10 minutes. Registering without the second argument keeps the date
    // given here.
    auto dated = [&](int64_t id, double age)
    {
        DownloadedLevelEntry e = entry(id, "c" + std::to_string(id), 4, "n");
        if (age >= 0)
            e.set("date_downloaded", sys::PlistValue::date(now - age - 0.5));
        t->addLevelToDownloadedList(e);
    };
    dated(1, 600);
    dated(2, -1); // never dated
    dated(3, 5);
    dated(4, 86400);

    EXPECT_EQ(field(t->getLevelFromDownloadedList(0, now), "addded_ago"), "10 minutes ago");
    EXPECT_EQ(field(t->getLevelFromDownloadedList(1, now), "addded_ago"), "");
    EXPECT_EQ(t->downloaded_levels[0].find("addded_ago"), nullptr) << "the stored entry is left alone";
    // Position 4 is one past the four entries and yields an empty dictionary.
    EXPECT_EQ(t->getLevelFromDownloadedList(4, now).size(), 0u);

    t->orderDownloadedLevels(now);
    // By age this is 5, 600 and 86400 seconds, and the entry without a date goes last.
    EXPECT_EQ(ids(*t), (std::vector<int64_t>{3, 1, 4, 2}));
}

TEST(DownloadedLevels, RemovingALevelsFilesTakesItsFolderAndNothingElse)
{
    support::TempDataRoots roots;
    const std::string docs = roots.documents();
    for (const char* name : {"1500.dat", "1500.zip", "1500.png"})
        support::TempDataRoots::writeFile(docs, std::string("downloaded/1500/") + name, "x");
    const std::string other = support::TempDataRoots::writeFile(docs, "downloaded/1501/1501.dat", "y");

    removeDownloadedLevelFiles(docs, 1500);
    struct stat st;
    // A non-zero result from stat means the folder is gone. The path is joined without a
    // separator, so docs has to end in a slash, or this check would pass for the wrong reason.
    EXPECT_NE(::stat((docs + "downloaded/1500").c_str(), &st), 0);
    EXPECT_EQ(::stat(other.c_str(), &st), 0);
    // Level 1501 does exist under docs, so this shows that an empty root does not lead to its
    // files.
    removeDownloadedLevelFiles("", 1501);
    EXPECT_EQ(::stat(other.c_str(), &st), 0);
}

} // namespace
