#pragma once
// The overlay's Mesa fixture on the main menu, with a clock of its own for
// the menu's animations.

#include "../OverlayGlFixture.h"
#include "state/Animations.h"

namespace uitest
{

class MainMenuGlTest : public OverlayGlTest
{
  protected:
    void SetUp() override
    {
        OverlayGlTest::SetUp();
        if (HasFatalFailure())
            return;
        GameData& g = game();
        g.game_state = GameState::MainMenu;
        g.animator = &clock;
    }
    void TearDown() override
    {
        game().animator = nullptr;
        OverlayGlTest::TearDown();
    }

    Animations clock;
};

} // namespace uitest
