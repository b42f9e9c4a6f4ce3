#pragma once
// Whole-file writes that never leave a truncated file behind: the bytes go to
// a temporary file beside the target, which is flushed to disk and then
// renamed over the target, and the folder is flushed so that the rename
// survives a power cut. A failed write leaves the old file as it was.

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace sys
{

// The temporary file a write to path goes through: "<path>.tmp".
std::string temporaryFileOf(const std::string& path);

// Writes size bytes of data to path, through its temporary file; a
// leftover of an interrupted write is replaced, never followed through a
// link. mode is the new file's permission before the umask (0600 keeps it to
// its owner). True only when every byte reached the file and it took the
// place of the old one; on failure the temporary file is removed and errno
// says why.
bool writeFileAtomically(const std::string& path, const void* data, size_t size, mode_t mode = 0666);

} // namespace sys
