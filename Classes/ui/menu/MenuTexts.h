#pragma once
// The fixed texts of the title screen: four lines about each rider for the
// chooser, and the credits roll of the about page.

#include <cstdint>

#include "state/FixedString.h"

inline constexpr int32_t kCharacterDescriptionLines = 4;
inline constexpr int32_t kCharacterDescriptionCount = 24; // six riders x four lines
// Rider c's line i is entry c x 4 + i; a fourth line starts with '*'.
extern const FixedString<128> characterDescriptions[kCharacterDescriptionCount];

// The credits roll: entry 0 is empty, an empty entry ends a group and the
// entry after it is the next group's heading.
inline constexpr int32_t kCreditLineCount = 89;
extern const FixedString<128> creditLines[kCreditLineCount];
