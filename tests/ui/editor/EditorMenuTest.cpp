// The editor menu's input on the editor fixture's 1280 x 720 screen.
#include <box2d/box2d.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "sys/Alert.h"
#include "ui/editor/EditorMenu.h"
#include "world/LevelLoadingAssets.h"
#include "world/OnlineShareHook.h"

namespace
{

using editortest::kHeight;

// The fixture puts the game into the editor menu with one named level and swaps the shared level
// asset steps for recorders. A theme change therefore leaves its unload and load order in `scenes`
// instead of touching real assets.
class EditorMenuTest : public editortest::EditorTest
{
  protected:
    // The shared steps are copied in the initialiser list because the body overwrites them; the
    // destructor puts this copy back.
    EditorMenuTest() : savedSteps(levelAssetSteps())
    {
        GameData& g = game();
        g.game_state = GameState::EditorMenu;
        g.les_max_count = 1000;
        g.levelName = g.actual_level_name = "Hill";
        // Gravity acts along x here, so the theme test reads the x component.
        g.myWorld = new b2World(b2Vec2(-9.81f, 0.0f));
        sprite(sprites::slot("Button-Blue-Thick.png"), 192, 64);
        sprite(sprites::slot("Button-Blue-Thin.png"), 192, 48);
        sprite(sprites::slot("Menu-Item-Back.tga"), 120, 80);
        sprite(sprites::slot("Level-Editor-LevelName-InputArea.png"), 400, 64);
        sprite(sprites::slot("Level-Editor-Difficulty-Easy.tga"), 160, 60);
        for (int32_t t = 0; t < 6; ++t)
            sprite(editor::themeIconSlot(t), 140, 100);
        LevelAssetSteps& steps = levelAssetSteps();
        steps = LevelAssetSteps();
        // The extra 1 keeps theme 0 apart in the record: unloading it gives -1, while loading it
        // gives 0.
        steps.unloadLevelScene = [this](EngineContext&, int32_t theme) { scenes.push_back(-theme - 1); };
        steps.loadLevelScene = [this](EngineContext&, int32_t theme, int32_t) { scenes.push_back(theme); };
        sys::AlertCenter::instance().clear();
    }
    ~EditorMenuTest() override
    {
        // The recorders capture this fixture, and the steps outlive it, so they must be replaced
        // before it is gone.
        levelAssetSteps() = savedSteps;
        sys::AlertCenter::instance().clear();
        GameData& g = game();
        // Deleting a Box2D world frees its bodies as well, so edgeBody would dangle if it were not
        // cleared with it.
        delete g.myWorld;
        g.myWorld = nullptr;
        g.edgeBody = nullptr;
    }
    editor::MenuLayout layout() const { return editor::menuLayout(*engine, editortest::kWidth, kHeight); }
    // A rectangle's y is its top edge with y pointing up, hence the half height is subtracted.
    static point centre(const editor::Rect& r) { return {r.x + r.w / 2, r.y - r.h / 2}; }
    void click(const editor::Rect& r) { tap(centre(r)); }
    // Presses one button and lets go over another. The last menu touch is written by hand before
    // the release, its y counted from the opposite edge: a point at y 700 on the 720 high screen
    // is stored as 20.
    void pressThenReleaseAt(const editor::Rect& from, const editor::Rect& to)
    {
        pressAt(centre(from));
        const point p = centre(to);
        dragTo(p);
        game().menu_touch_prev_x = int32_t(p.x);
        game().menu_touch_prev_y = kHeight - int32_t(p.y);
        releaseTouch();
    }
    const sys::Alert* alert() const { return sys::AlertCenter::instance().current(); }

