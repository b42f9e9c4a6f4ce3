// The answers to the delete confirmation of the user levels and to the
// settings panel's reset confirmation.
#include <string>

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "state/UserLevels.h"
#include "sys/DataFolders.h"
#include "ui/userlevels/UserLevels.h"

namespace
{

constexpr int32_t kNoAction = -1;
constexpr int32_t kDeleteOwnLevel = 1;
constexpr int32_t kDeleteDownloadedLevel = 6;
constexpr int32_t kResetProgress = 8;

} // namespace

void confirmDeleteLevelAction(GameData& g)
{
    if (g.ui_alert_action == kDeleteOwnLevel)
    {
        // The slot's level files stay in the documents folder.
        g.removeSaveSlot(g.actual_les);
        saveUserPrefs(g);
        g.ui_alert_action = kNoAction;
    }
    if (g.ui_alert_action == kDeleteDownloadedLevel)
    {
        // actual_les: the place among the levels reached by code.
        if (const DownloadedLevelEntry* e = g.getDownloadedLevel(kCodeLevelsTab, g.actual_les))
        {
            const sys::PlistValue* id = e->find("id");
            const EngineContext* ctx = EngineContext::instance();
            const std::string documents = ctx ? ctx->documentsPath.c_str() : sys::dataFolders().documents;
            if (id)
                removeDownloadedLevelFiles(documents, id->asInteger());
            g.removeUnofficialLevelFromDownloadedList(g.actual_les);
            saveUserPrefs(g);
        }
        g.ui_alert_action = kNoAction;
    }
}

void confirmResetProgressAction(GameData& g)
{
    if (g.ui_alert_action != kResetProgress)
        return;
    resetGameProgress(g);
    g.countStarsUnlocked(g.player_checkpoints);
    g.ui_alert_action = kNoAction;
}
