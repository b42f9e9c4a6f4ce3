// Any bytes as the downloaded-level list of a preferences file: everything
// before and after the list is what the game writes, the list in between is
// made from the input, and the file is framed and checked as the game
// frames it. The first byte: bit 0 reads it as a backup in recovery (one
// entry more than the count says, so the count written is one less), bits
// 1-7 how many times the entries given repeat, to go past the list's
// capacity. The rest gives entries: id, difficulty and date (4 bytes each),
// then the code and the name, each up to a NUL byte.
//
// The list read holds the first 1000 entries at most, in file order, each
// with the id, difficulty and date written, and the code and name as the
// fields store them (cut to 10 and 25 bytes; a text that is not UTF-8 reads
// empty). The entries past the capacity are read over, not lost track of:
// the achievements that follow the list read as they were written.

#include "fuzz/support/TempFolder.h"
#include "state/BinaryStream.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "state/PreferencesFile.h"
#include "state/SaveFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr uint32_t kCodeField = 10;
constexpr uint32_t kNameField = 25;
constexpr size_t kMostEntries = kDownloadedLevelCapacity + 100;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

struct Entry
{
    int32_t id = 0;
    int32_t difficulty = 0;
    uint32_t date = 0;
    std::string code;
    std::string name;
};

float percentOf(int i)
{
    return 12.5f * float(i) + 3.0f;
}

// The payload the game writes around an empty list, split where the list's
// count stands.
struct Around
{
    std::string before, after;
};

std::string plainPayload(const GameData& g)
{
    BinaryWriter w;
    writeUserPrefsPayload(g, w);
    return std::string(reinterpret_cast<const char*>(w.data.bytes), size_t(w.data.size));
}

const Around& around()
{
    static const Around a = []
    {
        GameData::resetForTests();
        GameData& g = GameData::instance();
        g.initAchievements();
        g.initGoldenKostrels();
        for (int i = 0; i < kAchievementCapacity; ++i)
        {
            g.achievements[i].percent = percentOf(i);
            g.achievements[i].unlocked = i % 2 == 1;
        }
        const std::string empty = plainPayload(g);
        DownloadedLevelEntry e = DownloadedLevelEntry::dictionary();
        e.set("id", sys::PlistValue::integer(1));
        g.addLevelToDownloadedList(e);
        const std::string one = plainPayload(g);
        size_t at = 0;
        while (at < empty.size() && empty[at] == one[at])
            ++at;
        check(at + 4 <= empty.size());
        return Around{empty.substr(0, at), empty.substr(at + 4)};
    }();
    return a;
}

uint32_t u32(std::string_view& in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4 && !in.empty(); ++i)
    {
        v |= uint32_t(uint8_t(in[0])) << (8 * i);
        in.remove_prefix(1);
    }
    return v;
}

std::string text(std::string_view& in)
{
    const size_t nul = in.find('\0');
    const std::string t(in.substr(0, nul));
    in.remove_prefix(nul == std::string_view::npos ? in.size() : nul + 1);
    return t;
}

void writeBytes(BinaryWriter& w, const std::string& bytes)
{
    for (const char c : bytes)
        w.writeU8(uint8_t(c));
}

std::string stored(const std::string& t, uint32_t field)
{
    const std::string cut = t.substr(0, field);
    return isValidUtf8(cut.data(), uint32_t(cut.size())) ? cut : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::makeTempFolder("downloaded") + "/user_prefs.dat";
    if (size == 0)
        return 0;
    const Around& a = around();
    const bool recovery = (data[0] & 1) != 0;
    const int repeats = (data[0] >> 1) + 1;

    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<Entry> given;
    while (!in.empty())
    {
        Entry e;
        e.id = int32_t(u32(in));
        e.difficulty = int32_t(u32(in));
        e.date = u32(in);
        e.code = text(in);
        e.name = text(in);
        given.push_back(e);
    }
    std::vector<Entry> entries;
    for (int r = 0; r < repeats && entries.size() < kMostEntries; ++r)
        for (const Entry& e : given)
            if (entries.size() < kMostEntries)
                entries.push_back(e);
    if (recovery && entries.empty())
        return 0; // the extra entry would be the achievements' bytes

    BinaryWriter w;
    beginSaveFile(w, kSaveFileVersion, 0x2545);
    writeBytes(w, a.before);
    w.writeU32(uint32_t(entries.size() - (recovery ? 1 : 0)));
    for (const Entry& e : entries)
    {
        w.writeU32(uint32_t(e.id));
        w.writeString(e.code.c_str(), kCodeField);
        w.writeString(e.name.c_str(), kNameField);
        w.writeU32(uint32_t(e.difficulty));
        w.writeU32(e.date);
    }
    writeBytes(w, a.after);
    endSaveFile(w);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(w.data.bytes), w.data.size);
        check(bool(out));
    }

    GameData::resetForTests();
    GameData& g = GameData::instance();
    g.initAchievements();
    g.initGoldenKostrels();
    check(loadUserPrefs(g, path, recovery) == kUserPrefsRead);

    const size_t kept = std::min(entries.size(), size_t(kDownloadedLevelCapacity));
    check(g.downloaded_levels_count == int32_t(kept));
    for (size_t i = 0; i < kept; ++i)
    {
        const DownloadedLevelEntry& got = g.downloaded_levels[i];
        const Entry& e = entries[i];
        const sys::PlistValue* id = got.find("id");
        const sys::PlistValue* ids = got.find("ids");
        const sys::PlistValue* name = got.find("name");
        const sys::PlistValue* difficulty = got.find("difficulty");
        const sys::PlistValue* date = got.find("date_downloaded");
        check(id && ids && name && difficulty && date);
        check(id->asInteger() == e.id && difficulty->asInteger() == e.difficulty);
        check(date->asDate() == double(e.date));
        check(ids->asString() == stored(e.code, kCodeField));
        check(name->asString() == stored(e.name, kNameField));
    }
    for (int i = 0; i < kAchievementCapacity; ++i)
        check(g.achievements[i].percent == percentOf(i) && g.achievements[i].unlocked == (i % 2 == 1));
    return 0;
}
