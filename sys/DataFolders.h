#pragma once
// The game's data folders, found in one place: the read-only bundle, the
// writable documents, the cache and the settings. Each ends in "/"; one that
// cannot be found (no usable environment, or a path longer than the engine
// block's fixed strings hold) is empty, and whatever would be written there is
// refused rather than landing in the working folder.
//
// The start-up copies them into the engine block once; every reader takes them
// from the block or from here, never from the environment itself.

#include <cstddef>
#include <string>

namespace sys
{

struct DataFolders
{
    // The longest folder kept; the engine block holds each in 512 characters.
    static constexpr size_t kMaxLength = 511;

    std::string bundle;    // ZANDREL_RESOURCES, else "myResources/" beside the executable
    std::string documents; // ZANDREL_DOCUMENTS, else $XDG_DATA_HOME/zandrel/Documents/,
                           // else ~/.local/share/zandrel/Documents/
    std::string cache;     // $XDG_CACHE_HOME/zandrel/, else ~/.cache/zandrel/
    std::string settings;  // $XDG_CONFIG_HOME/zandrel/, else ~/.config/zandrel/
};

// The folders as the environment gives them now. The XDG variables and HOME
// count only when they hold an absolute path.
DataFolders dataFolders();

// The bundle of an executable: "myResources/" beside it, or, when there is
// none, the one a folder up, where a build tree keeps it beside "app/".
std::string bundleOfExecutable(const std::string& executable);

} // namespace sys
