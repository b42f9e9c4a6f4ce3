#pragma once
// A folder of the fuzz run's own, made on first use and kept for the run:
// "<base>/zandrel-fuzz-<what>-XXXXXX" without a trailing slash, in memory
// (/dev/shm) where the system has it, so that the files a run writes and
// flushes cost no disk time; else below /tmp.

#include <stdlib.h>

#include <cassert>
#include <string>

namespace fuzz
{

inline std::string makeTempFolder(const char* what)
{
    for (const char* base : {"/dev/shm", "/tmp"})
    {
        std::string pattern = std::string(base) + "/zandrel-fuzz-" + what + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            return pattern;
    }
    assert(!"no folder for the fuzz run's files");
    return {};
}

} // namespace fuzz
