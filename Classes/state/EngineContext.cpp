#include "state/EngineContext.h"

#include <cassert>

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
    delete g_engineContext;
    g_engineContext = nullptr;
}
