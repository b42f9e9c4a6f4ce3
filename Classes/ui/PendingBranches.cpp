// The game's input branches, one per screen and phase. The screens' input is
// not built yet: every entry is pendingBranch, which takes the touch and does
// nothing. Each screen puts its own branch in its entries as it lands.
#include "ui/InputDispatch.h"
#include "ui/editor/EditorInput.h"

namespace
{

void pendingBranch(ScreenInput&) {}

} // namespace

const ScreenBranches& screenBranches()
{
    static const ScreenBranches table{
        .settingsPress = pendingBranch,
        .settingsDrag = pendingBranch,
        .settingsRelease = pendingBranch,
        .chooserPress = pendingBranch,
        .chooserDrag = pendingBranch,
        .chooserRelease = pendingBranch,
        .moreGamesPress = pendingBranch,
        .moreGamesRelease = pendingBranch,
        .mainMenuPress = pendingBranch,
        .mainMenuDrag = pendingBranch,
        .mainMenuRelease = pendingBranch,
        .levelSelectPress = pendingBranch,
        .levelSelectDrag = pendingBranch,
        .levelSelectRelease = pendingBranch,
        .racePress = pendingBranch,
        .raceDrag = pendingBranch,
        .raceRelease = pendingBranch,
        .pausePress = pendingBranch,
        .pauseRelease = pendingBranch,
        .editorPress = editor::press,
        .editorDrag = editor::drag,
        .editorRelease = editor::release,
        .editorMenuPress = pendingBranch,
        .editorMenuRelease = pendingBranch,
        .userLevelsPress = pendingBranch,
        .userLevelsDrag = pendingBranch,
        .userLevelsRelease = pendingBranch,
    };
    return table;
}
