// The icons on the game's buttons and badges, drawn as anti-aliased shapes
// in a square of the sprite: pause bars, play and arrow heads, turning
// arrows, a camera, a pencil, a bin, a gear, a trophy, a podium, a lock, a
// check mark, stars, a map pin, a flag, a sun, a snapping grid, a mouse and
// its pointer.
#pragma once

#include <functional>
#include <string>

#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/SpriteArt.h"

namespace bundle
{

enum class Icon
{
    None,
    Pause,
    Play,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Retry,   // a turning arrow
    Restart, // back to the start: a bar and a double head
    Camera,
    Pencil,
    Bin,
    Gear,
    Trophy,
    Podium,
    Grid,
    Lock,
    Check,
    Star,
    StarEmpty,
    Pin,
    Flag,
    Sun,
    Texture,
    Mouse,
    Pointer, // the mouse's arrow
    Plus,
    Tiles, // four squares: more to choose from
    Move,  // four arrow heads around a centre
};

// The icon a sprite's entry shows, Icon::None for sprites without one.
Icon iconFor(const std::string& entry);

// Draws the icon filling the square of side size whose top left is x, y,
// its outline grown by grow pixels (a rim drawn under it, say).
void drawIcon(SpriteImage& s, Icon icon, Rgba colour, float x, float y, float size, float grow = 0.0f);

// A shape given by its signed distance in pixels (negative inside), blended
// with anti-aliased edges over the pixels of the bounding rectangle.
void fillDistance(SpriteImage& s, float left, float top, float right, float bottom,
                  const std::function<float(float, float)>& distance, Rgba colour);

// Distances to common shapes, for fillDistance.
float discDistance(float x, float y, float cx, float cy, float r);
float segmentDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
float roundedBoxDistance(float x, float y, float left, float top, float right, float bottom, float radius);

} // namespace bundle
