// The editor menu through the real frame loop, headless on Mesa with the
// built bundle: a new level named through the text field, given the
// low-gravity theme and a harder difficulty, backed up, its sharing page
// opened and closed, and quit to the user levels.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "game/FrameDriver.h"
#include "game/FreshGameData.h"
#include "platform/AppController.h"
#include "platform/DisplayLink.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/BuiltBundle.h"
#include "support/GlContext.h"
#include "support/ScriptedInput.h"
#include "support/TempDataRoots.h"
#include "sys/Alert.h"
#include "sys/TextField.h"
#include "ui/UiScreens.h"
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

class EditorMenuRide : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sys::setKeyboard(&keys);
        gl = std::make_unique<support::GlContext>(kWidth, kHeight);
        gametest::freshGameData();
        roots = std::make_unique<support::TempDataRoots>();
        setenv("ZANDREL_RESOURCES", support::builtBundle().c_str(), 1);
        gametest::storeReturningPlayerPrefs();
        app = std::make_unique<AppController>(game(), link, ShellHooks{[] {}, {}});
        renderer = std::make_unique<OpenGLRenderer>(0);
        renderer->setRandomSeed(1234);
        renderer->resizeWithWidth(kWidth, kHeight, 0, 0);
        renderer->screenSteps() = uiScreenSteps();
        renderer->setInput(&input);
        frames(2);
        ASSERT_TRUE(renderer->startupComplete());
    }
    void TearDown() override
    {
        renderer.reset();
        if (EngineContext::instance())
            defaultLoaderSteps().destroy();
        sys::shellTextFields().levelNameField.reset();
        sys::shellTextFields().levelCodeDownloadField.reset();
        app.reset();
        sys::AlertCenter::instance().clear();
        gametest::freshGameData();
        roots.reset();
        gl.reset();
        sys::setKeyboard(nullptr);
    }

    static GameData& game() { return GameData::instance(); }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            renderer->update();
            renderer->render();
        }
    }
    bool runUntil(int maxFrames, const std::function<bool()>& done)
    {
        for (int i = 0; i < maxFrames && !done(); ++i)
            frames(1);
        return done();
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
    std::unique_ptr<support::GlContext> gl;
    std::unique_ptr<support::TempDataRoots> roots;
    std::unique_ptr<AppController> app;
    std::unique_ptr<OpenGLRenderer> renderer;
    support::ScriptedInput input;
};

TEST_F(EditorMenuRide, ALevelIsNamedThemedBackedUpAndQuit)
{
    GameData& g = game();
    g.editlevel_slot_id = 1;
    g.fadeIn(3);
    ASSERT_TRUE(runUntil(60, [&] { return g.game_state == 9 && !g.fade_in && !g.fade_out; }));
    frames(3);

    // The menu sprite in the top-right corner opens the menu.
    clickAt(kWidth - 20, kHeight - 20);
    ASSERT_EQ(g.game_state, 10);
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
    EXPECT_EQ(g.game_state, 12);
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
