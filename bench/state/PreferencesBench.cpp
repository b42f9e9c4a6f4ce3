// Saving and loading a preferences file with every table full: 1000 save
// slots, 10000 level records with all their split times, 1000 downloaded levels.
// Beside the save, the same bytes written without encoding: the floor a save
// cannot go below, so their ratio is measured in one run.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "state/BinaryStream.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "sys/AtomicFile.h"

namespace
{

// A documents folder of its own, removed when the benchmark ends.
struct TempDocuments
{
    std::string folder;
    TempDocuments()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-bench-XXXXXX").string();
        folder = std::string(mkdtemp(pattern.data())) + "/";
        setenv("ZANDREL_DOCUMENTS", folder.c_str(), 1);
    }
    ~TempDocuments()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void fillEveryTable(GameData& g)
{
    for (int32_t i = 0; i < kSaveSlotCapacity; ++i)
    {
        save_slot_info& s = g.save_slots[i];
        s.used = true;
        s.save_file_id = i;
        s.level_uid = "ABCDEFGHIJ";
        s.level_name = "A level with a long name.";
        s.creator_best_time = 40000 + i;
    }
    g.save_slots_count = kSaveSlotCapacity;
    for (int32_t i = 0; i < ProgressTables::kLevelCapacity; ++i)
    {
        level_info li = ProgressTables::freshLevelInfo(i + 1);
        li.unlocked = true;
        for (int32_t m = 0; m < kSplitTimeModes; ++m)
        {
            li.checkpoint_count[m] = kSplitTimeCount;
            for (int32_t s = 0; s < kSplitTimeCount; ++s)
                li.checkpoint_times[m][s] = 1000 * (s + 1);
        }
        g.levels[i] = li;
    }
    g.levels_count = ProgressTables::kLevelCapacity;
    g.downloaded_levels_count = 0;
    for (int32_t i = 0; i < kDownloadedLevelCapacity; ++i)
    {
        DownloadedLevelEntry e = DownloadedLevelEntry::dictionary();
        e.set("id", sys::PlistValue::integer(100000 + i));
        e.set("ids", sys::PlistValue::string("abcd"));
        e.set("name", sys::PlistValue::string("Downloaded level"));
        e.set("difficulty", sys::PlistValue::integer(4));
        e.set("date_downloaded", sys::PlistValue::date(1.7e9));
        g.addLevelToDownloadedList(e);
    }
    g.initAchievements();
    g.initGoldenKostrels();
}

void BM_SaveFullPreferences(benchmark::State& state)
{
    TempDocuments documents;
    GameData& g = GameData::instance();
    fillEveryTable(g);
    for (auto _ : state)
        saveUserPrefs(g); // main file and backup
    state.SetBytesProcessed(state.iterations() * 2 *
                            static_cast<int64_t>(std::filesystem::file_size(userPrefsPath())));
}
BENCHMARK(BM_SaveFullPreferences)->Unit(benchmark::kMillisecond);

// The disk's share of that save: the same bytes, already encoded, written,
// flushed and renamed as the main file and the backup.
void BM_WriteTwoFilesOfAFullSave(benchmark::State& state)
{
    TempDocuments documents;
    GameData& g = GameData::instance();
    fillEveryTable(g);
    saveUserPrefs(g);
    BinaryReader bytes(userPrefsPath().c_str());
    const size_t size = static_cast<size_t>(bytes.data.size);
    const std::string main = documents.folder + "floor.dat";
    const std::string backup = documents.folder + "floor_backup.dat";
    for (auto _ : state)
    {
        sys::writeFileAtomically(main, bytes.data.bytes, size);
        sys::writeFileAtomically(backup, bytes.data.bytes, size);
    }
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(size));
}
BENCHMARK(BM_WriteTwoFilesOfAFullSave)->Unit(benchmark::kMillisecond);

void BM_LoadFullPreferences(benchmark::State& state)
{
    TempDocuments documents;
    GameData& g = GameData::instance();
    fillEveryTable(g);
    saveUserPrefs(g);
    const std::string path = userPrefsPath();
    for (auto _ : state)
    {
        g.downloaded_levels_count = 0; // the reader appends to the list
        benchmark::DoNotOptimize(loadUserPrefs(g, path, false));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadFullPreferences)->Unit(benchmark::kMillisecond);

} // namespace
