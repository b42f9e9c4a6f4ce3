// The 158 built-in levels as the menus, the level loader and the level
// generator name them: id, difficulty, number, file name under "Levels/" and
// title, in table-index order (Easy, Medium, Hard, Extreme).
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct BuiltinLevel
{
    int32_t luid;         // difficulty * 100 + number
    int32_t difficulty;   // 0 Easy, 1 Medium, 2 Hard, 3 Extreme
    int32_t number;       // from 1 within the difficulty
    std::string fileName; // "easy_01.dat" ... "extreme_14.dat"
    const char* title;
};

// Every built-in level; entry k has table index k.
std::span<const BuiltinLevel> builtinLevels();

// The table index of a built-in level id; -1 for any other id.
int32_t builtinLevelIndex(int32_t luid);

// The title of a difficulty's level at slot (number - 1); empty outside the tables.
const char* builtinLevelTitle(int32_t difficulty, int32_t slot);
