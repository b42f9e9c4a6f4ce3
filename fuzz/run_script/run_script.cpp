// The run script reader on arbitrary text: every input either reads, and
// then writes back as a script that reads the same, or gives a reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/levels/solve/RunScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto run = levelride::parseRunScript(text, error);
    if (!run)
    {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    std::string again;
    const auto back = levelride::parseRunScript(levelride::formatRunScript(*run), again);
    if (!back || back->frames != run->frames || back->timeMs != run->timeMs || back->goals != run->goals)
        __builtin_trap();
    return 0;
}