    LevelAssetSteps savedSteps;
    std::vector<int32_t> scenes; // loads as the theme, unloads as -theme - 1
};

TEST_F(EditorMenuTest, TheThemeRowRunsZeroToThreeThenFiveThenFour)
{
    GameData& g = game();
    const editor::MenuLayout l = layout();
    const int32_t row[6] = {0, 1, 2, 3, 5, 4};
    for (int32_t slot = 0; slot < 6; ++slot)
    {
        // Read before the click, since the unload must name the theme being left. Going from theme
        // 3 to slot 4 expects {-4, 5}: unload 3, then load 5.
        const int32_t old = g.level_theme;
        scenes.clear();
        // With the old file gone, its existence afterwards proves that this very click saved.
        std::filesystem::remove(levelFile());
        click(l.themes[slot]);
        const int32_t theme = row[slot];
        EXPECT_EQ(g.level_theme, theme) << slot;
        // Theme 5 comes before theme 4 in the row, so the last pass also checks that normal
        // gravity returns after the weak one.
        EXPECT_FLOAT_EQ(g.myWorld->GetGravity().x, theme == 5 ? -3.0f : -9.81f) << slot;
        EXPECT_EQ(scenes, (std::vector<int32_t>{-old - 1, theme})) << slot;
        EXPECT_TRUE(std::filesystem::exists(levelFile())) << slot;
    }
    // The icons stand side by side from the left of the row.
    EXPECT_FLOAT_EQ(l.themes[0].x, editortest::kWidth / 2.0f - 1.15f * kHeight / 2);
    EXPECT_FLOAT_EQ(l.themes[1].x, l.themes[0].x + l.themes[0].w);
}

TEST_F(EditorMenuTest, TheDifficultySignCyclesAndSavesEachTime)
{
    GameData& g = game();
    // The level starts at difficulty 0, so the fourth click has to wrap from 3 back to 0.
    for (int32_t expected : {1, 2, 3, 0})
    {
        std::filesystem::remove(levelFile());
        click(layout().difficulty);
        EXPECT_EQ(g.levelDifficulty, expected);
        EXPECT_TRUE(std::filesystem::exists(levelFile())) << expected;
    }
}

TEST_F(EditorMenuTest, APressOnlyClicksAndTheReleaseChoosesTheButton)
{
    GameData& g = game();
    const editor::MenuLayout l = layout();
    pressAt(centre(l.backup));
    EXPECT_EQ(g.game_state, GameState::EditorMenu);
    // Backup takes the press and quit the release; only quit may act, so the slot count below
    // stays at 1.
    pressThenReleaseAt(l.backup, l.quit);
    EXPECT_EQ(g.game_state, GameState::UserLevels);
    EXPECT_EQ(g.menu_levels_tab, 4);
    EXPECT_EQ(g.save_slots_count, 1); // no copy
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(levelFile()));
}

TEST_F(EditorMenuTest, BackupCopiesIntoAFreeSlotUnderAFreeNumber)
{
    GameData& g = game();
    g.levelName = g.actual_level_name = "Eighteen chars abc";
    g.save_slots[0].level_name = g.levelName;
    g.save_slots[0].time_spent_editing = 42.5f;
    click(layout().backup);
    ASSERT_EQ(g.save_slots_count, 2);
    // Editing stays on the original slot under its own name; the copy is only stored beside it.
    EXPECT_EQ(g.actual_les, 0);
    EXPECT_EQ(g.levelName, "Eighteen chars abc");
    EXPECT_EQ(g.getSaveSlotLevelName(0), "Eighteen chars abc");
    EXPECT_EQ(g.getSaveSlotFileId(1), 0); // the lowest number slot 0 (file 4) leaves free
    // The first 15 characters end with the space after "chars", and " copy" brings its own, hence
    // two spaces.
    EXPECT_EQ(g.getSaveSlotLevelName(1), "Eighteen chars  copy");
    EXPECT_FLOAT_EQ(g.getSaveSlotEditTime(1), 42.5f);
    EXPECT_TRUE(std::filesystem::exists(engine->documentsPath.c_str() + std::string("level_save_0.dat")));
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title, "Level copy created successfully");
    EXPECT_EQ(g.ui_alert_action, 3);
}

TEST_F(EditorMenuTest, BackupWithoutAFreeSlotOnlyClicks)
{
    GameData& g = game();
    g.les_max_count = 1; // the one slot is the edited level's
    click(layout().backup);
    EXPECT_EQ(g.save_slots_count, 1);
    EXPECT_FALSE(g.isSlotUsed(1));
    EXPECT_EQ(alert(), nullptr);
}

