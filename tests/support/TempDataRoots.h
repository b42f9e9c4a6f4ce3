#pragma once
// A fresh documents, resources, cache and settings folder for one test, named
// through ZANDREL_DOCUMENTS, ZANDREL_RESOURCES, XDG_CACHE_HOME and
// XDG_CONFIG_HOME while it lives (so nothing reaches the real ~/.cache or
// ~/.config), removed afterwards.

#include <string>

namespace support
{

class TempDataRoots
{
  public:
    TempDataRoots();
    ~TempDataRoots();
    TempDataRoots(const TempDataRoots&) = delete;
    TempDataRoots& operator=(const TempDataRoots&) = delete;

    // Both end in "/".
    const std::string& documents() const { return m_documents; }
    const std::string& resources() const { return m_resources; }
    // XDG_CONFIG_HOME while the roots live; the game's settings go below it.
    const std::string& config() const { return m_config; }
    // XDG_CACHE_HOME while the roots live.
    const std::string& cache() const { return m_cache; }

    // Writes a file below a root, creating its folders; returns the full path.
    static std::string writeFile(const std::string& root, const std::string& relative,
                                 const std::string& bytes);
    static std::string readFile(const std::string& path);

  private:
    std::string m_top;
    std::string m_documents;
    std::string m_resources;
    std::string m_config;
    std::string m_cache;
    std::string m_oldDocuments;
    std::string m_oldResources;
    std::string m_oldConfig;
    std::string m_oldCache;
    bool m_hadDocuments = false;
    bool m_hadResources = false;
    bool m_hadConfig = false;
    bool m_hadCache = false;
};

} // namespace support
