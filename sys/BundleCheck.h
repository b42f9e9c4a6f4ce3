#pragma once
// Whether the game's bundle is whole before anything is loaded from it. The
// bundle tool lists every file it writes in "bundle.index"; a bundle folder
// that is missing, has no index or lacks a file of its index would leave the
// game running with nothing or half of it drawn.

#include <string>

namespace sys
{

inline constexpr const char* kBundleIndex = "bundle.index";

// Empty when the bundle folder (ending in "/") holds every file of its
// index; else one line naming the folder or the first missing file.
std::string bundleProblem(const std::string& folder);

} // namespace sys
