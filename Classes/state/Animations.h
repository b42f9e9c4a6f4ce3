#pragma once
// A frame counter. The game keeps two: the game clock, which stops while the
// race is paused or counting down, and the interface clock, which counts
// every frame.

#include <cstdint>

struct Animations
{
    int32_t frame = 0;

    void initAnimations() { frame = 0; }
    void incrementBy(int32_t frames) { frame += frames; }
    int32_t getFrame() const { return frame; }
};
