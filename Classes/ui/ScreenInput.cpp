/*
 * Combines a hit test on the input's point with the click sounds: the button helpers test the
 * rectangle first and play their cue only on a hit, so a miss returns false in silence.
 */
#include "ui/ScreenInput.h"

#include "audio/SoundCues.h"
#include "state/GameData.h"
#include "state/ScreenServices.h"

bool isInputInRect(const ScreenInput& in, double x, double y, double w, double h)
{
    return isPointInRect(in.x, in.y, x, y, w, h);
}

void playPressClick(const ScreenInput& in)
{
    playButtonSound(in.ctx, true, in.g.sfx_volume);
}

void playReleaseClick(const ScreenInput& in)
{
    playButtonSound(in.ctx, false, in.g.sfx_volume);
}

bool pressButton(const ScreenInput& in, double x, double y, double w, double h)
{
    if (!isInputInRect(in, x, y, w, h))
        return false;
    playPressClick(in);
    return true;
}

bool releaseButton(const ScreenInput& in, double x, double y, double w, double h)
{
    if (!isInputInRect(in, x, y, w, h))
        return false;
    playReleaseClick(in);
    return true;
}
