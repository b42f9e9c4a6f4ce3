// The user-levels screen's touches in the frame's input phase: the menu
// card's Create and Download, the cards' buttons, the delete boxes with their
// confirmation, and the code panel's Download.
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../InputFrames.h"
#include "assets/SpriteSlots.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "support/TempDataRoots.h"
#include "sys/Alert.h"
#include "ui/AlertInput.h"
#include "ui/Overlay.h"
#include "ui/TextFit.h"
#include "ui/levels/CardRow.h"
#include "ui/userlevels/UserLevels.h"
#include "world/OnlineLevelServices.h"
#include "world/OnlineShareHook.h"
#include "xt/gles2/Texture.h"

namespace
{

// One recorded openLevel call. code and unofficial are copied from the game state at the moment of
// the call, so a test sees what was already set when the level was asked for, not what was left
// afterwards.
struct Opened
{
    // The level id as passed to the hook.
    int32_t id;
    bool edit;
    std::string code;
    int32_t unofficial;
};

// Taps rectangles taken from the real layout and reads the outcome from the game state, the alert
// centre and two recorders: opened for levels asked for, field for calls on the code field.
class UserLevelsInput : public uitest::InputFrames
{
  protected:
    UserLevelsInput()
    {
        // The alert centre is one shared instance, so an alert left by an earlier test would
        // otherwise be taken for this test's own.
        sys::AlertCenter::instance().clear();
        // Every sprite 64 x 64 but those whose shape the layout reads.
        const std::map<std::string, std::pair<int32_t, int32_t>> sizes = {
            {"Menu-Item-Easy.tga", {180, 72}},   {"Menu-Item-Medium.tga", {180, 72}},
            {"Menu-Item-Hard.tga", {180, 72}},   {"Menu-Item-Extreme.tga", {180, 72}},
            {"Menu-Item-Editor.tga", {180, 72}}, {"Menu-Item-Bottom-Bar.tga", {920, 24}},
            {"Menu-Item-Back.tga", {120, 80}},   {"Button-Create.tga", {200, 60}},
            {"Button-Download.tga", {200, 60}},  {"Menu-Item-Download.tga", {200, 60}},
            {"Button-Blue-Thin.png", {192, 48}},
        };
        // Sized once, before any address is taken: ctx.uiSprites points into this vector, so
        // growing it later would leave those pointers dangling. Tests may change an entry in
        // place.
        entries.resize(std::size(sprites::kNames));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // The same index serves the sprite's name, its entry and its place in ctx.uiSprites.
            const auto it = sizes.find(sprites::kNames[i]);
            entries[i].width = it != sizes.end() ? it->second.first : 64;
            entries[i].height = it != sizes.end() ? it->second.second : 64;
            ctx.uiSprites[i] = &entries[i];
        }
        routeTo(ctx, screenBranches());
        // The services and hooks are shared by the whole program and these lambdas hold this,
        // which is why the destructor has to unset them.
        onlineLevelServices().openLevel = [this](GameData& gd, EngineContext&, int32_t id, bool edit) {
            opened.push_back({id, edit, gd.online_ids, gd.online_unofficial_level});
        };
        // Each hook appends one word and a space, so a single string comparison checks both which
        // calls came and in what order.
        UserLevelsHooks& h = userLevelsHooks();
        h.showCodeField = [this](GameData&) { field += "show "; };
        h.hideCodeField = [this](GameData&) { field += "hide "; };
        h.unfocusCodeField = [this](GameData&) { field += "unfocus "; };
        g().game_state = GameState::UserLevels;
        g().menu_levels_tab = 4;
        g().level_difficulty_buttons_offset = 0.88f;
        initOverlayMetrics(g());
    }
    ~UserLevelsInput() override
    {
        // Unset while the fixture still exists; a later call through a lambda left here would
        // write to a destroyed object.
        onlineLevelServices().openLevel = nullptr;
        userLevelsHooks() = UserLevelsHooks{};
        sys::AlertCenter::instance().clear();
    }

    // Adds a slot at the end of the list. Its index counts from 0 and is independent of fileId:
    // the slot added with file id 8 may well be slot 1, while its level file is level_save_8.dat.
    void addSlot(int32_t fileId, const char* name, bool approved, const char* code)
    {
        const int32_t s = g().save_slots_count++;
        g().setSaveSlotFileId(s, fileId);
        g().setSaveSlotLevelName(s, name);
        g().setLevelApproved(s, approved);
        g().setSaveSlotLevelUid(s, code);
    }
    // Difficulty 4 puts the entry in the list the tests read back with getDownloadedLevelsCount(4)
    // and getDownloadedLevel(4, n).
    void addDownloaded(int32_t id, const char* code)
    {
        DownloadedLevelEntry e = DownloadedLevelEntry::dictionary();
        e.set("id", sys::PlistValue::integer(id));
        e.set("ids", sys::PlistValue::string(code));
        e.set("difficulty", sys::PlistValue::integer(4));
        e.set("name", sys::PlistValue::string("Got it"));
        g().addLevelToDownloadedList(e);
    }

