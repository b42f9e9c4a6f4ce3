#pragma once
// Explosions: props whose removal timer ran out crumble or blow up, the
// bike's own explosion, the blast that pushes bodies away (and can tear
// static props loose), and the particle bursts of both.

#include <cstdint>

class GameData;
class RaceSound;
class b2Body;

inline constexpr float kBlastRadius = 4.0f;          // m
inline constexpr int32_t kBikeBlastPropLimit = 25;   // props the bike's explosion tears loose
inline constexpr float kBlastForceAtCentre = 130.0f; // N
inline constexpr float kFuseSeconds = 2.0f;          // a bombkin's fuse
inline constexpr float kCrumbleSeconds = 0.5f;       // ice breaking under the bike

// The push of a blast d metres away: (4 - d) x 32.5 N, 0 from 4 m on.
float blastForce(float d);

// Destroys an element's body (nulling the handle), marks it removed and
// records the removal in the replay.
void removeElementWithBody(GameData& gd, int32_t uid);

// The blast at a physics point. Without tearLoose every body in range is hit:
// bombkins get their fuse lit and dynamic bodies are pushed. With tearLoose
// (the bike's explosion) only level props with a solid, barrel, checkpoint or
// bomb fixture are hit, turned dynamic and pushed, at most limit of them.
// Returns the number of props hit in the tearLoose walk.
int32_t blast(GameData& gd, float cx, float cy, bool tearLoose, int32_t limit);

// Stage 15: props whose timer ran out crumble (ice) or explode.
void explodeTimedElements(GameData& gd, RaceSound& sound);
// Stage 16: removal timers run while the race runs and no camera mode is on.
void runRemovalTimers(GameData& gd);
// Stage 17: the bike's explosion, when the contact rules flagged one.
void explodeBike(GameData& gd, RaceSound& sound);

// Particle bursts at a physics point, drawn in their column order.
enum class Burst
{
    Flash,
    Fire,
    Smoke,
    Sparks,
    Piece1,
    Piece2,
    Piece3
};
// count particles of a burst; bigFlash for the bike's flash; icePieces picks
// the ice debris models over the pumpkin ones.
void addBurst(GameData& gd, Burst burst, int32_t count, float x, float y, bool bigFlash = false,
              bool icePieces = false);
// Pieces a, b, c: a of piece 1, b of piece 2, c of piece 3.
void addPieces(GameData& gd, int32_t a, int32_t b, int32_t c, float x, float y, bool ice);
