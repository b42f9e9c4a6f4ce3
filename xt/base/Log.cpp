/*
 * Both log calls format into a stack buffer, then pass the text to a stdio stream and to the
 * optional sink, under one mutex from start to end.
 */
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

void logTo(std::FILE* stream, const char* fmt, va_list args)
{
    std::lock_guard<std::mutex> lock(logMutex());
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    std::fputs(buffer, stream);
    std::fflush(stream);
    // Runs with the mutex held, so the sink must not call setLogSink either.
    if (g_sink)
        g_sink(buffer, g_sinkData);
}
} // namespace

void logPrintf(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    logTo(stdout, fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    logTo(stderr, fmt, args);
    va_end(args);
}

void setLogSink(LogSink sink, void* data)
{
    // The lock keeps a sink from being called with another sink's data.
    std::lock_guard<std::mutex> lock(logMutex());
    g_sink = sink;
    g_sinkData = data;
}

} // namespace xt