    // Screen height, needed to turn a layout height, counted upwards, into a touch position,
    // counted downwards.
    float H() const { return float(g().screen_max_y); }
    // Presses and releases at one point given in layout coordinates. On a screen 720 high, y = 600
    // becomes a touch at 120.
    void clickAt(float x, float y)
    {
        fingerAt(int32_t(x), int32_t(H() - y));
        lift();
    }
    // A ScreenRect's y is its top edge and the rectangle reaches down from there, hence minus half
    // the height.
    void clickCentre(const ScreenRect& r) { clickAt(r.x + r.w / 2, r.y - r.h / 2); }
    // Worked out afresh at each call, so it follows slots added or removed and a changed screen
    // size.
    UserLevelsLayout layout() const { return userLevelsLayout(g(), ctx); }
    // Button rectangles of one card of the row at its present scroll offset. Slots start at card 1
    // and downloaded levels follow them: with two slots, the first downloaded level is card 3.
    // Removing a slot therefore moves the later cards down by one number.
    CardHits hits(int32_t card) const
    {
        const UserLevelsLayout l = layout();
        const CardRow row{g().le_slots_offset, l.pw, l.cards()};
        return cardHits(l, ctx, cardFrame(row, ctx, card, l.cardCentreY, 0));
    }
    // Null when no alert is up, so tests assert on it before reading its fields.
    const sys::Alert* alert() const { return sys::AlertCenter::instance().current(); }

    // Gives the test a documents directory of its own, where the delete test puts its level files.
    support::TempDataRoots roots;
    // Declared before ctx, which points into it, so ctx is destroyed first.
    std::vector<TextureEntry> entries;
    EngineContext ctx;
    std::vector<Opened> opened;
    std::string field;
};

// Create and Download sit on the same card but must not trigger each other: Create fades out
// without the panel, Download opens the panel without a fade.
TEST_F(UserLevelsInput, TheMenuCardCreatesALevelOrOpensTheCodePanel)
{
    // Any value but 0 would do; it proves that Create resets the slot rather than finding it at 0
    // already.
    g().editlevel_slot_id = 7;
    clickCentre(layout().create);
    EXPECT_TRUE(g().fade_in);
    EXPECT_EQ(g().fade_function, 3);
    EXPECT_EQ(g().editlevel_slot_id, 0) << "a new level";
    EXPECT_TRUE(g().le_can_edit);
    EXPECT_FALSE(g().le_download_menu_on);

    // Create left the fade on; cleared so that the last check speaks for the Download tap alone.
    g().fade_in = false;
    clickCentre(layout().download);
    EXPECT_TRUE(g().le_download_menu_on);
    EXPECT_EQ(field, "show ");
    EXPECT_FALSE(g().fade_in);
}

