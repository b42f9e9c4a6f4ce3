#pragma once
// A fresh documents folder and resources folder for one test, named through
// ZANDREL_DOCUMENTS and ZANDREL_RESOURCES while it lives, removed afterwards.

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

    // Writes a file below a root, creating its folders; returns the full path.
    static std::string writeFile(const std::string& root, const std::string& relative, const std::string& bytes);
    static std::string readFile(const std::string& path);

private:
    std::string m_top;
    std::string m_documents;
    std::string m_resources;
    std::string m_oldDocuments;
    std::string m_oldResources;
    bool m_hadDocuments = false;
    bool m_hadResources = false;
};

} // namespace support
