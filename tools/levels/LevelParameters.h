// What the level generator makes of each built-in level: one row per level,
// in table-index order. Tune a level here and re-run the generator (see
// main.cpp); the geometry follows from these numbers and the level's seed.
#pragma once

#include <cstdint>
#include <span>

namespace levelgen
{

struct LevelParameters
{
    int32_t luid;
    int32_t theme;            // LevelTheme 0-5 (5 is the Moon, with its low gravity)
    int32_t length;           // metres of track from the start to the finish line
    int32_t hardness;         // 0 (tutorial) to 100: gaps, heights, hazards
    const char* mix;          // the features drawn along the track, one letter each,
                              // repeated for weight (see TrackBuilder.h)
    int32_t coins;            // gold coins on the line
    int32_t pumpkins;         // destructible pumpkins on the line
    int32_t flipJumps;        // big jumps with the air time for flips
    int32_t checkpoints;      // checkpoints of the some and extra modes (type 11)
    int32_t extraCheckpoints; // checkpoints of the extra mode only (type 58)
    bool mascot;              // a golden mascot off the main line
};

// Every built-in level's row, in table-index order.
std::span<const LevelParameters> levelParameters();

} // namespace levelgen
