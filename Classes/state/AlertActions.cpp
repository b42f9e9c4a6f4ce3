// Confirmations and please-wait dialogs.
#include <utility>

#include "state/GameData.h"
#include "sys/Alert.h"

namespace
{

constexpr int32_t kNoAction = -1;

} // namespace

void GameData::showConfirmation(int32_t action, const std::string& title, const std::string& message,
                                const std::string& confirm, const std::string& cancel,
                                std::function<void()> onConfirm, std::function<void()> onCancel)
{
    // Stored before the alert is shown, so the answer can be matched against it.
    ui_alert_action = action;
    sys::AlertCenter::instance().show(
        {title,
         message,
         {confirm, cancel},
         [action, yes = std::move(onConfirm), no = std::move(onCancel)](int32_t button)
         {
             // Button 0 is confirm, the first label in the list. Confirming needs the stored
             // action to be still this one, while any other button runs onCancel without that
             // check.
             GameData& g = GameData::instance();
             // Another alert may have replaced the action meanwhile: then this
             // answer runs nothing.
             if (button != 0)
             {
                 if (no)
                     no();
             }
             else if (g.ui_alert_action == action && yes)
                 yes();
             g.ui_alert_action = kNoAction;
         }});
}

uint64_t GameData::showWaitAlert(const std::string& title, const std::string& message)
{
    // Withdraws a pending confirmation: its confirm button then no longer runs onConfirm.
    ui_alert_action = kNoAction;
    // There are no buttons and no callback, so the caller keeps the returned id to close the
    // dialog through dismissWaitAlert.
    return sys::AlertCenter::instance().show({title, message, {}, nullptr});
}

void GameData::dismissWaitAlert(uint64_t id)
{
    ui_alert_action = kNoAction;
    sys::AlertCenter::instance().dismiss(id);
}
