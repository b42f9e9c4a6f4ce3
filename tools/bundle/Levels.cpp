// The committed built-in level files: data/Levels/*.dat into <bundle>/Levels/,
// byte for byte, since the game checks each against its stored checksum.
// Every file of the level table must be there and read as a property-list
// dictionary, so a missing or damaged level fails the build, not the race.
#include "tools/bundle/Bundle.h"

#include "sys/PropertyListXml.h"
#include "world/BuiltinLevels.h"

#include <stdexcept>

namespace bundle
{

void writeLevels(const BundlePaths& paths)
{
    namespace fs = std::filesystem;
    const fs::path from = paths.data / "Levels";
    const fs::path to = paths.out / "Levels";
    fs::create_directories(to);
    constexpr size_t kMaxLevelBytes = 4u << 20;
    for (const BuiltinLevel& level : builtinLevels())
    {
        const fs::path file = from / level.fileName;
        const std::optional<std::string> bytes = sys::readFileBytes(file.string(), kMaxLevelBytes);
        if (!bytes)
            throw std::runtime_error("cannot read the level file " + file.string());
        const std::optional<sys::PlistValue> dictionary = sys::parsePropertyList(*bytes);
        if (!dictionary || !dictionary->isDictionary())
            throw std::runtime_error(file.string() + " is not a property-list dictionary");
        fs::copy_file(file, to / level.fileName, fs::copy_options::overwrite_existing);
    }
}

} // namespace bundle
