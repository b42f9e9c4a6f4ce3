#pragma once
// A plain-text report of every level record, the star counts and the
// statistics: a diagnostic export that no screen offers.

#include <cstdint>
#include <string>

class GameData;

// The display title of a built-in level at slot (number - 1) of its
// difficulty (the title tables live with the built-in level list above this
// folder); null or empty when there is none.
using BuiltinTitleLookup = const char* (*)(int32_t difficulty, int32_t slot);

// The report's text. A built-in id takes its title from titles; a save slot's
// level (id 401 and on) its slot's name; a downloaded level the name its
// list entry carries; any other record no name at all.
std::string progressReportText(const GameData& g, BuiltinTitleLookup titles);

// Writes the report to path (replacing any file there, never leaving half a
// report). False when it could not be written.
bool saveProgressInfo(const GameData& g, const std::string& path, BuiltinTitleLookup titles);