// Walks the row card by card: an unshared slot, a shared one, then a downloaded level, using the
// code's letter case to show where it is converted.
TEST_F(UserLevelsInput, ASlotCardEditsItsLevelAndSharesOnlyAnApprovedCode)
{
    addSlot(3, "Mine", false, "");
    addSlot(4, "Shared", true, "b2k9");
    addDownloaded(1600, "wxyz");

    clickCentre(hits(1).upper);
    EXPECT_TRUE(g().fade_in);
    // The same fade as for Create; editlevel_slot_id alone tells the two apart, with 0 for a new
    // level and slot index plus 1 for an existing one.
    EXPECT_EQ(g().fade_function, 3);
    EXPECT_EQ(g().editlevel_slot_id, 1) << "slot 0, counted from 1";

    // Not approved: SHARE does nothing. Approved with a code: the panel
    // opens on it in upper case.
    g().fade_in = false;
    clickCentre(hits(1).lower);
    EXPECT_FALSE(g().le_reshare_menu_on);
    EXPECT_FALSE(g().fade_in);
    clickCentre(hits(2).lower);
    EXPECT_TRUE(g().le_reshare_menu_on);
    // Counted from 0 here, unlike editlevel_slot_id: card 2 is slot 1.
    EXPECT_EQ(g().le_reshare_slot_id, 1);
    EXPECT_EQ(g().le_reshare_code, "B2K9");

    // While the panel is open the row behind it takes no tap; its back
    // button closes it.
    clickCentre(hits(1).upper);
    // The flag was cleared before the SHARE taps, so a fade here could only come from the tap
    // behind the panel.
    EXPECT_FALSE(g().fade_in);
    clickCentre(layout().resharePanelBack);
    EXPECT_FALSE(g().le_reshare_menu_on);

    // The downloaded card: RESHARE as someone else's level, PLAY, and the
    // edit box, which copies the level for the editor.
    g().le_slots_offset = -g().polaroid_width; // the row scrolled by one card
    clickCentre(hits(3).lower);
    EXPECT_TRUE(g().le_reshare_menu_on);
    // No slot of the player's own stands behind a downloaded level, which -1 expresses.
    EXPECT_EQ(g().le_reshare_slot_id, -1);
    EXPECT_EQ(g().le_reshare_code, "WXYZ");
    clickCentre(layout().resharePanelBack);
    clickCentre(hits(3).upper);
    clickCentre(hits(3).edit);
    // PLAY and the edit box both end in openLevel and differ in the edit argument. The count is
    // asserted because the entries are indexed next.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].id, 1600);
    EXPECT_FALSE(opened[0].edit);
    // The code goes to the game as it was stored; only the panel's copy above is in upper case.
    EXPECT_EQ(opened[0].code, "wxyz");
    EXPECT_TRUE(opened[1].edit);
    EXPECT_EQ(g().online_unofficial_level, 1) << "kept for the download's completion";
}

// Two levels of each kind, so that every deletion has a neighbour that must survive it.
TEST_F(UserLevelsInput, ADeleteBoxAsksFirstAndDeleteRemovesExactlyThatLevel)
{
    addSlot(3, "First", false, "");
    addSlot(8, "Second", false, "");
    addDownloaded(1600, "wxyz");
    addDownloaded(1700, "abcd");
    // Named after the file id of "Second", the slot deleted below.
    const std::string level = support::TempDataRoots::writeFile(roots.documents(), "level_save_8.dat", "l");
    const std::string cached =
        support::TempDataRoots::writeFile(roots.documents(), "downloaded/1700/1700.dat", "d");
    ctx.jitterAngles[2] = 0.05f; // a tilted card still asks about itself alone

    // Cancel keeps everything.
    clickCentre(hits(2).remove);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title, "CONFIRM");
    EXPECT_EQ(alert()->message, "Do you really want to delete the level?");
    EXPECT_EQ(alert()->buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    // Action 1 is a pending slot deletion and 6 a downloaded one; actual_les holds the index
    // within that list, counted from 0.
    EXPECT_EQ(g().ui_alert_action, 1);
    EXPECT_EQ(g().actual_les, 1);
    EXPECT_FALSE(g().fade_in) << "the release neither plays nor edits";
    EXPECT_TRUE(opened.empty());
    // The answer is the button's index: 0 is Delete, 1 is Cancel.
    sys::AlertCenter::instance().answer(1);
    EXPECT_EQ(g().save_slots_count, 2);
    EXPECT_EQ(g().ui_alert_action, -1);

    // Delete removes that slot and keeps its level file.
    clickCentre(hits(2).remove);
    // Exactly one: the cancelled alert is gone and the second tap raised a single new one.
    ASSERT_EQ(sys::AlertCenter::instance().count(), 1);
    sys::AlertCenter::instance().answer(0);
    ASSERT_EQ(g().save_slots_count, 1);
    EXPECT_EQ(g().getSaveSlotLevelName(0), "First");
    struct stat st;
    EXPECT_EQ(::stat(level.c_str(), &st), 0);
    EXPECT_EQ(g().ui_alert_action, -1);

    // A downloaded level goes with its cached files; the other one stays.
    clickCentre(hits(3).remove); // now the second downloaded card
    EXPECT_EQ(g().ui_alert_action, 6);
    EXPECT_EQ(g().actual_les, 1);
    sys::AlertCenter::instance().answer(0);
    ASSERT_EQ(g().getDownloadedLevelsCount(4), 1);
    EXPECT_EQ(g().getDownloadedLevel(4, 0)->find("id")->asInteger(), 1600);
    // stat fails on a missing path, so a result other than 0 means the file, and next its folder,
    // are gone.
    EXPECT_NE(::stat(cached.c_str(), &st), 0);
    EXPECT_NE(::stat((roots.documents() + "downloaded/1700").c_str(), &st), 0);
}

