/*
 * Turns the level in GameData into a flat dictionary and writes a save slot's files, all named
 * after the slot's file id. The dictionary is gathered as loose entries and sorted once at the
 * end. saveLevel then goes through thumbnail, level file and package in that order; a failed
 * thumbnail does not stop the level from being written, but the package is made from the level
 * file on disk and so depends on that write.
 */
#include "world/LevelFile.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/PropertyListXml.h"
#include "sys/Settings.h"
#include "world/LevelPackage.h"
#include "world/Thumbnail.h"
#include "xt/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace
{

using sys::PlistValue;

// Rounds through float, the precision the reader takes positions and angles in. A double 0.1 is
// therefore stored as about 0.100000001.
PlistValue real(double v)
{
    return PlistValue::real(double(float(v)));
}

// Removes a file that would otherwise stand for a step that just failed.
void removeStale(const std::string& path)
{
    ::unlink(path.c_str());
}

} // namespace

std::string levelSaveFileName(int32_t fileId, std::string_view extension)
{
    return "level_save_" + std::to_string(fileId) + "." + std::string(extension);
}

namespace
{

// Entries gathered first and sorted once: a full level has 24,000 keys, and
// inserting them in key order is much cheaper than one by one.
class DictionaryBuilder
{
  public:
    // The key is copied because callers pass a view into a buffer they overwrite for the next key.
    void set(std::string_view key, PlistValue v) { m_entries.emplace_back(std::string(key), std::move(v)); }

    PlistValue build()
    {
        // Stable, so entries with equal keys stay in the order they were set and the last one wins
        // in the insertion below.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const auto& l, const auto& r) { return l.first < r.first; });
        PlistValue::Dictionary d;
        // Keys arrive in ascending order, which makes the end the right hint for each insertion.
        for (auto& [key, v] : m_entries)
            d.insert_or_assign(d.end(), std::move(key), std::move(v));
        return PlistValue::dictionary(std::move(d));
    }

  private:
    std::vector<std::pair<std::string, PlistValue>> m_entries;
};

} // namespace

PlistValue makeLevelDictionary(const GameData& g, const EngineContext& engine)
{
    DictionaryBuilder d;
    char key[32];
    // The returned view points into the shared buffer and holds only until the next call, so each
    // key must be used at once.
    auto k = [&key](int32_t i, const char* field) -> std::string_view
    {
        const int n = std::snprintf(key, sizeof key, "%d_%s", i, field);
        return std::string_view(key, size_t(n));
    };
    // Counts written elements separately from the table index: if the second of three elements
    // lacks the "le_" prefix, the other two become groups 0 and 1, without a gap.
    int32_t n = 0;
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement* e = g.elements[i];
        if (!e || !e->name.starts_with("le_"))
            continue;
        d.set(k(n, "type"), PlistValue::integer(e->type));
        d.set(k(n, "x"), real(e->translation.x));
        d.set(k(n, "y"), real(e->translation.y));
        d.set(k(n, "a"), real(e->angle));
        d.set(k(n, "t"), PlistValue::integer(e->texture_id));
        d.set(k(n, "m"), PlistValue::integer(e->mirrored ? 1 : 0));
        ++n;
    }
    d.set("elements_count", PlistValue::integer(n));
    d.set("level_start_x", real(g.level_start.x));
    d.set("level_start_y", real(g.level_start.y));
    d.set("level_start_angle", real(g.level_start_angle));
    d.set("level_finish_x", real(g.level_finish.x));
    d.set("level_finish_y", real(g.level_finish.y));
    // The slot's time as a float: "no time" (2147483647) becomes 2147483648.
    const bool slotOk = g.actual_les >= 0 && g.actual_les < kSaveSlotCapacity;
    const int32_t best = slotOk ? g.save_slots[g.actual_les].creator_best_time : kNoCreatorTime;
    d.set("best_time", real(float(best)));
    d.set("level_theme", PlistValue::integer(g.level_theme));
    d.set("levelDifficulty", PlistValue::integer(g.levelDifficulty));
    d.set("levelWeather", PlistValue::integer(g.levelWeather));
    d.set("levelName", PlistValue::string(g.levelName));
    d.set("levelCreator", PlistValue::string(g.editlevel_creator));
    d.set("levelEditor", PlistValue::string(g.editlevel_editor));
    d.set("light_dir_x", real(engine.lightDirection[0]));
    d.set("light_dir_y", real(engine.lightDirection[1]));
    d.set("light_dir_z", real(engine.lightDirection[2]));
    d.set("level_editor_version", PlistValue::integer(kLevelEditorVersion));
    return d.build();
}

bool saveLevel(GameData& g, EngineContext& engine, bool thumbnail, bool package)
{
    // Checked before the slot is indexed or anything is changed, so a refusal leaves both the slot
    // and its files alone.
    if (g.actual_les < 0 || g.actual_les >= kSaveSlotCapacity || engine.documentsPath.text[0] == '\0')
    {
        xt::logPrintf("[ERROR] saveLevel: no save slot or documents folder to write to\n");
        return false;
    }
    save_slot_info& slot = g.save_slots[g.actual_les];
    // The slot takes over the level's name first, and keeps it even if a write below fails.
    slot.level_name = g.levelName;
    // File names are appended directly, so documentsPath has to end with its separator.
    const std::string folder = engine.documentsPath.c_str();
    const std::string zipPath = folder + levelSaveFileName(slot.save_file_id, "zip");
    const std::string datName = levelSaveFileName(slot.save_file_id, "dat");
    const std::string datPath = folder + datName;
    const std::string jpgPath = folder + levelSaveFileName(slot.save_file_id, "jpg");

    bool ok = true;
    if (thumbnail && !writeThumbnail(g.screen_max_x, g.screen_max_y, jpgPath))
    {
        xt::logPrintf("[ERROR] saveLevel: the thumbnail could not be written\n");
        removeStale(jpgPath);
        ok = false;
    }
    const bool levelWritten = sys::writePropertyListFile(datPath, makeLevelDictionary(g, engine));
    if (!levelWritten)
    {
        xt::logPrintf("[ERROR] saveLevel: the level file could not be written\n");
        ok = false;
    }
    if (package)
    {
        // If the level file wasn't written, no package is attempted, as it would wrap whatever
        // file was there before. The substituted result sends this case through the same failure
        // branch, which also removes the old package.
        const PackageResult r =
            levelWritten ? writeLevelPackage(datPath, zipPath, datName, sys::levelPackagePassword())
                         : PackageResult::Unreadable;
        if (r != PackageResult::Ok)
        {
            xt::logPrintf("[ERROR] saveLevel: the level package could not be made (%s)\n",
                          describePackageResult(r));
            removeStale(zipPath);
            ok = false;
        }
    }
    return ok;
}
