/*
 * Turns SDL events into the touch and button tables that the frame driver reads. Mouse and finger
 * events become touches in the touch space; keys and controller buttons meet in setHeld, which
 * joins both sources into one state per button. Events arrive between frames, so a quick tap could
 * start and end unseen: setHeld holds its release back, and frameSeen, called after a frame has
 * read the tables, lets it through.
 */
#include "platform/SdlInput.h"

#include "state/GameData.h"
#include "sys/Alert.h"
#include "sys/TextFieldSdl.h"
#include "xt/base/Log.h"

SdlInput::~SdlInput()
{
    for (auto& [id, controller] : controllers)
        SDL_GameControllerClose(controller);
}

// A tap between two frames: the press sets the table to 1 and marks freshPress; the release finds
// the mark, sets releaseWaits and leaves the 1; frameSeen writes the 0 after one frame. held is
// keyHeld or padHeld, and button must be 0 to 9.
void SdlInput::setHeld(bool* held, int32_t button, bool down)
{
    held[button] = down;
    // Either source keeps the button down, so letting go of a key changes nothing while a
    // controller still holds it.
    if (keyHeld[button] || padHeld[button])
    {
        // Has to read the table before setButton overwrites it: only a change from up to down is
        // fresh. The old mark is kept, or a key repeat before the frame would erase it.
        freshPress[button] = freshPress[button] || !padTable.isGamePadButtonPressed(button);
        releaseWaits[button] = false;
        padTable.setButton(button, true);
    }
    else if (freshPress[button])
        releaseWaits[button] = true; // no frame has seen the press yet: it shows for one
    else
        padTable.setButton(button, false);
}

void SdlInput::frameSeen()
{
    touchTable.frameSeen();
    for (int32_t i = 0; i < GamepadButtonTable::kButtonCount; ++i)
    {
        // With the mark gone, a later release goes straight to the table; a button still held
        // stays down, as no release waits.
        freshPress[i] = false;
        if (releaseWaits[i])
            padTable.setButton(i, false);
        releaseWaits[i] = false;
    }
}

void SdlInput::releaseKeys()
{
    // Keys let go because the window lost its focus were never tapped.
    for (int32_t i = 0; i < GamepadButtonTable::kButtonCount; ++i)
        if (keyHeld[i])
        {
            // Clearing the mark first makes setHeld release the button at once instead of showing
            // it to one more frame. One that a controller also holds stays down.
            freshPress[i] = false;
            setHeld(keyHeld, i, false);
        }
}

bool SdlInput::handleKey(const SDL_KeyboardEvent& key, bool down)
{
    int32_t button = -1;
    // Scancodes name places on the keyboard, so the W, A, S and D keys keep their positions on
    // other layouts.
    switch (key.keysym.scancode)
    {
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        button = kPadA; // accelerate; Return confirms an alert as A does
        break;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S:
        button = kPadX; // brake
        break;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A:
        button = kPadLeft;
        break;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D:
        button = kPadRight;
        break;
    case SDL_SCANCODE_R:
        button = kPadB; // retry
        break;
    case SDL_SCANCODE_BACKSPACE:
        button = kPadY; // restart from the start; play again after the finish
        break;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_P:
        // Held keys repeat; only the press itself toggles the pause.
        if (down && !key.repeat)
            padTable.togglePause();
        // The pause is a flip, not a hold, so it skips setHeld; repeats and releases still count
        // as a game key.
        return true;
    default:
        return false;
    }
    setHeld(keyHeld, button, down);
    return true;
}

void SdlInput::handleControllerButton(uint8_t button, bool down)
{
    int32_t index = -1;
    switch (button)
    {
    case SDL_CONTROLLER_BUTTON_A:
        index = kPadA;
        break;
    case SDL_CONTROLLER_BUTTON_B:
        index = kPadB;
        break;
    case SDL_CONTROLLER_BUTTON_X:
        index = kPadX;
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        index = kPadY;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        index = kPadUp;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        index = kPadDown;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        index = kPadLeft;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        index = kPadRight;
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        index = kPadLeftShoulder;
        break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        index = kPadRightShoulder;
        break;
    case SDL_CONTROLLER_BUTTON_START:
        if (down)
            padTable.togglePause();
        return;
    default:
        // A button without an index ends here; with -1, setHeld would write before the start of
        // its arrays.
        return;
    }
    setHeld(padHeld, index, down);
}