// Calls the alert's actions directly, to reach states that a tap followed by an answer does not
// produce.
TEST_F(UserLevelsInput, TheDeleteActionRunsOnlyForADeletePendingAndCancelDropsIt)
{
    addSlot(3, "First", false, "");
    addDownloaded(1600, "wxyz");
    // A valid index in both lists, so only the action number can stop a deletion.
    g().actual_les = 0;
    // Another confirmation took the action over: nothing goes.
    g().ui_alert_action = 8;
    confirmDeleteLevelAction(g());
    // The number stays for whoever set it; clearing it here would lose the other confirmation.
    EXPECT_EQ(g().ui_alert_action, 8);
    EXPECT_EQ(g().save_slots_count, 1);
    EXPECT_EQ(g().getDownloadedLevelsCount(4), 1);
    cancelAlertAction(g());
    EXPECT_EQ(g().ui_alert_action, -1);
    // A downloaded entry that is gone deletes nothing and clears the action.
    g().actual_les = 5;
    // Only index 0 exists, so index 5 must be checked against the list before anything is removed.
    g().ui_alert_action = 6;
    confirmDeleteLevelAction(g());
    EXPECT_EQ(g().ui_alert_action, -1);
    EXPECT_EQ(g().getDownloadedLevelsCount(4), 1);
    EXPECT_EQ(g().save_slots_count, 1);
}

// A refused code first, then an accepted one in the same open panel, with field logging both
// attempts.
TEST_F(UserLevelsInput, TheCodePanelTakesFourCharactersLowerCasedAndOpensThem)
{
    clickCentre(layout().download);
    ASSERT_TRUE(g().le_download_menu_on);

    g().levelCodeDownload = "ABC";
    clickCentre(layout().downloadButton);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title, "Wrong Code Entered");
    EXPECT_EQ(alert()->message, "Level code must be four characters long.");
    EXPECT_TRUE(g().le_download_menu_on);
    // Lower-cased although refused, so the conversion comes before the length check.
    EXPECT_EQ(g().levelCodeDownload, "abc");
    EXPECT_EQ(field, "show unfocus ") << "the field stays in the window";
    EXPECT_TRUE(opened.empty());
    sys::AlertCenter::instance().answer(0);

    g().levelCodeDownload = "ABCD";
    clickCentre(layout().downloadButton);
    ASSERT_EQ(opened.size(), 1u);
    // The panel was given nothing but the code, so the id is derived from it.
    EXPECT_EQ(opened[0].id, 1158);
    EXPECT_FALSE(opened[0].edit);
    EXPECT_EQ(opened[0].code, "abcd");
    // Recorded inside the hook: the flag has to be set before openLevel is called.
    EXPECT_EQ(opened[0].unofficial, 1);
    EXPECT_EQ(g().menu_levels_tab, 4);
    EXPECT_FALSE(g().le_download_menu_on);
    // The accepted attempt adds the last two words, unfocus and then hide.
    EXPECT_EQ(field, "show unfocus unfocus hide ");
}

// Length is judged on characters, so accented letters count once each.
TEST_F(UserLevelsInput, ACodeIsCountedInCharactersNotBytes)
{
    clickCentre(layout().download);
    // In UTF-8 each accented letter takes two bytes: 2 + 1 + 2 + 1 = 6. A byte count would refuse
    // the code.
    g().levelCodeDownload = "\xc3\xa9t\xc3\xa9s"; // four letters, six bytes
    clickCentre(layout().downloadButton);
    ASSERT_EQ(opened.size(), 1u);
    // The largest int32_t value.
    EXPECT_EQ(opened[0].id, 2147483647) << "outside the alphabet, asked for all the same";
}

TEST_F(UserLevelsInput, ADragOverTheRowDoesNotTapACardOrSwitchTabs)
{
    addSlot(3, "Mine", false, "");
    // Taken once before the drag; asking again would give a rectangle that has moved with the row.
    const ScreenRect b = hits(1).upper;
    const float y = b.y - b.h / 2;
    fingerAt(int32_t(b.x + b.w / 2), int32_t(H() - y));
    for (int32_t step = 1; step <= 4; ++step)
        fingerAt(int32_t(b.x + b.w / 2 - 30 * step), int32_t(H() - y));
    // The release is where a tap would fire if the drag had not cancelled it.
    lift();
    EXPECT_FALSE(g().fade_in);
    // The finger went 4 x 30 = 120 to the left; the bound leaves 20 for movement the row does not
    // follow.
    EXPECT_LT(g().le_slots_offset, -100.0f);
    EXPECT_EQ(g().game_state, GameState::UserLevels);
}

// Whether a lies inside b.
bool inside(const ScreenRect& a, const ScreenRect& b)
{
    // y is the top edge, so the lower edge is y - h. Shared edges still count as inside.
    return a.x >= b.x && a.x + a.w <= b.x + b.w && a.y <= b.y && a.y - a.h >= b.y - b.h;
}

