// The drawn alert box answering the platform's alerts in the running frame:
// modal over every screen, its buttons by touch, keys and pad, and the
// confirmations running their action once.
#include <string>
#include <vector>

#include "../InputFrames.h"
#include "state/EngineContext.h"
#include "support/TempDataRoots.h"
#include "sys/Alert.h"
#include "ui/AlertInput.h"
#include "ui/AlertLayout.h"
#include "ui/InputDispatch.h"

namespace
{

std::vector<std::string> g_reached;

ScreenBranches countingBranches()
{
    ScreenBranches b{};
    b.mainMenuPress = [](ScreenInput&) { g_reached.push_back("press"); };
    b.mainMenuRelease = [](ScreenInput&) { g_reached.push_back("release"); };
    b.mainMenuDrag = [](ScreenInput&) { g_reached.push_back("drag"); };
    b.racePress = b.mainMenuPress;
    b.raceRelease = b.mainMenuRelease;
    return b;
}

class AlertBox : public uitest::InputFrames
{
  public:
    AlertBox()
    {
        g_reached.clear();
        sys::AlertCenter::instance().clear();
        g().game_state = GameState::MainMenu;
        routeTo(ctx, branches);
    }
    ~AlertBox() override { sys::AlertCenter::instance().clear(); }

    // A click (press, then release) at an overlay pixel, y up.
    void clickAt(float x, float y)
    {
        fingerAt(int32_t(x), int32_t(768.0f - y));
        lift();
    }
    // A click at the centre of the alert's button i as it is drawn.
    void clickButton(int32_t i)
    {
        syncAlertBox(g());
        const AlertButtons b = alertButtons(g(), 1024, 768, 1);
        ASSERT_LT(i, b.count);
        const ScreenRect& r = b.buttons[i];
        clickAt(r.x + r.w / 2, r.y - r.h / 2);
    }
    void padTap(int32_t button)
    {
        input.buttons[button] = true;
        frame();
        input.buttons[button] = false;
        frame();
    }
    void pauseKey()
    {
        input.pause ^= 1;
        frame();
    }

