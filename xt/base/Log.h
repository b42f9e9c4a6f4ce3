#pragma once
// The engine's log: printf style on standard output, safe from any thread.

namespace xt
{

// Formats into a 512-byte buffer (longer output is cut at 511 characters),
// prints it and flushes standard output, all under one process-wide mutex so
// lines from different threads never interleave.
void logPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same for an error that ends the program or its start: on standard
// error instead of standard output, and to the sink like every other line.
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Also receives every formatted text, under the same mutex (so it must not
// log itself). Null removes it.
using LogSink = void (*)(const char* text, void* data);
void setLogSink(LogSink sink, void* data);

} // namespace xt
