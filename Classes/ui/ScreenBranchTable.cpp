// The game's input branches, one per screen and phase.
#include "ui/InputDispatch.h"
#include "ui/editor/EditorInput.h"
#include "ui/editor/EditorMenu.h"
#include "ui/levels/LevelSelect.h"
#include "ui/menu/MenuPanels.h"
#include "ui/menu/TitleScreen.h"
#include "ui/race/RaceInput.h"
#include "ui/userlevels/UserLevels.h"

// The table is built on the first call and later calls return the same const object, so the
// reference stays good until static objects are destroyed at exit.
const ScreenBranches& screenBranches()
{
    // Designated initialisers must follow the order in which ScreenBranches declares its members,
    // so a new entry goes at its declared place. The two pause entries share one handler,
    // handlePauseTouch, through captureless lambdas that fix the phase; the table sets no drag
    // entry for pause.
    static const ScreenBranches table{
        .settingsPress = settingsPress,
        .settingsDrag = settingsDrag,
        .settingsRelease = settingsRelease,
        .chooserPress = chooserPress,
        .chooserDrag = chooserDrag,
        .chooserRelease = chooserRelease,
        .moreGamesPress = moreGamesPress,
        .moreGamesRelease = moreGamesRelease,
        .mainMenuPress = mainMenuPress,
        .mainMenuDrag = mainMenuDrag,
        .mainMenuRelease = mainMenuRelease,
        .levelSelectPress = levelSelectPress,
        .levelSelectDrag = levelSelectDrag,
        .levelSelectRelease = levelSelectRelease,
        .racePress = racePress,
        .raceDrag = raceDrag,
        .raceRelease = raceRelease,
        .pausePress = [](ScreenInput& in) { handlePauseTouch(in, TouchPhase::Press); },
        .pauseRelease = [](ScreenInput& in) { handlePauseTouch(in, TouchPhase::Release); },
        .editorPress = editor::press,
        .editorDrag = editor::drag,
        .editorRelease = editor::release,
        .editorMenuPress = editor::menuPress,
        .editorMenuRelease = editor::menuRelease,
        .userLevelsPress = userLevelsPress,
        .userLevelsDrag = userLevelsDrag,
        .userLevelsRelease = userLevelsRelease,
    };
    return table;
}
