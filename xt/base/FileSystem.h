#pragma once
// The engine's file system: paths are used as given.

#include <cstdint>

#include "xt/base/Stream.h"

namespace xt
{

class FileSystem
{
  public:
    virtual ~FileSystem() = default;
    // Kept for search folders the engine does not use; they do nothing.
    virtual void mount(const char* folder) = 0;
    virtual void unmount(const char* folder) = 0;
    virtual bool exists(const char* path) = 0;
    // Size of the file, or -1 when it cannot be opened.
    virtual int64_t fileSize(const char* path) = 0;
    // Owning pointers; the IOException of a failed open reaches the caller.
    virtual InStream* openRead(const char* path) = 0;
    virtual OutStream* openWrite(const char* path) = 0;
};

// The POSIX file system, one per process.
class IOSFileSystem : public FileSystem
{
  public:
    static IOSFileSystem& instance();

    void mount(const char*) override {}
    void unmount(const char*) override {}
    bool exists(const char* path) override;
    int64_t fileSize(const char* path) override;
    InStream* openRead(const char* path) override;
    OutStream* openWrite(const char* path) override;
};

} // namespace xt
