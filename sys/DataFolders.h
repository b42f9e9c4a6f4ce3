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
#include <string_view>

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

// One game per documents folder: an advisory lock (flock) on "zandrel.lock"
// in the folder, held for as long as this object lives. The system lets go of
// it when the process ends, however it ends, so a killed game never leaves
// the folder locked. The file's text tells a later start where the game that
// holds the lock listens.
class FolderLock
{
  public:
    enum class State
    {
        Held,       // this process holds the lock
        Busy,       // another process holds it
        Unavailable // the folder or its lock file cannot be made
    };

    FolderLock() = default;
    // Makes the folder when it is missing and tries the lock once.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return m_state; }
    // While busy: tries once more (the other game may have ended).
    bool retry();
    // While held: the lock file's note becomes text, one line (text with a
    // line break is refused).
    bool setNote(std::string_view text);
    // The note the holder wrote, once it is there whole; empty until then.
    std::string note() const;

  private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace sys
