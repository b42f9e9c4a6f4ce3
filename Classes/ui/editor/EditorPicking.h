#pragma once
// Which level element lies under a press in the editor: every visible
// element's model triangles are projected onto the screen and tested against
// the touch point. Among elements the point lies on, ordinary ones beat
// checkpoints, checkpoints beat back walls and back walls beat signs (the
// first found wins a tie); failing any hit, short probes above, below and to
// either side find an element the finger just missed, the nearest probe
// winning.

#include <cstdint>

class GameData;
struct EngineContext;

namespace editor
{

// The pick priority of an element type (higher wins).
int32_t pickPriority(int32_t type);

// The element index under (x, y), touch units with y up, or -1. probe is the
// near-miss step in touch units: points probe and 2 probe away are tried.
// Reads the camera matrices of g and the pick models of ctx.objectPods.
int32_t pickElement(const GameData& g, const EngineContext& ctx, double x, double y, double probe);

} // namespace editor
