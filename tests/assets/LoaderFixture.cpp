/*
 * Puts a real asset loader under test. SetUp makes a small GL context and the render device,
 * start() builds the engine block over a bundle folder and runs the loader's init with its output
 * kept in initLog, and TearDown undoes this in reverse. The free helpers judge the result by
 * filtering a log, counting GL textures and walking the resource manager's maps. BundleWithout
 * supplies a bundle folder with chosen files left out.
 */
#include "LoaderFixture.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "assets/EngineSetup.h"
#include "assets/Zandrel.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "support/BuiltBundle.h"
#include "sys/DataFolders.h"
#include "xt/gles2/RenderDevice.h"
#include "xt/resources/ResourceManager.h"

namespace fs = std::filesystem;

namespace support
{

void LoaderTest::SetUp()
{
    try
    {
        m_gl = std::make_unique<GlContext>(64, 64);
    }
    catch (const std::exception& e)
    {
        FAIL() << "no OpenGL ES 2.0 context: " << e.what();
    }
    xt::RenderDevice::init();
}

void LoaderTest::TearDown()
{
    // The loader goes before the device and the context, because deleting GL objects needs a
    // current context. This does nothing if the test has called stop() itself.
    stop();
    xt::RenderDevice::releaseAll();
    m_gl.reset();
}

void LoaderTest::start(bool lowRes, const std::string& bundle)
{
    sys::DataFolders folders;
    folders.bundle = bundle.empty() ? builtBundle() : bundle;
    folders.documents = "/nonexistent-documents/";
    EngineSetup setup;
    setup.lowRes = lowRes;
    EngineContext& engine = createEngineContext(folders, setup);
    // Set before init runs, so stop() still deletes the loader if init throws.
    m_started = true;
    initLog = logOf(
        [&]
        {
            engine.renderContext->init(*engine.resources, engine.resourcePath.c_str());
            initResult = Zandrel::instance()->init(engine.resourcePath, engine.documentsPath, false);
        });
}

void LoaderTest::stop()
{
    if (!m_started)
        return;
    // Cleared so that a second stop() returns early; otherwise instance() would build a new loader
    // only for it to be deleted.
    m_started = false;
    delete Zandrel::instance();
}

EngineContext& LoaderTest::ctx()
{
    // Valid only between start() and stop(), since the block is gone after that.
    return *EngineContext::instance();
}

xt::ResourceManager& LoaderTest::resources()
{
    return *EngineContext::instance()->resources;
}

std::string complaints(const std::string& log)
{
    std::istringstream in(log);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("not found") != std::string::npos || line.find("ERROR") != std::string::npos ||
            line.find("WARNING") != std::string::npos)
            out += line + "\n";
    return out;
}

int liveTextureCount()
{
    int live = 0;
    // glIsTexture is true only once a generated name has been bound, so reserved names don't
    // count.
    for (GLuint name = 1; name <= 4096; ++name)
        live += glIsTexture(name) ? 1 : 0;
    return live;
}

bool everyEntryOnALivePage(const xt::ResourceManager& rm)
{
    std::set<const xt::Texture*> pages;
    // Buckets hold the index of a chain's first entry, and -1 ends the chain.
    for (int32_t b = 0; b < rm.resources.buckets.count; ++b)
        for (int32_t i = rm.resources.buckets.data[b]; i != -1; i = rm.resources.entries.data[i].next)
            pages.insert(rm.resources.entries.data[i].value.texture);
    for (int32_t b = 0; b < rm.textures.buckets.count; ++b)
        for (int32_t i = rm.textures.buckets.data[b]; i != -1; i = rm.textures.entries.data[i].next)
        {
            const xt::Texture* page = rm.textures.entries.data[i].value->texture;
            if (page && !pages.count(page))
                return false;
        }
    return true;
}

BundleWithout::BundleWithout(std::initializer_list<std::string> omitted)
{
    std::string pattern = (fs::temp_directory_path() / "zandrel-bundle-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_top = pattern;
    m_root = m_top + "/myResources/";
    const std::set<std::string> skip(omitted);
    const fs::path from = builtBundle();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from))
    {
        const std::string relative = fs::relative(entry.path(), from).generic_string();
        if (!entry.is_regular_file() || skip.count(relative))
            continue;
        // Folders are created rather than linked, so a test can write a new file here without
        // touching the built bundle.
        fs::create_directories(fs::path(m_root + relative).parent_path());
        fs::create_symlink(entry.path(), m_root + relative);
    }
}

BundleWithout::~BundleWithout()
{
    // The error_code form keeps a failed removal from throwing out of the destructor. Links are
    // removed, not their targets.
    std::error_code ignored;
    fs::remove_all(m_top, ignored);
}

} // namespace support
