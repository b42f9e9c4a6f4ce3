#pragma once
// A frame counter. The game keeps two: the game clock, which stops while the
// race is paused or counting down, and the interface clock, which counts
// every frame.

#include <cstdint>

struct Animations
{
    int32_t main_anim_frame = 0;

    void initAnimations() { main_anim_frame = 0; }
    void incrementBy(int32_t n) { main_anim_frame += n; }
    int32_t getFrame() const { return main_anim_frame; }
    void setFrame(int32_t n) { main_anim_frame = n; }
};