void SdlInput::setPowerSaveEnabled(bool on) const
{
    // powerSave starts at -1, which matches neither 0 nor 1, so the first wish reaches SDL
    // whichever it is.
    if (powerSave == int8_t(on))
        return;
    powerSave = int8_t(on);
    if (on)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool SdlInput::handleEvent(GameData& g, const SDL_Event& e)
{
    switch (e.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        // Touch screens also send mouse events made from their fingers.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID)
            return false;
        // In a touch space 1920 wide over a window of 1280 points, mouseScaleX is 1.5 and a click
        // at 640 lands at 960.
        const TouchPoint p{kMouseTouchId, e.button.x * mouseScaleX, e.button.y * mouseScaleY,
                           e.button.clicks};
        if (e.type == SDL_MOUSEBUTTONDOWN)
        {
            g.last_input_was_pad = false; // the touch controls come back
            touchTable.touchesBegan(g, &p, 1);
        }
        else
            touchTable.touchesEnded(&p, 1);
        return true;
    }
    case SDL_MOUSEMOTION:
    {
        if (!(e.motion.state & SDL_BUTTON_LMASK) || e.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        const TouchPoint p{kMouseTouchId, e.motion.x * mouseScaleX, e.motion.y * mouseScaleY, 1};
        touchTable.touchesMoved(&p, 1);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        // SDL gives finger positions from 0 to 1: 0.25 across a touch space of 1280 is 320.
        const TouchPoint p{uint64_t(e.tfinger.fingerId), double(e.tfinger.x) * touchWidth,
                           double(e.tfinger.y) * touchHeight, 1};
        if (e.type == SDL_FINGERDOWN)
        {
            g.last_input_was_pad = false;
            touchTable.touchesBegan(g, &p, 1);
        }
        else if (e.type == SDL_FINGERMOTION)
            touchTable.touchesMoved(&p, 1);
        else
            touchTable.touchesEnded(&p, 1);
        return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
    {
        SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
        if (!controller)
        {
            xt::logPrintf("[WARN] Game controller %d could not be opened: %s\n", e.cdevice.which,
                          SDL_GetError());
            return true;
        }
        SDL_GameControllerSetPlayerIndex(controller, 0);
        // The added event carries a device index but the removed event an instance id, so the map
        // is keyed by the id to find the controller again.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (controllers.count(id))
            SDL_GameControllerClose(controller); // already open: SDL reports some pads twice
        else
            controllers[id] = controller;
        padTable.didGamePadConnect();
        g.gamepad_connected = padTable.isGamePadConnected();
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
    {
        auto it = controllers.find(e.cdevice.which);
        if (it != controllers.end())
        {
            SDL_GameControllerClose(it->second);
            controllers.erase(it);
        }
        padTable.didGamePadDisconnect();
        g.gamepad_connected = padTable.isGamePadConnected();
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.type == SDL_CONTROLLERBUTTONDOWN)
            g.last_input_was_pad = true;
        handleControllerButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        return sys::handleTextFieldEvent(e);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A focused text field takes the key presses, unless an alert, which
        // the keys answer, is up; releases still let go of the game's keys.
        if (e.type == SDL_KEYDOWN && sys::AlertCenter::instance().count() == 0 &&
            sys::handleTextFieldEvent(e))
            return true;
        // A key that drives the game counts as a pad for the HUD.
        if (handleKey(e.key, e.type == SDL_KEYDOWN) && e.type == SDL_KEYDOWN)
            g.last_input_was_pad = true;
        return true;
    case SDL_WINDOWEVENT:
        // Without focus no release arrives: drop the touches and the keys.
        if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
            return false;
        touchTable.touchesCancelled();
        // Controller buttons are left as they are, since releaseKeys goes only by keyHeld.
        releaseKeys();
        return true;
    default:
        return false;
    }
}
