#pragma once
// What the race step does about a crash the contact rules flagged: on the
// first frame that finds it, the rider's contact bodies and the wheel joints
// go, the wheels roll on as loose bodies, the ragdoll and (for the riders
// who carry it) the mascot are thrown off, and the bike falls apart with a
// sound. Main thread only, between steps.

class GameData;
class BikeRig;
struct EngineContext;

namespace crash
{

inline constexpr float kLooseWheelRadius = 0.25f;

// Stage 6 of the race step. Runs only while crashed without the ragdoll, so
// the break-up happens once; returns whether it ran.
bool breakUpBike(GameData& game, EngineContext& ctx, BikeRig& rig);

} // namespace crash
