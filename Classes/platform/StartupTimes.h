#pragma once
// How long the start-up took, told once each in the log: from the start of
// the process to the first drawn frame of the main menu and of a race. The
// shell calls frameDrawn after each render.

#include <chrono>

class GameData;

class StartupTimes
{
  public:
    void frameDrawn(const GameData& g);
    // The main menu or a race has been drawn.
    bool firstScreenShown() const { return m_menuTold || m_raceTold; }

    // Milliseconds from the start of the process (static initialisation) to now.
    static double sinceProcessStart();

  private:
    bool m_menuTold = false;
    bool m_raceTold = false;
};