TEST(BackupCopyName, FifteenCharactersAndCopyWithinTheStoredField)
{
    // Fifteen two-byte letters make 30 bytes. With 5 of the 25 bytes taken by " copy", 20 remain,
    // which is ten whole letters.
    std::string twoByte15;
    for (int i = 0; i < 15; ++i)
        twoByte15 += "\xC3\xA9";
    struct Case
    {
        std::string name, copy;
    };
    const Case cases[] = {
        {"Hill", "Hill copy"},
        {"Eighteen chars abc", "Eighteen chars  copy"},
        {twoByte15, twoByte15.substr(0, 20) + " copy"}, // 25 bytes, never half a letter
        {"", " copy"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(editor::backupCopyName(c.name), c.copy) << c.name;
        EXPECT_LE(editor::backupCopyName(c.name).size(), 25u);
    }
}

TEST_F(EditorMenuTest, SharingNeedsANameAndTheMarginGoesBackToTheEditor)
{
    GameData& g = game();
    const editor::MenuLayout l = layout();
    // Only levelName is emptied; actual_level_name still holds "Hill", so the refusal goes by the
    // former.
    g.levelName.clear();
    click(l.share);
    EXPECT_FALSE(g.le_sharing_menu_on);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title, "Level name can't be empty.");
    sys::AlertCenter::instance().clear();

    g.levelName = "Hill";
    click(l.share);
    ASSERT_TRUE(g.le_sharing_menu_on);
    // The Back sprite lies in the top band too; it closes the page only.
    pressAt(centre(l.back));
    // No release has come yet: on the sharing page the press alone acts, unlike on the menu's own
    // buttons.
    EXPECT_FALSE(g.le_sharing_menu_on);
    EXPECT_EQ(g.game_state, GameState::EditorMenu);

    b2BodyDef def;
    // A body for the way out to destroy: both the pointer and the world's body count are checked
    // after the press.
    g.edgeBody = g.myWorld->CreateBody(&def);
    pressAt({editortest::kWidth - 20.0, kHeight - 20.0}); // over the menu sprite
    EXPECT_EQ(g.game_state, GameState::LevelEditor);
    EXPECT_EQ(g.edgeBody, nullptr);
    EXPECT_EQ(g.myWorld->GetBodyCount(), 0);
    EXPECT_TRUE(g.le_can_edit);
}

TEST_F(EditorMenuTest, TheSharingPageTestsThenUploads)
{
    GameData& g = game();
    g.le_sharing_menu_on = true;
    const editor::MenuLayout l = layout();
    click(l.shareLevelHit); // not approved: nothing yet
    EXPECT_EQ(g.game_state, GameState::EditorMenu);
    g.setLevelApproved(0, true);
    click(l.shareLevelHit);
    EXPECT_EQ(g.game_state, GameState::UploadRequest);

    // The upload click left the menu state, so it is set back by hand before the page is used
    // again.
    g.game_state = GameState::EditorMenu;
    // Once the slot has a uid, the same rectangle no longer requests an upload but mails the
    // level's code.
    g.setSaveSlotLevelUid(0, "AB3D");
    std::vector<std::string> mails;
    // A "!" would mark the level as someone else's; the expected codes have none.
    onlineShareHooks().sendShareEmail = [&](GameData&, const std::string& code, bool someoneElses)
    { mails.push_back(code + (someoneElses ? "!" : "")); };
    click(l.shareLevelHit); // without the post the mail takes the tall rectangle
    g.twitter_supported = true;
    click(l.emailHit);
    // The hooks are shared and the lambda refers to the local `mails`, so it is removed before the
    // test returns.
    onlineShareHooks().sendShareEmail = nullptr;
    EXPECT_EQ(mails, (std::vector<std::string>{"AB3D", "AB3D"}));
    EXPECT_EQ(g.game_state, GameState::EditorMenu);
}

} // namespace
