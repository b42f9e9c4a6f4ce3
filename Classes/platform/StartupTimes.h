#pragma once
// How long the start-up took, told once in the log: from the start of the
// process to the first drawn frame of the first screen the start shows, when
// that is the main menu or a race. A screen reached later is not the start's
// doing and is not told. The shell calls frameDrawn after each render.

#include <chrono>

class GameData;

class StartupTimes
{
  public:
    void frameDrawn(const GameData& g);
    // The start's first screen, past the start-up's own frames, has been drawn.
    bool firstScreenShown() const { return m_firstScreenShown; }

    // Milliseconds from the start of the process (static initialisation) to now.
    static double sinceProcessStart();

  private:
    bool m_firstScreenShown = false;
};
