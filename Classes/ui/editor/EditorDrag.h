#pragma once
// The geometry of the editor's drag: the outline points an element snaps by,
// the pending snap of a move (onto the ground line or onto a neighbour's
// outline point) and the 22.5-degree steps of a turn. The snap is only
// pending while the finger is down: the world drawing shows the element
// snapped and the release applies it.

#include <cstdint>
#include <vector>

#include "state/GameDataTypes.h"

class GameData;
struct myElement;

namespace editor
{

// Outline points closer than these snap (metres).
inline constexpr double kGroundSnap = 0.15;
inline constexpr double kPointSnap = 0.25;
// Turns snap to whole steps of this many degrees.
inline constexpr float kAngleStep = 22.5f;

// The first point of every outline segment of e, in world metres.
void outlinePoints(const myElement& e, std::vector<point>& out);

// The pending offset (render units) that moves the selected element's
// nearest outline point onto the ground line (within 0.15 m) or, preferred
// whenever one is in reach, onto the nearest outline point of another
// visible element (within 0.25 m); (0, 0) when nothing is in reach.
point moveSnapOffset(const GameData& g, int32_t selected);

// The angle a turn settles on, the whole step at or below angle; angle minus
// that is what the release takes off.
float snappedAngle(float angle);

} // namespace editor
