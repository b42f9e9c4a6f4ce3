// The asset loader's steps as the start-up runs them.
#include "assets/EngineSetup.h"
#include "assets/Zandrel.h"
#include "game/FrameDriver.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/DataFolders.h"

LoaderSteps defaultLoaderSteps()
{
    LoaderSteps s;
    s.createEngineContext = [](GameData& g) -> EngineContext&
    {
        EngineSetup setup;
        // Low resolution is chosen just for an iPad without a high-density screen.
        setup.lowRes = g.iPad && !g.iRetina;
        setup.shadowsOn = g.shadows_on;
        return createEngineContext(sys::dataFolders(), setup);
    };
    s.init = [](EngineContext& ctx, bool shadowsOn)
    {
        Zandrel* loader = Zandrel::instance();
        // Without a loader the test stops before init and reports false, which the start-up treats
        // as a loader that cannot start.
        return loader && loader->init(ctx.resourcePath, ctx.documentsPath, shadowsOn);
    };
    // The loader's deleting destructor takes the engine block with it.
    s.destroy = []() { delete Zandrel::instance(); };
    // This step and the two below reach the loader through its single instance and ignore the
    // engine block passed in. They do not test for null, so they must run after the loader is
    // created and before destroy.
    s.addLeObject = [](EngineContext&, int32_t type, const std::string& podPath)
    { Zandrel::instance()->addLeObject(type, FixedString<512>(podPath.c_str())); };
    s.loadStartFinish = [](EngineContext&) { Zandrel::instance()->loadStartFinish(); };
    s.addParticleObject = [](EngineContext&, int32_t index, const std::string& podPath)
    { Zandrel::instance()->addParticleObject(index, FixedString<512>(podPath.c_str())); };
    return s;
}
