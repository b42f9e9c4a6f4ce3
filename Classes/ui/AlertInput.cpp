#include "ui/AlertInput.h"

#include <string>

#include "game/FrameDriver.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/Alert.h"
#include "ui/AlertLayout.h"
#include "ui/ScreenInput.h"
#include "ui/userlevels/UserLevels.h"

namespace
{

// The pad's buttons in the frame's snapshot.
constexpr int32_t kPadA = 0;
constexpr int32_t kPadB = 1;

// The actions a confirmation can leave pending.
constexpr int32_t kDeleteOwnLevel = 1;
constexpr int32_t kDeleteDownloadedLevel = 6;
constexpr int32_t kResetProgress = 8;

bool padPressed(const GamePadSnapshot& pad, int32_t button)
{
    return pad.isGamePadButtonPressed[button] && !pad.isGamePadButtonPressedPrev[button];
}

// The buttons where the alert box draws them: a long message makes the box
// taller (the render layer measures it; without one it stays plain).
AlertButtons drawnButtons(const ScreenInput& in)
{
    float grow = 0.0f;
    if (in.ctx.renderContext)
        grow = alertBox(in.g.ui_alert_title, in.g.ui_alert_message, in.W, in.H, in.S,
                        renderTextMeasure(*in.ctx.renderContext))
                   .grow;
    return alertButtons(in.g, in.W, in.H, in.S, grow);
}

} // namespace

void cancelAlertAction(GameData& g)
{
    g.ui_alert_action = -1;
}

void handleUiAlertButton(GameData& g, int32_t button)
{
    if (button != 0)
    {
        cancelAlertAction(g);
        return;
    }
    switch (g.ui_alert_action)
    {
    case kDeleteOwnLevel:
    case kDeleteDownloadedLevel:
        confirmDeleteLevelAction(g);
        break;
    case kResetProgress:
        confirmResetProgressAction(g);
        break;
    default:
        break;
    }
}

void askConfirmation(GameData& g, int32_t action, const std::string& title, const std::string& message,
                     const std::string& confirm, const std::string& cancel)
{
    g.showConfirmation(
        action, title, message, confirm, cancel, [&g] { handleUiAlertButton(g, 0); },
        [&g] { handleUiAlertButton(g, 1); });
}

bool syncAlertBox(GameData& g)
{
    const sys::Alert* alert = sys::AlertCenter::instance().current();
    g.ui_alert_on = alert != nullptr;
    if (!alert)
        return false;
    g.ui_alert_title = alert->title;
    g.ui_alert_message = alert->message;
    g.ui_alert_ok_button_title = alert->buttons.size() > 0 ? alert->buttons[0] : std::string();
    g.ui_alert_cancel_button_title = alert->buttons.size() > 1 ? alert->buttons[1] : std::string();
    return true;
}

void alertPress(ScreenInput& in)
{
    sys::AlertCenter& alerts = sys::AlertCenter::instance();
    const AlertButtons b = drawnButtons(in);
    if (b.count == 0)
        return; // a please-wait dialog takes the touch and does nothing
    // The pad and the keys answer on the press: A confirms, B or the pause
    // key (Escape) takes the last button, which cancels.
    if (padPressed(in.pad, kPadA))
    {
        alerts.answer(0);
        return;
    }
    if (padPressed(in.pad, kPadB) || in.pad.gamePadPauseState != in.pad.gamePadPauseStatePrev)
    {
        alerts.answer(b.count - 1);
        return;
    }
    for (int32_t i = 0; i < b.count; ++i)
        pressButton(in, b.buttons[i].x, b.buttons[i].y, b.buttons[i].w, b.buttons[i].h);
}

void alertRelease(ScreenInput& in)
{
    const AlertButtons b = drawnButtons(in);
    for (int32_t i = 0; i < b.count; ++i)
        if (releaseButton(in, b.buttons[i].x, b.buttons[i].y, b.buttons[i].w, b.buttons[i].h))
        {
            sys::AlertCenter::instance().answer(i);
            return;
        }
}
