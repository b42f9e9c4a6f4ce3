#pragma once
// A file that cannot be read is moved out of the way, never written over: the
// player (or a support request) may still get something back from it.

#include <string>

namespace sys
{

// Renames what is at path (a file or a folder, whole) to the first free name
// "<path><suffix>", "<path><suffix>.2", ... and returns that name. Empty
// when it could not be moved; error then holds why (the rename's errno,
// EEXIST when every name is taken) and it is still at path.
std::string keepAside(const std::string& path, const std::string& suffix, int& error);

// keepAside with the suffix ".unreadable".
std::string keepUnreadableAside(const std::string& path, int& error);

} // namespace sys