    EngineContext ctx;
    ScreenBranches branches = countingBranches();
};

TEST_F(AlertBox, ALevelLoadAlertIsShownAnsweredByItsButtonAndThenGone)
{
    g().ui_alert_action = 8; // a stale action must not survive the answer
    g().showAlertDialogue("Level Load Failed", "Can't find level file.");
    ASSERT_TRUE(syncAlertBox(g()));
    EXPECT_EQ(g().ui_alert_title, "Level Load Failed");
    EXPECT_EQ(g().ui_alert_ok_button_title, "OK");
    EXPECT_EQ(g().ui_alert_cancel_button_title, "");

    // Under the alert the menu takes no touch, and a click beside the button
    // leaves the alert up.
    clickAt(100, 700);
    clickAt(512, 384); // the panel's middle, above the button
    g().le_drag_down = true;
    fingerAt(600, 300);
    fingerAt(620, 300);
    lift();
    g().le_drag_down = false;
    EXPECT_TRUE(g_reached.empty());
    EXPECT_EQ(sys::AlertCenter::instance().count(), 1);

    clickButton(0);
    EXPECT_EQ(sys::AlertCenter::instance().count(), 0);
    EXPECT_EQ(g().ui_alert_action, -1);
    EXPECT_FALSE(syncAlertBox(g()));
    EXPECT_TRUE(g_reached.empty()); // the answering click went to the alert alone

    clickAt(100, 700);
    EXPECT_EQ(g_reached, (std::vector<std::string>{"press", "release"}));
}

TEST_F(AlertBox, AConfirmationRunsItsActionOnceForYesAndNeverForNo)
{
    struct Case
    {
        const char* name;
        std::function<void(AlertBox&)> answer;
        int32_t runs;
    };
    const Case cases[] = {
        {"click YES", [](AlertBox& t) { t.clickButton(0); }, 1},
        {"click NO", [](AlertBox& t) { t.clickButton(1); }, 0},
        {"pad A or Return", [](AlertBox& t) { t.padTap(0); }, 1},
        {"pad B", [](AlertBox& t) { t.padTap(1); }, 0},
        {"Escape", [](AlertBox& t) { t.pauseKey(); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t runs = 0;
        g().showConfirmation(8, "CONFIRM", "Really?", "YES", "NO", [&runs] { ++runs; });
        EXPECT_EQ(g().ui_alert_action, 8);
        c.answer(*this);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(g().ui_alert_action, -1);
        EXPECT_EQ(sys::AlertCenter::instance().count(), 0);
        // Nothing later runs it again: a further click and pad press are the
        // screen's.
        clickAt(100, 700);
        padTap(0);
        EXPECT_EQ(runs, c.runs);
        g_reached.clear();
    }
}

TEST_F(AlertBox, AConfirmationWhoseActionWasReplacedRunsNothing)
{
    int32_t runs = 0;
    g().showConfirmation(8, "CONFIRM", "Reset?", "Reset", "Cancel", [&runs] { ++runs; });
    g().ui_alert_action = 1; // another screen's confirmation took the action over
    clickButton(0);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(g().ui_alert_action, -1);
}

// The confirmations of the settings panel and of the user levels: whether
// their drawn buttons are clicked or the answer is handed straight to
// handleUiAlertButton, the confirm button runs the pending action, once, and
// cancel drops it.
TEST_F(AlertBox, AConfirmationsButtonsRunThePendingActionAndCancelDropsIt)
{
    support::TempDataRoots roots;
    struct Case
    {
        const char* name;
        int32_t action;
        int32_t button;
        bool resets;
        int32_t slots, downloaded; // left afterwards, of one each
    };
    const Case cases[] = {
        {"Reset", 8, 0, true, 1, 1},
        {"Cancel a reset", 8, 1, false, 1, 1},
        {"Delete own", 1, 0, false, 0, 1},
        {"Delete downloaded", 6, 0, false, 1, 0},
        {"Cancel a delete", 6, 1, false, 1, 1},
    };
    for (const bool drawn : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (drawn ? ", clicked" : ", handed over"));
            g().save_slots_count = 1;
            g().setSaveSlotFileId(0, 3);
            g().downloaded_levels_count = 0;
            DownloadedLevelEntry e = DownloadedLevelEntry::dictionary();
            e.set("id", sys::PlistValue::integer(1600));
            e.set("difficulty", sys::PlistValue::integer(4)); // reached by code
            g().addLevelToDownloadedList(e);
            g().actual_les = 0;
            g().total_coins_collected = 50;
            if (drawn)
            {
                askConfirmation(g(), c.action, "CONFIRM", "Sure?", "YES", "NO");
                EXPECT_EQ(g().ui_alert_action, c.action);
                clickButton(c.button);
                EXPECT_EQ(sys::AlertCenter::instance().count(), 0);
            }
            else
            {
                g().ui_alert_action = c.action;
                handleUiAlertButton(g(), c.button);
            }
            EXPECT_EQ(g().ui_alert_action, -1);
            EXPECT_EQ(g().total_coins_collected, c.resets ? 0 : 50);
            EXPECT_EQ(g().save_slots_count, c.slots);
            EXPECT_EQ(g().getDownloadedLevelsCount(4), c.downloaded);
            // Once: a second confirm finds nothing pending.
            handleUiAlertButton(g(), 0);
            EXPECT_EQ(g().save_slots_count, c.slots);
            EXPECT_EQ(g().getDownloadedLevelsCount(4), c.downloaded);
        }

    // With no action of its own pending, the confirm button runs nothing and
    // leaves the action alone.
    g().total_coins_collected = 50;
    for (const int32_t other : {-1, 3, 7})
    {
        g().ui_alert_action = other;
        handleUiAlertButton(g(), 0);
        EXPECT_EQ(g().ui_alert_action, other);
        EXPECT_EQ(g().save_slots_count, 1);
        EXPECT_EQ(g().total_coins_collected, 50);
    }
}

TEST_F(AlertBox, APleaseWaitDialogTakesEveryInputUntilItsRaiserDismissesIt)
{
    const uint64_t wait = g().showWaitAlert("Please wait", "Downloading level");
    ASSERT_TRUE(syncAlertBox(g()));
    EXPECT_EQ(alertButtons(g(), 1024, 768, 1).count, 0);
    clickAt(100, 700);
    clickAt(512, 330);
    padTap(0);
    padTap(1);
    pauseKey();
    EXPECT_TRUE(g_reached.empty());
    EXPECT_EQ(sys::AlertCenter::instance().count(), 1);

    g().ui_alert_action = 8;
    g().dismissWaitAlert(wait);
    EXPECT_EQ(g().ui_alert_action, -1); // dismissing runs no pending action
    EXPECT_FALSE(syncAlertBox(g()));
    g().dismissWaitAlert(wait); // a second dismissal is harmless
    clickAt(100, 700);
    EXPECT_EQ(g_reached, (std::vector<std::string>{"press", "release"}));
}

TEST_F(AlertBox, AlertsQueuedBehindOneAnotherAreAnsweredInTurn)
{
    const uint64_t wait = g().showWaitAlert("Please wait", "");
    g().showAlertDialogue("Download failed", "No connection.");
    clickAt(512, 330); // where the OK button will be: the wait dialog is in front
    EXPECT_EQ(sys::AlertCenter::instance().count(), 2);
    g().dismissWaitAlert(wait);
    ASSERT_TRUE(syncAlertBox(g()));
    EXPECT_EQ(g().ui_alert_title, "Download failed");
    clickButton(0);
    EXPECT_EQ(sys::AlertCenter::instance().count(), 0);
}

} // namespace
