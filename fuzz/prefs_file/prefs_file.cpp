// The preferences reader on payloads it did not write: the input's first byte
// picks the file version (every one the reader takes) and whether the backup
// is read in recovery, the rest is the payload, framed with a valid header
// and check values so that it reaches the field reader. Nothing may crash,
// read past the buffer or fill a table past its capacity.

#include "state/BinaryStream.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "state/SaveFileFormat.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

const std::string& filePath()
{
    static const std::string path = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-fuzz-prefs-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()) ? pattern + "/prefs.dat" : "/tmp/zandrel-fuzz-prefs.dat");
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t version = 1 + data[0] % kSaveFileVersion;
    const bool recovery = (data[0] & 0x80) != 0;
    BinaryWriter w;
    beginSaveFile(w, version, 0x1234);
    w.data.append(data + 1, static_cast<int32_t>(size - 1));
    endSaveFile(w);
    // A plain write: the atomic save's flush would hold every run up.
    {
        std::ofstream out(filePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(w.data.bytes), w.data.size);
        if (!out)
            return 0;
    }

    GameData::resetForTests();
    GameData& g = GameData::instance();
    g.initAchievements();
    g.initGoldenKostrels();
    loadUserPrefs(g, filePath(), recovery);
    if (g.save_slots_count > kSaveSlotCapacity || g.levels_count > ProgressTables::kLevelCapacity ||
        g.downloaded_levels_count > kDownloadedLevelCapacity)
        std::abort();
    return 0;
}
