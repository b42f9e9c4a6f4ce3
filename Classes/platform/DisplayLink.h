#pragma once
// The display link: while animating, the frame loop fires one game frame
// every animationFrameInterval refreshes of a 60 Hz screen (2: 30 frames a
// second, which the game counts its time in). Started and stopped only by
// the lifecycle; starting a running link or stopping a stopped one does
// nothing.

#include <cstdint>

class DisplayLink
{
  public:
    static constexpr double kRefreshHz = 60.0;

    void startAnimation()
    {
        if (animating)
            return;
        animating = true;
        ++linksMade;
    }
    void stopAnimation() { animating = false; }
    // Below 1 is ignored; a running link restarts so the interval takes effect.
    void setAnimationFrameInterval(int64_t n)
    {
        if (n < 1)
            return;
        interval = n;
        if (animating)
        {
            stopAnimation();
            startAnimation();
        }
    }

    bool isAnimating() const { return animating; }
    int64_t animationFrameInterval() const { return interval; }
    double framePeriodMs() const { return 1000.0 * double(interval) / kRefreshHz; }
    // How many times the link was (re)started; the loop restarts its clock then.
    uint64_t starts() const { return linksMade; }

  private:
    bool animating = false;
    int64_t interval = 2;
    uint64_t linksMade = 0;
};
