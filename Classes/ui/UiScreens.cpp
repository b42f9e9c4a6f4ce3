/*
 * Builds the table of screen hooks, in which the three touch hooks look up the engine context and
 * the screen branches afresh on each call.
 */
#include "ui/UiScreens.h"

#include "game/FrameDriver.h"
#include "state/EngineContext.h"
#include "ui/InputDispatch.h"
#include "ui/Overlay.h"
#include "ui/OverlayPass.h"

namespace
{

// The frame runs its handlers only once the engine block exists.
template <void (*handler)(GameData&, EngineContext&, const GamePadSnapshot&, const ScreenBranches&)>
void withEngine(GameData& g, const GamePadSnapshot& pad)
{
    if (EngineContext* ctx = EngineContext::instance())
        handler(g, *ctx, pad, screenBranches());
}

} // namespace

ScreenSteps uiScreenSteps()
{
    ScreenSteps s;
    s.initOverlayMetrics = [](GameData& g) { initOverlayMetrics(g); };
    s.drawOverlay = [](GameData& g, EngineContext& ctx) { drawOverlay(g, ctx); };
    // The handler is a template argument, so each hook is a plain function with nothing captured,
    // like the lambdas above.
    s.handlePress = withEngine<handlePressInput>;
    s.handleDrag = withEngine<handleDragInput>;
    s.handleRelease = withEngine<handleReleaseInput>;
    return s;
}
