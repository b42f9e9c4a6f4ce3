// Any bytes as a downloaded level package, opened with the shared password.

#include "sys/Settings.h"
#include "world/LevelPackage.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string password(sys::kDefaultLevelPackagePassword);
    std::string level;
    const PackageResult r =
        readLevelPackage(std::string_view(reinterpret_cast<const char*>(data), size), password, level);
    assert(r != PackageResult::Ok || level.size() <= kMaxLevelFileBytes);
    return 0;
}
