#include "ui/UiScreens.h"

#include "game/FrameDriver.h"
#include "ui/Overlay.h"

ScreenSteps uiScreenSteps()
{
    ScreenSteps s;
    s.initOverlayMetrics = [](GameData& g) { initOverlayMetrics(g); };
    return s;
}
