/*
 * Decodes picture pages on worker threads and hands them over on request. queue adds a job to the
 * list, a worker moves it from Queued through Decoding to Done, and take removes it with its page.
 * The mutex guards the job list and the stop flag and is released while a picture is decoded, so
 * decode may run on several threads at once.
 */
#include "xt/resources/PagePrefetch.h"

#include <algorithm>
#include <atomic>

#include "xt/base/SignalMask.h"
#include "xt/base/Stream.h"

namespace xt
{
namespace
{

std::atomic<PagePrefetch*> g_installed{nullptr};

// The same files, in the same order, as the texture loader looks for.
const char* const kImageExtensions[] = {".jpg", ".png", ".tga", ".bmp"};

} // namespace

PagePrefetch::PagePrefetch(FileSystem* fileSystem, int32_t workers) : m_fileSystem(fileSystem)
{
    // Stands before the loop because a new thread inherits the signal mask of the thread that
    // creates it.
    const EndingSignalsBlocked forTheMainThread;
    for (int32_t i = 0; i < std::max(1, workers); ++i)
        m_workers.emplace_back([this] { work(); });
}

PagePrefetch::~PagePrefetch()
{
    PagePrefetch* self = this;
    // Clears the global only if it still points here, so another installed instance stays. A
    // failed exchange overwrites its first argument, hence the local copy of this.
    g_installed.compare_exchange_strong(self, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void PagePrefetch::queue(const std::string& basePath)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Looks only at jobs still in the list: a path queued again after take removed it is
        // decoded again.
        for (const Job& job : m_jobs)
            if (job.basePath == basePath)
                return;
        m_jobs.emplace_back().basePath = basePath;
    }
    m_changed.notify_one();
}

PagePrefetch::Page PagePrefetch::take(const std::string& basePath)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto job =
        std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.basePath == basePath; });
    if (job == m_jobs.end())
        return {};
    if (job->state == State::Queued)
    {
        // No worker got to it yet: decoded here, as the loader would.
        m_jobs.erase(job);
        lock.unlock();
        return decode(basePath);
    }
    if (job->state == State::Decoding)
    {
        const Job* waited = &*job;
        m_changed.wait(lock, [waited] { return waited->state == State::Done; });
        job = std::find_if(m_jobs.begin(), m_jobs.end(), [waited](const Job& j) { return &j == waited; });
    }
    Page page = std::move(job->page);
    m_jobs.erase(job);
    return page;
}

void PagePrefetch::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        auto next = m_jobs.end();
        m_changed.wait(lock,
                       [&]
                       {
                           next = std::find_if(m_jobs.begin(), m_jobs.end(),
                                               [](const Job& j) { return j.state == State::Queued; });
                           return m_stopping || next != m_jobs.end();
                       });
        // Tested before any queued job is started, so pages still waiting at shutdown are dropped
        // undecoded.
        if (m_stopping)
            return;
        Job* job = &*next;
        job->state = State::Decoding;
        const std::string basePath = job->basePath;
        lock.unlock();
        Page page = decode(basePath);
        lock.lock();
        // The job is still there: take waits for a job being decoded rather
        // than erase it.
        job->page = std::move(page);
        job->state = State::Done;
        m_changed.notify_all();
    }
}

PagePrefetch::Page PagePrefetch::decode(const std::string& basePath) const
{
    Page page;
    FileSystem& fs = *m_fileSystem;
    if (fs.exists((basePath + ".pvr").c_str()) || fs.exists((basePath + ".dds").c_str()))
        return page;
    std::string colour;
    for (const char* ext : kImageExtensions)
    {
        // The loop goes on after a colour file is found, because an alpha image may come under a
        // later extension: with B.jpg and BAlpha.png the second turn returns the empty page.
        if (fs.exists((basePath + "Alpha" + ext).c_str()))
            return page;
        if (colour.empty() && fs.exists((basePath + ext).c_str()))
            colour = basePath + ext;
    }
    if (colour.empty())
        return page;
    try
    {
        std::unique_ptr<InStream> in(fs.openRead(colour.c_str()));
        page.image = Image::load(*in);
        in->close();
        page.translucent = page.image->hasTranslucentPixel();
    }
    catch (...)
    {
        page.image.reset(); // the loader decodes it again and says why
    }
    return page;
}

void PagePrefetch::install(PagePrefetch* prefetch)
{
    g_installed.store(prefetch);
}

PagePrefetch* PagePrefetch::installed()
{
    return g_installed.load();
}

} // namespace xt
