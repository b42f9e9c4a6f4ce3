/*
 * Sets up the title screen for input tests, so that a test can touch points taken from the layout
 * and read back as one string what they opened. The constructor fills a context with sprite sizes,
 * routes touches to the screen's branches and replaces the title hooks with counters. A test then
 * sets a size with screen(), takes rectangles from layout(), touches them and compares
 * whatOpened(). The alerts and hooks outlive a fixture, so both are reset at its end.
 */
#pragma once
// The title screen's touch handlers on a bare GameData with the bundle's
// sprite sizes, and what each click opened.
#include <iterator>
#include <map>
#include <string>

#include "../InputFrames.h"
#include "assets/SpriteSlots.h"
#include "render/ModelImport.h"
#include "state/EngineContext.h"
#include "sys/Alert.h"
#include "ui/Overlay.h"
#include "ui/menu/TitleHooks.h"
#include "ui/menu/TitleLayout.h"
#include "ui/menu/TitleScreen.h"
#include "xt/gles2/Texture.h"

namespace uitest
{

// The sizes the bundle gives the title screen's sprites.
inline const std::map<std::string, std::pair<int32_t, int32_t>> kSpriteSizes = {
    {"Menu-Item-Options.tga", {96, 96}},
    {"Menu-Item-MoreGames.png", {96, 96}},
    {"Menu-Item-Achievements.png", {96, 96}},
    {"Menu-Item-Leaderboards.png", {96, 96}},
    {"Menu-Item-Easy.tga", {180, 72}},
    {"Menu-Item-Medium.tga", {180, 72}},
    {"Menu-Item-Hard.tga", {180, 72}},
    {"Menu-Item-Extreme.tga", {180, 72}},
    {"Menu-Item-Editor.tga", {180, 72}},
    {"Menu-Item-Bottom-Bar.tga", {920, 24}},
    {"Menu-Item-Checkpoints-01-Extra.tga", {360, 72}},
    {"Store-Selector-Frame.tga", {240, 300}},
    {"Menu-Item-Back.tga", {120, 80}},
    {"Settings-Slider.tga", {400, 24}},
    {"Settings-Slider-Button.tga", {40, 48}},
    {"Button-Blue-Thick.png", {192, 64}},
};

class TitleInput : public InputFrames
{
  protected:
    TitleInput()
    {
        sys::AlertCenter::instance().clear();
        for (const auto& [name, size] : kSpriteSizes)
        {
            // The context keeps pointers into this map, which stay valid because std::map never
            // moves its elements as more are added.
            TextureEntry& e = entries[name];
            e.width = size.first;
            e.height = size.second;
            for (int32_t i = 0; i < int32_t(std::size(sprites::kNames)); ++i)
                if (name == sprites::kNames[i])
                    ctx.uiSprites[i] = &e;
        }
        ctx.menuModel = &menuModel;
        routeTo(ctx, screenBranches());
        TitleHooks& h = titleHooks();
        h.openMoreGames = [this](GameData&, EngineContext&) { opened["moreGames"]++; };
        h.showAchievements = [this](GameData&) { opened["achievements"]++; };
        h.showLeaderboards = [this](GameData&) { opened["leaderboards"]++; };
        h.reloadTopLists = [this](GameData&) { opened["topLists"]++; };
        screen(1024, 768);
    }
    ~TitleInput() override
    {
        // The hooks capture this fixture, so they must not outlast it.
        titleHooks() = TitleHooks{};
        sys::AlertCenter::instance().clear();
    }

    // Puts the game back on the main menu at the given size, undoing a tab's change of state. Open
    // panels and the hook counts stay as they are, so a test that loops over cases clears those
    // itself.
    void screen(int32_t w, int32_t h)
    {
        g().screen_max_x = g().touch_max_x = w;
        g().screen_max_y = g().touch_max_y = h;
        g().game_state = GameState::MainMenu;
        g().level_difficulty_buttons_offset = 0.49f; // where the menu's row rests
        initOverlayMetrics(g());                     // as every resize does
    }
    float H() const { return float(g().screen_max_y); }
    // Layout heights grow upward and finger heights downward: at 768 high, y 760 becomes 8.
    void touchAt(float x, float y) { fingerAt(int32_t(x), int32_t(H() - y)); }
    void clickAt(float x, float y)
    {
        touchAt(x, y);
        lift();
    }
    // A rectangle's y is its top edge, hence the minus.
    void clickCentre(const MenuRect& r) { clickAt(r.x + r.w / 2, r.y - r.h / 2); }
    TitleLayout layout() const { return titleLayout(g(), ctx); }

    // What the last click opened, by the state it left.
    std::string whatOpened() const
    {
        // Joins everything with "+", a hook called twice appearing twice, so comparing with a
        // single name also proves that nothing else opened.
        std::string s;
        auto add = [&s](const std::string& what) { s += (s.empty() ? "" : "+") + what; };
        for (const auto& [what, n] : opened)
            for (int32_t i = 0; i < n; ++i)
                add(what);
        if (g().settings_menu_on)
            add("settings");
        if (g().character_menu_on)
            add("chooser");
        if (g().game_state == GameState::LevelSelect)
            add("tab" + std::to_string(g().menu_levels_tab));
        if (g().game_state == GameState::UserLevels)
            add("userLevels");
        return s;
    }

    std::map<std::string, TextureEntry> entries;
    RenderModel menuModel;
    EngineContext ctx;
    std::map<std::string, int32_t> opened;
};

} // namespace uitest
