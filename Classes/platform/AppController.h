#pragma once
// The application's lifecycle on the desktop. The window's events stand in
// for the phone's: focus lost resigns active, focus gained becomes active,
// minimising or hiding enters the background, restoring or showing comes
// back to the foreground, and closing the window, SIGTERM, SIGHUP or the
// display going away terminates.
// Leaving the foreground always saves (save_app_state): a race is stored
// paused, a test ride or the open editor as the editor menu; before the
// start-up has read what the last game saved, nothing is written. Main
// thread only.

#include <cstdint>
#include <functional>
#include <string_view>

#include "state/GameState.h"
#include "sys/TextField.h"

class DisplayLink;
class GameData;
struct EngineContext;

// What the lifecycle reaches beyond the game state. An empty slot runs the
// controller's own default; tests replace them.
struct ShellHooks
{
    // Waits for the GL pipeline to finish; empty: glFinish.
    std::function<void()> finishGL;
    // Puts the editor menu's level-name field on the window; empty: the shell's field.
    std::function<void(GameData&)> showLevelNameField;
};

ShellHooks& shellHooks();

// The music the current state resumes with on becoming active.
struct MusicResume
{
    uint32_t track = 0; // 0: the music is left as it is
    bool restart = false;
    bool rewind = false;
};
// States 3 and 4 the menu track, resumed; 5, 6, 9 and 10 the level theme's,
// from its start; every other state nothing.
MusicResume musicToResume(const GameData& g, const EngineContext& ctx);
void resumeMusicForState(const GameData& g, EngineContext* ctx);

// Whether an edit of a text field may stand, by the screen rather than the
// field: on the user levels (GameState::UserLevels) a level code, letters, marks and
// numbers of any script and at most 4 UTF-16 units; anywhere else a level
// name, at most 20 units and at most the 25 bytes its slot stores. A
// deletion always passes the character test.
bool acceptsTextEdit(GameState gameState, std::string_view text, sys::TextRange range,
                     std::string_view replacement);

// Also the delegate of the shell's two text fields (AppTextFields.cpp).
class AppController final : public sys::TextFieldDelegate
{
  public:
    AppController(GameData& g, DisplayLink& link);
    ~AppController() override;
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    // Suspends the game into a state the next start restores, and saves it.
    void save_app_state();

    // The window is on screen: the application becomes active, which starts
    // the display link.
    void launched();
    // An SDL window event (SDL_WindowEventID); each handler runs only when
    // the state it leaves holds, so repeated or out-of-order events are harmless.
    void handleWindowEvent(uint8_t event);
    // The window closed or the process was asked to end; runs once. With
    // the window's display gone, the save draws nothing and loads nothing
    // to draw: it keeps the state alone.
    void terminate(bool displayGone = false);

    // The text fields: an edit's acceptance, each change copied into the
    // game (the name also into the level's save slot at once), and Return,
    // which on the editor menu saves the level file and the preferences;
    // Return always closes the keyboard.
    bool shouldChangeCharacters(sys::TextField& field, sys::TextRange range,
                                std::string_view replacement) override;
    void textDidChange(sys::TextField& field) override;
    bool shouldReturn(sys::TextField& field) override;
    void levelNameChanging();
    void levelCodeChanging();

    bool isActive() const { return active; }
    bool isInBackground() const { return background; }

  private:
    // The transitions, each only from the state it leaves.
    void resign();
    void becomeActive();
    void enterBackground();
    void enterForeground();

    GameData& g;
    DisplayLink& link;
    bool active = false;
    bool background = false;
    bool terminated = false;
    bool displayGone = false;
};
