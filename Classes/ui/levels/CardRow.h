#pragma once
// The sideways row of tilted cards that the level select and the user-levels
// screen share: where card i stands and how it leans, which cards reach into
// the screen, which card a touch lands on, and the list drag with its tap
// rule. The glide after the finger lifts is the menu frame's (MenuFrames).
//
// Overlay pixels, y up. Card i has its left edge at offset + i x pitch, the
// pitch being polaroid_width; a card is pitch wide and pitch / 0.69 high.

#include <cstdint>

#include "xt/base/Matrix.h"

class GameData;
struct EngineContext;
struct ScreenInput;

struct CardRow
{
    float offset = 0.0f; // left edge of card 0; the row moves left as it goes negative
    float pitch = 0.0f;  // polaroid_width
    int32_t count = 0;   // cards in the row
};

// Cards first .. end - 1 are those that reach into a screen `width` wide:
// offset + (i + 1.2) pitch > 0 and offset + i pitch < width. Worked out from
// the offset alone, so a row of a thousand cards costs what ten do.
struct CardRange
{
    int32_t first = 0;
    int32_t end = 0;
};
CardRange visibleCards(const CardRow& row, float width);

// The tilt of card i in radians: its jitter angle (the table repeats every
// 1000 cards) swaying slightly with the interface clock's frame.
float cardAngle(const EngineContext& ctx, int32_t i, int32_t frame);

// Where card i is drawn: its centre, its tilt, the matrix that places its
// quads (translation to the centre x turn about z) and its base depth; later
// cards lie a little deeper.
struct CardFrame
{
    float cx = 0.0f;
    float cy = 0.0f;
    float angle = 0.0f; // radians
    float z0 = 0.0f;
    xt::Matrix4 matrix;
};
// cy: the centre's height, the same for the whole row.
CardFrame cardFrame(const CardRow& row, const EngineContext& ctx, int32_t i, float cy, int32_t frame);

// The card under list coordinate p (pixels), from 0; negative left of card 0
// and count or more past the last card.
int32_t cardAt(const CardRow& row, float p);

// Touch units to pixels: the whole-number ratio of the surface to the touch
// extents along the list (1 on an ordinary display, 2 on a high-density one;
// 0 while an extent is unknown).
int32_t touchPixelRatio(const GameData& g);
// A touch point's place along the row, in pixels.
float listCoordinate(const ScreenInput& in);

// The list drag. A press in the list area arms it (le_drag_down, the start
// and previous points, drag_fade 0).
void beginListDrag(ScreenInput& in);
// One frame of a held touch: the row follows the finger along the list while
// the drag is armed, drag_fade keeps the last frame's movement for the glide,
// and a frame that moves more than 10 pixels along either axis spoils the tap.
void dragList(ScreenInput& in, float& offset);
// A release can tap a card only while the row rests: the last drag frame
// moved it by 0.01 pixels or less.
bool listAtRest(const GameData& g);
// The release lies less than 10 pixels from the press along the list, and no
// frame of the drag spoiled the tap.
bool isListTap(const ScreenInput& in);
