/*
 * Turns four fixed title lists and the per-difficulty counts into one flat table of built-in
 * levels, ordered by difficulty and then by number. A level's id is difficulty * 100 + number,
 * with numbers from 1, and its file name comes from the difficulty word and the same number.
 * makeTable fills the table once for builtinLevels, while builtinLevelIndex finds a position in it
 * by arithmetic alone, so both must keep the same order. List lengths, counts and table size have
 * to agree.
 */
#include "world/BuiltinLevels.h"

#include "state/LevelProgress.h"

#include <array>
#include <cstdio>

namespace
{

// The position in a list decides the id and file a title belongs to: the first entry here is id 1
// and easy_01.dat. Inserting or moving a title shifts the pairing for those after it.
const char* const kEasyTitles[50] = {
    "BABY I",
    "BABY II",
    "BABY III",
    "SPINNING AROUND",
    "POPCORNIA I",
    "CANDLE HOLDER",
    "JOKER CAT I",
    "POPCORNIA II",
    "STAIRWAY",
    "FREE FALL",
    "GRANNIES",
    "ROLLERCOASTER",
    "BOWTIE-WARRIOR",
    "JOKER ORVALD I",
    "PUMPKIN ACADEMY",
    "HALLOWEEN ROAD",
    "NIGHT OUT, RAGE IN",
    "PUMPKIN YARD",
    "CONCRETELY COOL",
    "PUMPKIN X-FIGHTERS",
    "UNICORN OF EZ",
    "TRAIN HEIST",
    "MEET THE BARRELS",
    "LOOPING ERROR",
    "HOPSCOTCH",
    "GIGANTARIDE",
    "AUTOMATA RUN",
    "BOMB-EGG",
    "BABY IV",
    "PRESS GO!",
    "SNOWDONIA",
    "ICE TEETH",
    "ICE CASTLE",
    "TOO LONG",
    "ELEVENTY",
    "THE LONG ROAD AHEAD",
    "PRINTER ESCAPE",
    "DEMONS DUNGEONS",
    "WHEELS OF...",
    "BARREL BRIDGE",
    "SHARPSHOOTER",
    "LET'S RIDE",
    "LOST SHEEP",
    "ROUND IT GOES",
    "WATCH YOUR STEP",
    "ON THIN ICE",
    "ROLLER COSTER",
    "CAN YOU EVEN FLIP?",
    "ANGLE",
    "TOILET TIMES",
};

const char* const kMediumTitles[49] = {
    "MARATHON",
    "STRIPES",
    "FALLING BRIDGE",
    "GENTLE HILLS",
    "MESSERSCHMITT ALPS",
    "TUBE LOOP",
    "JOKER CAT II",
    "TEMPLE RUINS",
    "FISHY BUSINESS",
    "DINOSMASH",
    "CITY MAYHEM",
    "UP!",
    "HELL LOOP",
    "PUSH",
    "JOKER ORVALD II",
    "PUMPSHROOMS",
    "TRICK OR WALL",
    "DEATH HILLS",
    "SLIP TOO FAR",
    "DEATH RACE",
    "EPICATRON",
    "CATAPULT!",
    "ICY TRAINING",
    "SNOWRIDE",
    "SLIDER",
    "THE LAST PUMPKIN",
    "FROZEN WATERS",
    "SHEEP SACRIFICE",
    "EUPHORIA",
    "BUTTER-SMOOTHIE",
    "MACHINE",
    "THE CIRCUIT",
    "SPEEDRUN",
    "WALK IN A PARK",
    "WONDERLAND",
    "PUMPKIN PARADISE",
    "ICE TRICKS",
    "GIANT PUMPKIN",
    "UP, UP AND AWAY",
    "MOVE!",
    "CURRAT",
    "SMOOTH FLAT TRAK",
    "BUSTED BRIDGES",
    "ONE FRONTFLIP",
    "CRAZY DAY",
    "EISBOMBENPALAST",
    "ICE BREAKER",
    "ROLLIN' THUNDER",
    "DON'T LOOK BACK",
};

const char* const kHardTitles[45] = {
    "WINTER 1901",
    "SEESAW WORLD",
    "SPIKED WIZARD",
    "COIN BLAST",
    "STEEL NERVES",
    "JOKER CAT III",
    "CARE-FULL OF BEARS",
    "ROCK BOTTOM",
    "NIGHT SHIFT",
    "SAWBONES",
    "BEND OVER",
    "JOKER ORVALD III",
    "BOMBKIN GRAVITY",
    "BOMBLOSIUM",
    "TOWER OF PUPPYLON",
    "DOMOTOWN",
    "DOUBLE TROUBLE",
    "WAY OF SUN",
    "DON'T STOP",
    "THE VERDICT",
    "THE HIGH ROAD",
    "BLACK ROAD",
    "THE DARK DESTROYER",
    "CRAZY ROCKETS",
    "BROKEN ROAD",
    "HIGH ROAD",
    "NO STRINGS ATTACHED",
    "THE FLOOR IS LAVA!",
    "PLAYGROUND",
    "SPRINT",
    "BY A HAIR'S BREADTH",
    "HIGH IN THE SKY",
    "SKYFALL",
    "TWISTED ROAD",
    "SOLID STATE 3",
    "A SPACE ODYSSEY",
    "30 SEC OR LESS",
    "HURRY UP!",
    "BUSTED BRIDGES 2",
    "GRIEF",
    "ROUTE OPTIMISING",
    "COMPANION BOMB",
    "BOXED IN",
    "MOONLIGHT MAYHEM",
    "GO SPIN ME ROUND...",
};

const char* const kExtremeTitles[14] = {
    "KING'S CASTLE",      "DRAGON'S TEETH", "JOKER ORVALD IV",
    "POSSIBLE MISSION",   "MOTHERLAND",     "MOON RIDES",
    "PUMPKIN MASTER",     "REDEMPTION",     "SPINE",
    "SPACED OUT",         "OVER THE MOON",  "MY LORD",
    "RECKLESS ROCKETEER", "LAST STAND",
};

// The list lengths are lost in these pointers, so the compiler cannot notice a count in
// builtinLevelCounts that is larger than its list; reading would run past the end.
const char* const* const kTitles[kDifficultyCount] = {kEasyTitles, kMediumTitles, kHardTitles,
                                                      kExtremeTitles};
// Same order as kTitles, since one difficulty number indexes both.
const char* const kWords[kDifficultyCount] = {"easy", "medium", "hard", "extreme"};

std::array<BuiltinLevel, kBuiltinLevelCount> makeTable()
{
    std::array<BuiltinLevel, kBuiltinLevelCount> table{};
    // Runs on across all difficulties, so the counts must add up to kBuiltinLevelCount: more would
    // write past the table, fewer would leave blank entries at its end.
    size_t k = 0;
    for (int32_t d = 0; d < kDifficultyCount; ++d)
        for (int32_t n = 1; n <= builtinLevelCounts[d]; ++n)
        {
            char name[32];
            // Pads to two digits, as in medium_07.dat.
            std::snprintf(name, sizeof name, "%s_%02d.dat", kWords[d], n);
            table[k++] = BuiltinLevel{d * 100 + n, d, n, name, kTitles[d][n - 1]};
        }
    return table;
}

} // namespace

std::span<const BuiltinLevel> builtinLevels()
{
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    static const std::array<BuiltinLevel, kBuiltinLevelCount> table = makeTable();
    return table;
}

// For id 149, easy fails as 149 is over its count and first becomes 50; medium then gives n = 49
// and the result 50 + 48 = 98. Ids in the gaps, such as 100, match no difficulty and give -1. A
// count above 100 would make id ranges overlap.
int32_t builtinLevelIndex(int32_t luid)
{
    int32_t first = 0;
    for (int32_t d = 0; d < kDifficultyCount; ++d)
    {
        const int32_t n = luid - d * 100;
        if (n >= 1 && n <= builtinLevelCounts[d])
            return first + n - 1;
        first += builtinLevelCounts[d];
    }
    return -1;
}

const char* builtinLevelTitle(int32_t difficulty, int32_t slot)
{
    // Slot counts from 0, unlike the level number, so slot 0 is level 1. Out-of-range input gives
    // an empty string, never null.
    if (difficulty < 0 || difficulty >= kDifficultyCount || slot < 0 ||
        slot >= builtinLevelCounts[difficulty])
        return "";
    return kTitles[difficulty][slot];
}
