#pragma once
// A fresh documents folder, resources folder and settings folder for one test,
// named through ZANDREL_DOCUMENTS, ZANDREL_RESOURCES and XDG_CONFIG_HOME while
// it lives (so nothing reaches the real ~/.config), removed afterwards.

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

    // Writes a file below a root, creating its folders; returns the full path.
    static std::string writeFile(const std::string& root, const std::string& relative,
                                 const std::string& bytes);
    static std::string readFile(const std::string& path);

  private:
    std::string m_top;
    std::string m_documents;
    std::string m_resources;
    std::string m_config;
    std::string m_oldDocuments;
    std::string m_oldResources;
    std::string m_oldConfig;
    bool m_hadDocuments = false;
    bool m_hadResources = false;
    bool m_hadConfig = false;
};

} // namespace support
