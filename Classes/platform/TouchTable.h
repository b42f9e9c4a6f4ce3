#pragma once
// The touches currently on the screen, as the frame polls them once per frame.

#include <cstdint>

#include "state/ScreenServices.h"

class GameData;

// One touch as the platform reports it: an identity that stays the same from
// its beginning to its end, a window location in points and a tap count.
struct TouchPoint
{
    uint64_t id = 0;
    double x = 0.0;
    double y = 0.0;
    int32_t taps = 1;
};

// Slots 0 to touchCount - 1 hold the current touches in the order they began,
// with no gaps. A touch that begins while every slot is held is ignored until
// it ends (its move and end find nothing).
class TouchTable final : public TouchReader
{
  public:
    static constexpr uint32_t kCapacity = 16;

    int32_t getTouchCount() const override { return int32_t(touchCount); }
    void getTouch(uint32_t i, int32_t* x, int32_t* y) const;
    // The identity is the low 32 bits of the touch's own.
    void getTouchWithId(uint32_t i, int32_t* x, int32_t* y, int32_t* touchId) const override;
    int32_t getTouchTaps(uint32_t i) const;

    // The platform's callbacks. Began also starts a waiting race when a touch
    // lands on a control area (startRaceByTouch), so it needs the game state.
    void touchesBegan(GameData& g, const TouchPoint* touches, uint32_t n);
    void touchesMoved(const TouchPoint* touches, uint32_t n);
    void touchesEnded(const TouchPoint* touches, uint32_t n);
    void touchesCancelled() { touchCount = 0; }
    // A frame has read the touches: those that ended and were seen where they
    // last were leave now, and a touch that began since the last frame moves
    // on to where it has gone meanwhile.
    //
    // So the frames see a touch first where it began and last where it was
    // before it lifted, however quickly it moved in between: a drag between
    // two frames moves a list as far as the finger went, and a quick flick is
    // never taken for a tap.
    void frameSeen();

  private:
    void removeSlot(uint32_t i);
    void moveTo(uint32_t i, double x, double y);

    uint64_t uiTouches[kCapacity] = {};
    int32_t touchesX[kCapacity] = {};
    int32_t touchesY[kCapacity] = {};
    int32_t touchTaps[kCapacity] = {};
    // Where a touch that began since the last frame has gone since; shown to
    // the frame after the one that sees it begin.
    int32_t laterX[kCapacity] = {};
    int32_t laterY[kCapacity] = {};
    bool fresh[kCapacity] = {};  // began after the last frame read the table
    bool ending[kCapacity] = {}; // ended too, and waits for a frame to see it
    bool moved[kCapacity] = {};  // its place changed after the last frame read the table
    bool goesOn[kCapacity] = {}; // laterX and laterY hold a place still to show
    uint32_t touchCount = 0;
};

// A window coordinate truncated toward zero; far-off values are held inside a
// range where the touch arithmetic of the screens cannot overflow.
int32_t touchCoordinate(double v);

// While a race waits for its start, a touch on one of the four control areas
// starts it and wakes the level's dynamic props. Returns whether it did.
bool startRaceByTouch(GameData& g);

// The last touch (highest slot) inside the rectangle, y turned to point up, in
// touch units; x and y are left alone when no touch is inside.
bool findTouchInRect(const GameData& g, const TouchTable& touches, int32_t* x, int32_t* y, double left,
                     double top, double width, double height);

// b when b < a, else a (so a on equality and when either is NaN).
float minFloat(float a, float b);
