#include "xt/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace xt
{

namespace
{
// Created on the first call (a thread-safe one-time initialisation) and
// destroyed at process exit.
std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

LogSink g_sink = nullptr;
void* g_sinkData = nullptr;
} // namespace

void logPrintf(const char* fmt, ...)
{
    std::lock_guard<std::mutex> lock(logMutex());
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    std::printf("%s", buffer);
    std::fflush(stdout);
    if (g_sink)
        g_sink(buffer, g_sinkData);
}

void setLogSink(LogSink sink, void* data)
{
    std::lock_guard<std::mutex> lock(logMutex());
    g_sink = sink;
    g_sinkData = data;
}

} // namespace xt
