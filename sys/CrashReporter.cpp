/*
 * Routes the log to one open file, shared by g_file and the log sink; starting stops any earlier
 * run first, so a failed start leaves no sink set.
 */
#include "sys/CrashReporter.h"

#include <cstdio>
#include <filesystem>

#include "sys/DataFolders.h"
#include "xt/base/Log.h"

namespace sys
{
namespace
{

std::FILE* g_file = nullptr;

void writeLine(const char* text, void* data)
{
    auto* file = static_cast<std::FILE*>(data);
    std::fputs(text, file);
    std::fflush(file);
}

} // namespace

std::string crashLogPath()
{
    const std::string cache = dataFolders().cache;
    return cache.empty() ? std::string() : cache + "zandrel.log";
}

bool startCrashReporter(const std::string& path)
{
    stopCrashReporter();
    if (path.empty())
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ec);
    // Must precede fopen, whose "w" mode empties an existing file. A failed rename is ignored, and
    // the old log is then overwritten.
    if (fs::exists(file, ec))
        fs::rename(file, path + ".1", ec);
    g_file = std::fopen(path.c_str(), "w");
    if (!g_file)
        return false;
    xt::setLogSink(writeLine, g_file);
    return true;
}

void stopCrashReporter()
{
    // The sink is detached before the file is closed, so no line goes to a closed file.
    xt::setLogSink(nullptr, nullptr);
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
}

} // namespace sys
