#pragma once
// The drawn alert box's side of the platform's alerts: the oldest waiting
// alert is shown in the overlay's alert fields, and while it is up every
// touch and pad edge goes to its buttons alone. A button answers by a
// release on it (touch or mouse); the pad's A (and Return) answers the first
// button, B (and Escape, the pause key) the last one. An alert without
// buttons, a please-wait dialog, only waits for the code that raised it.

#include <cstdint>
#include <string>

class GameData;
struct ScreenInput;

// Copies the oldest waiting alert into ui_alert_on, ui_alert_title,
// ui_alert_message and the two button titles (its first button is the OK
// button, the second the cancel button). True while one is up.
bool syncAlertBox(GameData& g);

// A confirmation's cancel button: the pending action is dropped. The answered
// alert has already left the queue.
void cancelAlertAction(GameData& g);

// What a confirmation's button does. The confirm button (0) runs the pending
// ui_alert_action: 1 and 6 delete a level (confirmDeleteLevelAction), 8
// resets the progress (confirmResetProgressAction); with any other action it
// does nothing and leaves the action as it is. Every other button cancels.
void handleUiAlertButton(GameData& g, int32_t button);

// Asks a question whose answer is handleUiAlertButton's: ui_alert_action =
// action, then the alert with the confirm and the cancel button.
void askConfirmation(GameData& g, int32_t action, const std::string& title, const std::string& message,
                     const std::string& confirm, const std::string& cancel);

// The modal branches, run instead of the screens' while an alert is up.
void alertPress(ScreenInput& in);
void alertRelease(ScreenInput& in);
