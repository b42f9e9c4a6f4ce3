#pragma once
// A file that cannot be read is moved out of the way, never written over: the
// player (or a support request) may still get something back from it.

#include <string>

namespace sys
{

// Renames the file at path to the first free name "<path>.unreadable",
// "<path>.unreadable.2", ... and returns that name. Empty when it could not be
// moved; error then holds why (the rename's errno, EEXIST when every name is
// taken) and the file is still at path.
std::string keepUnreadableAside(const std::string& path, int& error);

} // namespace sys
