// Confirmations, please-wait dialogs and the actions a confirmed alert runs.
#include <utility>

#include "state/GameData.h"
#include "state/Preferences.h"
#include "sys/Alert.h"

namespace
{

constexpr int32_t kNoAction = -1;
constexpr int32_t kResetProgress = 8;

} // namespace

void GameData::showConfirmation(int32_t action, const std::string& title, const std::string& message,
                                const std::string& confirm, const std::string& cancel,
                                std::function<void()> onConfirm)
{
    ui_alert_action = action;
    sys::AlertCenter::instance().show({title,
                                       message,
                                       {confirm, cancel},
                                       [action, run = std::move(onConfirm)](int32_t button)
                                       {
                                           GameData& g = GameData::instance();
                                           // Another alert may have replaced the action meanwhile: then this
                                           // answer runs nothing.
                                           if (button == 0 && g.ui_alert_action == action)
                                           {
                                               if (run)
                                                   run();
                                               else
                                                   g.handleUiAlertButton(0);
                                           }
                                           g.ui_alert_action = kNoAction;
                                       }});
}

uint64_t GameData::showWaitAlert(const std::string& title, const std::string& message)
{
    ui_alert_action = kNoAction;
    return sys::AlertCenter::instance().show({title, message, {}, nullptr});
}

void GameData::dismissWaitAlert(uint64_t id)
{
    ui_alert_action = kNoAction;
    sys::AlertCenter::instance().dismiss(id);
}

void GameData::handleUiAlertButton(int32_t button)
{
    if (button != 0)
        return;
    switch (ui_alert_action)
    {
    case kResetProgress:
        resetGameProgress(*this);
        countStarsUnlocked(player_checkpoints);
        ui_alert_action = kNoAction;
        break;
    default:
        break;
    }
}
