// The list of levels fetched from the online level service, each filed under
// the list tab that offered it.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "state/UserLevels.h"

namespace
{

// Loops over the list take their bound from here, so a count outside the table does not lead past
// the array: -3 gives 0, and a count above the capacity gives the capacity.
int32_t listed(int32_t count)
{
    return std::clamp(count, 0, kDownloadedLevelCapacity);
}

std::string_view textOf(const DownloadedLevelEntry& e, std::string_view key)
{
    const sys::PlistValue* v = e.find(key);
    return v ? v->asString() : std::string_view();
}

int64_t integerOf(const DownloadedLevelEntry& e, std::string_view key, int64_t none)
{
    const sys::PlistValue* v = e.find(key);
    return v ? v->asInteger() : none;
}

// An entry without a difficulty belongs to no tab, not to tab 0.
bool filedUnder(const DownloadedLevelEntry& e, int32_t tab)
{
    const sys::PlistValue* d = e.find("difficulty");
    return d && d->asInteger() == tab;
}

// The same level: by code, or by id where the new entry has no code (an
// empty code would otherwise match every other codeless entry).
bool sameLevel(const DownloadedLevelEntry& stored, const DownloadedLevelEntry& entry)
{
    const std::string_view code = textOf(entry, "ids");
    if (!code.empty())
        return textOf(stored, "ids") == code;
    // The fallbacks differ, -1 against -2, so two entries that both lack an id are not taken for
    // the same level.
    return textOf(stored, "ids").empty() && integerOf(stored, "id", -1) == integerOf(entry, "id", -2);
}

std::string formatted(const char* format, int64_t n)
{
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<long long>(n));
    return text;
}

} // namespace

bool UserLevelTables::addLevelToDownloadedList(const DownloadedLevelEntry& entry)
{
    if (downloaded_levels_count < 0 || downloaded_levels_count >= kDownloadedLevelCapacity)
        return false;
    downloaded_levels[downloaded_levels_count] = entry;
    ++downloaded_levels_count;
    return true;
}

// Replaces each stored copy of the level and appends only when there is none, so a full list still
// accepts an update. The entry is taken by value because its date and name may be changed before
// it is stored.
bool UserLevelTables::addLevelToDownloadedList(DownloadedLevelEntry entry, bool stampDate)
{
    if (stampDate)
        entry.set("date_downloaded", sys::PlistValue::date(double(std::time(nullptr))));
    bool replaced = false;
    for (int32_t i = 0; i < listed(downloaded_levels_count); ++i)
    {
        if (!sameLevel(downloaded_levels[i], entry))
            continue;
        // Of the old entry only a name the new one lacks is carried over; everything else, the
        // date included, is what the new entry holds.
        if (textOf(entry, "name").empty())
            entry.set("name", sys::PlistValue::string(textOf(downloaded_levels[i], "name")));
        downloaded_levels[i] = entry;
        replaced = true;
    }
    return replaced || addLevelToDownloadedList(entry);
}

int32_t UserLevelTables::getDownloadedLevelsCount(int32_t tab) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < listed(downloaded_levels_count); ++i)
        n += filedUnder(downloaded_levels[i], tab) ? 1 : 0;
    return n;
}

// These are positions in the whole list, as removeLevelFromDownloadedList takes them. Removing or
// sorting entries makes them out of date.
std::vector<int32_t> UserLevelTables::getDownloadedLevelsIds(int32_t tab) const
{
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < listed(downloaded_levels_count); ++i)
        if (filedUnder(downloaded_levels[i], tab))
            positions.push_back(i);
    return positions;
}

const DownloadedLevelEntry* UserLevelTables::getDownloadedLevel(int32_t tab, int32_t i) const
{
    if (i < 0)
        return nullptr;
    // i counts down only on entries of the tab, because && stops before i-- on the others: with
    // tabs 3, 1, 3 and i = 1 for tab 3, the third entry is returned.
    for (int32_t p = 0; p < listed(downloaded_levels_count); ++p)
        if (filedUnder(downloaded_levels[p], tab) && i-- == 0)
            return &downloaded_levels[p];
    return nullptr;
}

