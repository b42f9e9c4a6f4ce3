#pragma once
// The four touch areas of the race (brake, accelerate, lean left, lean
// right) in both layouts, the retry corner, and the parts of reading the
// controls that need no touch source: the replay's control frames and the
// throttle held after the finish.

#include <cstdint>

class GameData;

namespace controls
{

// (x, y, w, h) in pixels, y measured upward from the bottom and naming the
// top edge.
struct Rect
{
    double x = 0, y = 0, w = 0, h = 0;

    // Strictly inside: a point on an edge is in neither neighbour.
    bool contains(double px, double py) const { return x < px && px < x + w && y - h < py && py < y; }
};

struct SpriteWidths
{
    double accelerate = 0, brake = 0, leanLeft = 0, leanRight = 0;
};

struct Layout
{
    Rect brake, accelerate, leanLeft, leanRight;
};

// sx, sy: the screen in pixels; scale: the overlay's sprite scale S.
Layout controlLayout(double sx, double sy, double scale, const SpriteWidths& sprites, bool tablet,
                     bool rightHanded);

// The retry button in the top-left corner, from the restart sprite's size.
Rect retryRect(double sy, double scale, double spriteWidth, double spriteHeight);

// The slider's lean force for a touch at height y of touchHeight (touch
// units from the bottom): -100 at or below 5 %, 0 at 20 %, +100 from 35 %.
float sliderLeanForce(double y, double touchHeight);

// Stage 12's last step: a controls frame on frame 1 and every replay_step.
void recordControlsFrame(GameData& game);

// Stage 13: the bike keeps driving past the finish line.
void holdThrottleAfterFinish(GameData& game);

} // namespace controls
