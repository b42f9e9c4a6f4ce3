// The editor menu through the real frame loop, headless on Mesa with the
// built bundle: a new level named through the text field, given the
// low-gravity theme and a harder difficulty, backed up, its sharing page
// opened and closed, and quit to the user levels.
#include <box2d/box2d.h>

#include "EditorFrames.h"
#include "platform/AppController.h"
#include "platform/DisplayLink.h"
#include "sys/Alert.h"
#include "sys/TextField.h"
#include "ui/editor/EditorMenu.h"
#include "ui/userlevels/UserLevels.h"

namespace
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct QuietKeyboard final : sys::Keyboard
{
    void startTextInput(int32_t, int32_t, int32_t, int32_t) override {}
    void stopTextInput() override {}
    std::string clipboardText() override { return {}; }
};

class EditorMenuRide : public editortest::EditorFrames
{
  protected:
    int32_t width() const override { return kWidth; }
    int32_t height() const override { return kHeight; }
    void SetUp() override
    {
        sys::setKeyboard(&keys);
        EditorFrames::SetUp();
    }
    void beforeStart() override
    {
        shellHooks().finishGL = [] {};
        app = std::make_unique<AppController>(game(), link);
    }
    void afterStop() override
    {
        sys::shellTextFields().levelNameField.reset();
        sys::shellTextFields().levelCodeDownloadField.reset();
        app.reset();
        shellHooks() = ShellHooks{};
        sys::AlertCenter::instance().clear();
    }
    void TearDown() override
    {
        EditorFrames::TearDown();
        sys::setKeyboard(nullptr);
    }

    // A click at the centre of an overlay rectangle (pixels, y up).
    void click(const editor::Rect& r) { clickAt(r.x + r.w / 2, r.y - r.h / 2); }
    void clickAt(double x, double yUp)
    {
        input.x = int32_t(x);
        input.y = int32_t(kHeight - yUp);
        input.touches = 1;
        frames(1);
        input.touches = 0;
        frames(1);
    }
    editor::MenuLayout layout() const
    {
        return editor::menuLayout(*EngineContext::instance(), kWidth, kHeight);
    }

    QuietKeyboard keys;
    DisplayLink link;
    std::unique_ptr<AppController> app;
};

TEST_F(EditorMenuRide, ALevelIsNamedThemedBackedUpAndQuit)
{
    GameData& g = game();
    ASSERT_TRUE(openNewLevel());
    frames(3);

    // The menu sprite in the top-right corner opens the menu.
    clickAt(kWidth - 20, kHeight - 20);
    ASSERT_EQ(g.game_state, GameState::EditorMenu);
    sys::TextField& name = *sys::shellTextFields().levelNameField;
    EXPECT_TRUE(name.isShown());
    frames(2);

    const editor::MenuLayout l = layout();
    click(l.nameField);
    ASSERT_TRUE(name.isEditing());
    name.insertText("Sandy Hill");
    EXPECT_EQ(g.getSaveSlotLevelName(g.actual_les), "Sandy Hill");
    click(l.themes[4]);
    EXPECT_EQ(g.level_theme, 5);
    ASSERT_NE(g.myWorld, nullptr);
    EXPECT_FLOAT_EQ(g.myWorld->GetGravity().x, -3.0f);
    click(l.difficulty);
    EXPECT_EQ(g.levelDifficulty, 1);
    frames(8);

    click(l.backup);
    ASSERT_EQ(g.save_slots_count, 2);
    EXPECT_EQ(g.getSaveSlotLevelName(1), "Sandy Hill copy");
    EXPECT_EQ(g.actual_les, 0);
    ASSERT_EQ(sys::AlertCenter::instance().count(), 1);
    sys::AlertCenter::instance().answer(0);

    click(l.share);
    EXPECT_TRUE(g.le_sharing_menu_on);
    frames(3);
    click(l.back);
    EXPECT_FALSE(g.le_sharing_menu_on);

    click(l.quit);
    EXPECT_EQ(g.game_state, GameState::UserLevels);
    EXPECT_FALSE(name.isEditing());

    // The user levels' code panel types into the shell's code field.
    sys::TextField& code = *sys::shellTextFields().levelCodeDownloadField;
    userLevelsHooks().showCodeField(g);
    userLevelsHooks().focusCodeField(g);
    ASSERT_TRUE(userLevelsHooks().codeFieldEditing(g));
    code.insertText("Ab3d");
    code.insertText("x");
    EXPECT_EQ(g.levelCodeDownload, "Ab3d");
    userLevelsHooks().hideCodeField(g);
    EXPECT_FALSE(code.isEditing());
}

} // namespace
