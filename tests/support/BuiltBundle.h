#pragma once
// Where the build wrote the generated asset bundle ("<build>/myResources/"),
// for tests that load the real assets. Ends in "/".

#include <string>

namespace support
{

inline std::string builtBundle()
{
    return ZANDREL_BUILT_BUNDLE "/";
}

} // namespace support
