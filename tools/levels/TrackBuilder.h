// Lays out one built-in level from its parameters: a track of catalogue
// props from the start to the finish line, with coins, pumpkins, checkpoints,
// the theme's props and, where the level has one, the golden mascot.
//
// Feature letters of LevelParameters::mix:
//   b  bump: two mild ramps, or a triangle on harder tracks
//   t  table-top: a ramp up, a row of boxes, a ramp or a quarter-pipe down
//   k  kicker: a ramp, a gap (a hazard in it on harder tracks), a landing ramp
//   f  flip jump: a kicker on a 2 m platform over a long gap, for flips
//   p  plank bridge on tall boxes, broken by gaps on harder tracks
//   s  see-saw: a dynamic plank on a triangle
//   r  stairs of stacked planks, up and down
//   d  drop: a 2 m platform that ends in a quarter-pipe landing
#pragma once

#include <cstdint>
#include <vector>

namespace levelgen
{

struct LevelParameters;

// One placed element: its centre in metres in the screen frame (x right, y up).
struct PlacedProp
{
    int32_t type;
    float x, y;
    float angle = 0.0f; // degrees, counter-clockwise
    int32_t texture = 0;
    bool mirrored = false; // turned over left to right
};

struct LevelPlan
{
    std::vector<PlacedProp> props; // the start and finish markers first
    float startX = 0, startY = 0;  // the bike's start, metres
    float finishX = 0, finishY = 0;
};

// Deterministic: the same parameters give the same plan.
LevelPlan planLevel(const LevelParameters& level);

// Element types the generator places.
namespace type
{
inline constexpr int32_t kStart = 7, kFinish = 8, kWideRamp = 9, kBarrel = 10, kCheckpoint = 11, kCoin = 15,
                         kSign = 16, kJetpack = 17, kPillar = 25, kBomb = 28, kTavern = 29, kSheep = 30,
                         kStool = 31, kMoose = 32, kSquareBox = 40, kNormalBox = 41, kTallBox = 42,
                         kPlank = 44, kRamp22 = 46, kMildRamp = 49, kTriangle = 50, kCorner = 51,
                         kBackwall = 52, kDynamicLongPlank = 55, kPumpkin = 56, kBombkin = 57,
                         kExtraCheckpoint = 58, kGoldenMascot = 59, kGiantPumpkin = 60;
}

} // namespace levelgen
