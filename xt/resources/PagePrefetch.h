#pragma once
// Decodes picture pages ahead of their loads, on worker threads, so that the
// main thread only uploads them. The start-up queues the pages it knows it
// will load while the window and the GL context are still being made; the
// texture loader then takes each decoded picture instead of decoding it.
//
// Only plain pictures are decoded ahead (B.png and the other image files of
// TextureLoader, without an alpha image); a PVR or DDS page, a picture with an
// alpha image and a file that does not decode are left to the loader, which
// reads and reports them as it always does. Pages that no load takes are
// dropped when the prefetch ends.

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "xt/base/FileSystem.h"
#include "xt/resources/Image.h"

namespace xt
{

class PagePrefetch
{
  public:
    PagePrefetch(FileSystem* fileSystem, int32_t workers);
    // Stops the workers after the page each is on, and frees what is left.
    ~PagePrefetch();
    PagePrefetch(const PagePrefetch&) = delete;
    PagePrefetch& operator=(const PagePrefetch&) = delete;

    // Queues the page of a base path (the path the texture loader is given),
    // decoded in the order queued. A path queued twice is decoded once.
    void queue(const std::string& basePath);

    struct Page
    {
        std::unique_ptr<Image> image;
        bool translucent = false; // some alpha byte is not 255
    };
    // The decoded page of a queued base path, waiting while a worker is on
    // it, or decoded at once on the caller's thread when no worker has
    // started on it yet. Empty (no image) when the path was not queued, is
    // not a plain picture or did not decode.
    Page take(const std::string& basePath);

    // The one the texture loaders consult; none by default.
    static void install(PagePrefetch* prefetch);
    static PagePrefetch* installed();

  private:
    enum class State
    {
        Queued,
        Decoding,
        Done,
    };
    struct Job
    {
        std::string basePath;
        State state = State::Queued;
        Page page;
    };

    void work();
    Page decode(const std::string& basePath) const;

    FileSystem* m_fileSystem;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Job> m_jobs; // a job keeps its address while others come and go
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace xt
