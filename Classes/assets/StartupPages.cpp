/*
 * Builds the list of atlas names from uiAtlases and elementsAtlases, the same lists the loader
 * walks, so the prefetch queue keeps the loading order.
 */
#include "assets/StartupPages.h"

#include "assets/SceneLoader.h"
#include "assets/ScreenAssets.h"
#include "assets/Zandrel.h"
#include "xt/resources/PagePrefetch.h"

std::vector<std::string> startupAtlases(bool lowRes, bool firstStart)
{
    std::vector<std::string> atlases;
    for (const char* atlas : uiAtlases(lowRes))
        atlases.emplace_back(atlas);
    for (const char* atlas : elementsAtlases(lowRes))
        atlases.emplace_back(atlas);
    // Up to here the list holds three names with lowRes and five without; a first start adds two
    // more.
    if (firstStart)
    {
        // The first level: the first theme, with its tutorial pictures.
        atlases.emplace_back(kThemes[0].atlas);
        atlases.emplace_back(kTutorialAtlas);
    }
    return atlases;
}

void prefetchStartupPages(xt::PagePrefetch& prefetch, const std::string& bundle, bool lowRes, bool firstStart)
{
    for (const std::string& atlas : startupAtlases(lowRes, firstStart))
        prefetch.queue(bundle + atlas);
}
