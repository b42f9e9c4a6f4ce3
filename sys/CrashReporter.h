#pragma once
// The crash reporter on the desktop: every line of the engine's log is also
// written to a file and flushed at once, so the lines that led up to a crash
// survive it. The previous run's file is kept beside it under ".1".
// Started first thing at launch; main thread only.

#include <string>

namespace sys
{

// "zandrel.log" in the cache folder; empty without a cache folder.
std::string crashLogPath();

// Starts copying the log to path (its folders are made). False when the file
// cannot be opened: the game then runs without it.
bool startCrashReporter(const std::string& path);
// Stops copying and closes the file.
void stopCrashReporter();

} // namespace sys
