/*
 * Holds the single engine block behind one file-local pointer: create allocates it, instance hands
 * the pointer out, and destroy frees it, after which create may run again.
 */
#include "state/EngineContext.h"

#include <cassert>

#include "sys/DataFolders.h"

namespace
{

EngineContext* g_engineContext = nullptr;

} // namespace

EngineContext* EngineContext::instance()
{
    return g_engineContext;
}

EngineContext& EngineContext::create()
{
    assert(!g_engineContext && "the engine block exists already");
    g_engineContext = new EngineContext();
    return *g_engineContext;
}

void EngineContext::destroy()
{
    // Deleting null does nothing, so destroy may run without a block.
    delete g_engineContext;
    g_engineContext = nullptr;
}

void EngineContext::useDataFolders(const sys::DataFolders& folders)
{
    resourcePath.assign(folders.bundle.c_str());
    documentsPath.assign(folders.documents.c_str());
    cachePath.assign(folders.cache.c_str());
    settingsPath.assign(folders.settings.c_str());
}
