#pragma once
// Time texts, fades, alerts and the geometry between touches, screen and world.
// The fades, the alert and the touch test set or read GameData's own
// properties, so they are declared on GameData (GameData.h) and defined here.

#include <cstdint>
#include <string>

#include "state/GameDataTypes.h"

// What the screen geometry reads of the touch view: the current touches, with
// positions in touch coordinates (y downward). The platform shell gives it to
// GameData when it creates the view.
struct TouchReader
{
    virtual ~TouchReader() = default;
    virtual int32_t getTouchCount() const = 0;
    virtual void getTouchWithId(uint32_t index, int32_t* x, int32_t* y, int32_t* touchId) const = 0;
};

// The time and angle texts, and the touch view that the touch test reads.
struct TimeTextsAndTouch
{
    // Race times: 83456 ms gives "01:23.456", a negative time "-00:05.000".
    static std::string intToTime(float ms);
    // The same with a one-digit zero minute and no sign: "0:05.000".
    static std::string intToTimeOneZero(float ms);
    // Signed difference: "+1.500", "-0.250", "0.000", "+01:01.000".
    static std::string intToTimeDiff(float ms);
    // Durations: 3725 s gives "01:02:05".
    static std::string secsToTime(float seconds);
    // 1st, 2nd, 3rd, 4th, 11th, 21st.
    static std::string ordinalNumberFormat(int32_t n);

    // Into [0, 2 pi]; 2 pi itself stays.
    static float normalizeAngleRad(float a);
    // Into [0, 360); 360 itself stays.
    static float normalizeAngleDeg(float a);

    // The touch view; none until the platform shell sets it (then no touch is read).
    TouchReader* touch_reader = nullptr;
};

// The world point on the plane z = 0 under a touch; (0, 0) when the matrices
// cannot be inverted.
point touchToWorld(double x, double y);
// The touch coordinates of a world point; (0, 0) when it cannot be projected.
point worldToTouch(const float p[3]);
// Whether segment 1->2 meets segment 3->4; t is the fraction along the first
// (along the second when they overlap on one line).
bool intersectSegments(float* t, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4);
// Whether a touch point lies strictly inside a rectangle of the screen whose
// top-left corner is (x, y), y measured upward.
bool isPointInRectFlipped(bool flipped, double px, double py, double x, double y, double w, double h);
// The same with the current flip_screen.
bool isPointInRect(double px, double py, double x, double y, double w, double h);
// Scales to unit length in place; the zero vector stays zero.
void normalizeVector3(float* v);
