/*
 * Measures time on a steady clock from static initialisation, which setting the system clock
 * cannot shift, and logs it once.
 */
#include "platform/StartupTimes.h"

#include "state/GameData.h"
#include "xt/base/Log.h"

namespace
{

// Taken while the program's static objects are made, before main.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

} // namespace

double StartupTimes::sinceProcessStart()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart)
        .count();
}

void StartupTimes::frameDrawn(const GameData& g)
{
    if (m_firstScreenShown || isOneOf(g.game_state, {GameState::Startup, GameState::StartupMenu}))
        return;
    // Set before the state is checked, so a first screen that is neither the main menu nor a race
    // also uses up the one report.
    m_firstScreenShown = true;
    if (g.game_state == GameState::MainMenu)
        xt::logPrintf("[INFO] The main menu was drawn %.0f ms after the start.\n", sinceProcessStart());
    else if (g.game_state == GameState::Race)
        xt::logPrintf("[INFO] The first race frame was drawn %.0f ms after the start.\n",
                      sinceProcessStart());
}