DownloadedLevelEntry UserLevelTables::getLevelFromDownloadedList(int32_t i, double now) const
{
    if (i < 0 || i >= listed(downloaded_levels_count))
        return sys::PlistValue::dictionary();
    DownloadedLevelEntry copy = downloaded_levels[i];
    // The age is worked out on each call and set on the copy only, leaving the list entry as it
    // was. An undated entry gets an empty text.
    const int64_t age = downloadedAge(copy, now);
    copy.set("addded_ago", sys::PlistValue::string(age < 0 ? std::string() : downloadedAgeText(age)));
    return copy;
}

void UserLevelTables::removeLevelFromDownloadedList(int32_t i)
{
    const int32_t count = listed(downloaded_levels_count);
    if (i < 0 || i >= count)
        return;
    for (int32_t k = i; k + 1 < count; ++k)
        downloaded_levels[k] = std::move(downloaded_levels[k + 1]);
    downloaded_levels[count - 1] = DownloadedLevelEntry();
    downloaded_levels_count = count - 1;
}

// i counts within the code tab: if its entries stand at positions 2, 5 and 6, i = 1 removes
// position 5.
void UserLevelTables::removeUnofficialLevelFromDownloadedList(int32_t i)
{
    const std::vector<int32_t> positions = getDownloadedLevelsIds(kCodeLevelsTab);
    if (i >= 0 && i < int32_t(positions.size()))
        removeLevelFromDownloadedList(positions[size_t(i)]);
}

bool UserLevelTables::isDownloadedLevel(int32_t, int32_t id) const
{
    // The extra find keeps an id of -1 from matching entries that have no id.
    for (int32_t i = 0; i < listed(downloaded_levels_count); ++i)
        if (integerOf(downloaded_levels[i], "id", -1) == id && downloaded_levels[i].find("id"))
            return true;
    return false;
}

void UserLevelTables::orderDownloadedLevels(double now)
{
    const int32_t count = listed(downloaded_levels_count);
    auto age = [this, now](int32_t i)
    {
        const int64_t a = downloadedAge(downloaded_levels[i], now);
        return a < 0 ? int64_t(2147483647) : a;
    };
    // Every pair is looked at both ways round, as the list always has been
    // sorted, so equal ages keep the order they always had.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < count; ++j)
            if (j != i && age(i) < age(j))
                std::swap(downloaded_levels[i], downloaded_levels[j]);
}

int64_t downloadedAge(const DownloadedLevelEntry& entry, double now)
{
    const sys::PlistValue* date = entry.find("date_downloaded");
    if (!date || !date->isDate())
        return -1;
    // A date ahead of now counts as an age too: now 100 and date 130.5 give -30.5, cut to -30,
    // then 30. The limit of 9.0e18 below keeps the cast within int64_t.
    const double s = std::fabs(std::trunc(now - date->asDate()));
    return std::isfinite(s) ? int64_t(std::min(s, 9.0e18)) : -1;
}

// Each test relies on the ones before it having failed, and the divisions drop the remainder: 150
// gives 2 minutes, 10000 gives 2 hours.
std::string downloadedAgeText(int64_t s)
{
    if (s < 0)
        s = -s;
    if (s < 10)
        return "just now";
    if (s < 60)
        return formatted("%lld seconds ago", s);
    if (s < 120)
        return "a minute ago";
    if (s < 3600)
        return formatted("%lld minutes ago", s / 60);
    if (s < 7200)
        return "an hour ago";
    if (s < 86400)
        return formatted("%lld hours ago", s / 3600);
    if (s < 172800)
        return "yesterday";
    if (s < 604800)
        return formatted("%lld days ago", s / 86400);
    // Weeks end one second short of 31 days while months divide by 30 days, so the month count
    // starts at 1 and never shows 0.
    if (s <= 2678399)
        return formatted("%lld weeks ago", s / 604800);
    if (s < 31536000)
        return formatted("%lld months ago", s / 2592000);
    return formatted("%lld years ago", s / 31536000);
}

void removeDownloadedLevelFiles(std::string_view documents, int64_t id)
{
    if (documents.empty())
        return;
    std::string dir(documents);
    if (dir.back() != '/')
        dir += '/';
    dir += "downloaded/" + std::to_string(id) + "/";
    // The files go first because rmdir removes only an empty directory; a missing file does not
    // stop the rest. With documents "docs" and id 42 the first path is docs/downloaded/42/42.dat.
    for (const char* ext : {".dat", ".zip", ".png"})
        ::unlink((dir + std::to_string(id) + ext).c_str());
    ::rmdir(dir.c_str());
}