// The clear space between two rectangles along the axis that parts them
// most; negative when they overlap.
float gapBetween(const ScreenRect& a, const ScreenRect& b)
{
    // At most one of the two differences is positive: with a from 0 to 100 and b starting at 130
    // the gap is 30.
    const float across = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
    const float down = std::max((b.y - b.h) - a.y, (a.y - a.h) - b.y);
    // Being apart along one axis is enough, so the larger value counts.
    return std::max(across, down);
}

// Checks the share and code panels on two screen shapes, with and without the post button, then
// taps the buttons to tie the drawn places to the touched ones.
TEST_F(UserLevelsInput, TheSharePanelKeepsItsTitleCodeAndButtonsApartInsideIt)
{
    // The bundle's shapes of the panel's buttons.
    for (size_t i = 0; i < entries.size(); ++i)
        if (std::string(sprites::kNames[i]) == "Button-Twitter.tga")
        {
            // Changed in place, since ctx points at these entries; the layout below picks up the
            // new shape.
            entries[i].width = 200;
            entries[i].height = 72;
        }
    struct Screen
    {
        int32_t w, h;
    };
    for (const Screen sc : {Screen{1280, 720}, Screen{1024, 768}})
        for (const bool post : {false, true})
        {
            SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h) + (post ? " with post" : ""));
            // Screen and touch extents change together, or taps would be scaled differently from
            // the layout.
            g().screen_max_x = g().touch_max_x = sc.w;
            g().screen_max_y = g().touch_max_y = sc.h;
            g().twitter_supported = post;
            initOverlayMetrics(g());
            const UserLevelsLayout l = layout();
            // The title's capitals, centred no wider than the code box's row.
            const float size = l.panelTitleSize;
            const ScreenRect title{l.codeFace.x, l.panelTitleY - kGlyphTop * size, l.codeFace.w,
                                   kGlyphHeight * size};
            std::vector<std::pair<const char*, ScreenRect>> parts = {
                {"title", title}, {"code box", l.codeBox}, {"email", l.emailButton}};
            if (post)
                parts.push_back({"post", l.twitterButton});
            // 14.4 on the 720 screen, 15.36 on the 768 one.
            const float apart = 0.02f * float(sc.h); // plainly separate, not touching
            for (size_t a = 0; a < parts.size(); ++a)
            {
                EXPECT_TRUE(inside(parts[a].second, l.resharePanel)) << parts[a].first;
                // Starts after a, so a pair is measured once: three pairs without the post button,
                // six with it.
                for (size_t b = a + 1; b < parts.size(); ++b)
                    EXPECT_GE(gapBetween(parts[a].second, parts[b].second), apart)
                        << parts[a].first << " and " << parts[b].first;
            }
            EXPECT_TRUE(inside(l.codeFace, l.codeBox));
            // The code panel: the same title and box over its Download button.
            for (const auto& part : {std::pair<const char*, ScreenRect>{"title", title},
                                     std::pair<const char*, ScreenRect>{"code box", l.codeBox},
                                     std::pair<const char*, ScreenRect>{"download", l.downloadButton}})
                EXPECT_TRUE(inside(part.second, l.codePanel)) << "code panel " << part.first;
            EXPECT_GE(gapBetween(l.codeBox, l.downloadButton), apart) << "code panel";
            // The buttons stay where a touch finds them: a press on either
            // answers it.
            g().le_reshare_menu_on = true;
            g().le_reshare_slot_id = -1;
            g().le_reshare_code = "WXYZ";
            std::vector<std::string> sent;
            // Holds sent by reference, a local of this turn of the loop, so the hook must be unset
            // before the turn ends.
            onlineShareHooks().sendShareEmail = [&](GameData&, const std::string& c, bool)
            { sent.push_back("mail " + c); };
            onlineShareHooks().sendShareTweet = [&](GameData&, const std::string& c, bool)
            { sent.push_back("post " + c); };
            clickCentre(l.emailButton);
            if (post)
                clickCentre(l.twitterButton);
            const std::vector<std::string> expected = post
                                                          ? std::vector<std::string>{"mail WXYZ", "post WXYZ"}
                                                          : std::vector<std::string>{"mail WXYZ"};
            // An exact match also shows that neither button set off the other, and that the panel
            // was still open for the second tap.
            EXPECT_EQ(sent, expected);
            onlineShareHooks().sendShareEmail = nullptr;
            onlineShareHooks().sendShareTweet = nullptr;
            g().le_reshare_menu_on = false;
        }
}

} // namespace
