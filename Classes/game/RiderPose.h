#pragma once
// The riding rider's drawn pose, worked out each race frame from the bike
// frame and the lean buttons: a lean that slides him along the seat, an eased
// body with a gentle bob kept near the seat, the head, and arms and legs
// reaching the handlebar and the footpeg. His two contact bodies are moved
// to follow it. Main thread only, after the world step.

#include "state/GameDataTypes.h"

class GameData;

namespace pose
{

inline constexpr double kUpperArm = 0.32;
inline constexpr double kForearm = 0.32;
inline constexpr double kThigh = 0.41;
inline constexpr double kShin = 0.38;
inline constexpr double kSeatReach = 0.14;

// The middle joint of a two-bone limb from its base to its end with bone
// lengths first and second. bendSign +1 bends like an elbow, -1 like a knee.
// A limb stretched past its bones comes out straight and one squeezed below
// their difference folded, so the joint is always finite.
point reach(point base, point end, double first, double second, double bendSign);

// The lean offset's y after one frame of the buttons.
double leanStep(double oy, bool left, bool right);

// Stage 20 of the race step.
void poseRider(GameData& game);

} // namespace pose
