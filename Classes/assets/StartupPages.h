#pragma once
// The atlases the start-up loads before its first screen can be drawn, for
// decoding ahead while the window opens: the loader's resident ones in the
// order it loads them, then those of the screen the start-up opens (the first
// level on a first start; the main menu's are not pictures to decode).

#include <string>
#include <vector>

namespace xt
{
class PagePrefetch;
}

std::vector<std::string> startupAtlases(bool lowRes, bool firstStart);

// Queues each of them as the texture loader will be asked for it: the bundle
// folder (ending in '/') followed by the atlas name.
void prefetchStartupPages(xt::PagePrefetch& prefetch, const std::string& bundle, bool lowRes,
                          bool firstStart);
