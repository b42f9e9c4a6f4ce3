/*
 * Gives a test its own folder tree and points four environment variables at it. The constructor
 * makes the folders, saves the old values and then sets the new ones; the destructor puts the
 * values back and deletes the tree. Because the environment belongs to the whole process,
 * overlapping instances must end in the reverse order of their creation.
 */
#include "support/TempDataRoots.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace support
{
namespace
{

// Copies the value, as later setenv calls may invalidate getenv's pointer; had tells an unset
// variable from an empty one.
void remember(const char* name, std::string& value, bool& had)
{
    const char* v = std::getenv(name);
    had = v != nullptr;
    if (had)
        value = v;
}

void restore(const char* name, const std::string& value, bool had)
{
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

TempDataRoots::TempDataRoots()
{
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "zandrel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_top = pattern;
    m_documents = m_top + "/Documents/";
    m_resources = m_top + "/myResources/";
    m_config = m_top + "/config/";
    m_cache = m_top + "/cache/";
    fs::create_directories(m_documents);
    fs::create_directories(m_resources);
    fs::create_directories(m_config);
    fs::create_directories(m_cache);

    // The old values must be saved before the setenv calls below overwrite them.
    remember("ZANDREL_DOCUMENTS", m_oldDocuments, m_hadDocuments);
    remember("ZANDREL_RESOURCES", m_oldResources, m_hadResources);
    remember("XDG_CONFIG_HOME", m_oldConfig, m_hadConfig);
    remember("XDG_CACHE_HOME", m_oldCache, m_hadCache);
    setenv("ZANDREL_DOCUMENTS", m_documents.c_str(), 1);
    setenv("ZANDREL_RESOURCES", m_resources.c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
}

TempDataRoots::~TempDataRoots()
{
    restore("ZANDREL_DOCUMENTS", m_oldDocuments, m_hadDocuments);
    restore("ZANDREL_RESOURCES", m_oldResources, m_hadResources);
    restore("XDG_CONFIG_HOME", m_oldConfig, m_hadConfig);
    restore("XDG_CACHE_HOME", m_oldCache, m_hadCache);
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_top, ignored);
}

// Replaces an existing file whole. relative must not begin with "/", because joining an absolute
// path discards root.
std::string TempDataRoots::writeFile(const std::string& root, const std::string& relative,
                                     const std::string& bytes)
{
    fs::path path = fs::path(root) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

std::string TempDataRoots::readFile(const std::string& path)
{
    // Binary mode and the raw buffer copy keep zero bytes and line ends as they are on disk.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace support
