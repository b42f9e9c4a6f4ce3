// A ridden run of one built-in level, as committed under data/Runs/: which
// controls were held on each frame from the end of the level's load, the
// finish time it reached and the goals it met. One text file per level:
//
//     level easy_01.dat
//     time 9733 goals 7
//     90A 6AL 30A 4X 2- ...
//
// Each token is a frame count and the controls held for that many frames:
// A accelerate, X brake, L lean back, R lean forward, - nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace levelride
{

// The rider's controls, one bit each.
enum Control : uint8_t
{
    kAccelerate = 1,
    kBrake = 2,
    kLeanBack = 4,
    kLeanForward = 8,
};

struct RunScript
{
    std::string level;           // the level's file name, "easy_01.dat"
    int32_t timeMs = 0;          // the finish time the run reached
    uint32_t goals = 0;          // bit g: goal g of checkpoint mode 0 met
    std::vector<uint8_t> frames; // the controls of each frame
};

std::string formatRunScript(const RunScript& run);
// Nothing, with the reason in error, when the text is not a run script.
std::optional<RunScript> parseRunScript(const std::string& text, std::string& error);

} // namespace levelride
