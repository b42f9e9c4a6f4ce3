// The records of the level being raced are reached only through GameData's
// raced-level accessors (RaceRecords.cpp), which hold back every record from
// a race that keeps none: no other file hands actual_luid to a record table
// (progress, golden mascots, replay files, leaderboards) itself. The scanner
// is first tried on a small tree with known faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/TempDataRoots.h"

namespace fs = std::filesystem;

namespace
{

// Every call that reads or writes a level's record by its id.
const std::regex kRecordCall(R"(\b(getLevelInfo|setLevelInfo|findFirst|findLast|findFirstOrAppend|)"
                             R"(findLastOrAppend|isGoldenKostrelUnlocked|setGoldenKostrel|saveReplay|)"
                             R"(loadReplay|replayFilePath|postLevelTime)\s*\()");

std::string withoutLineComments(std::istream& in)
{
    std::string text;
    std::string line;
    while (std::getline(in, line))
        text += line.substr(0, line.find("//")) + "\n";
    return text;
}

// The text between the parenthesis at open and the one that closes it.
std::string arguments(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i)
    {
        depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
        if (depth == 0)
            return text.substr(open + 1, i - open - 1);
    }
    return text.substr(open + 1);
}

std::vector<std::string> recordReachFaults(const fs::path& root)
{
    std::vector<std::string> faults;
    for (const char* folder : {"Classes", "app"})
    {
        if (!fs::is_directory(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
        {
            const std::string ext = entry.path().extension().string();
            const std::string file = fs::relative(entry.path(), root).string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp") ||
                file == "Classes/state/RaceRecords.cpp")
                continue;
            std::ifstream in(entry.path());
            const std::string text = withoutLineComments(in);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), kRecordCall);
                 it != std::sregex_iterator(); ++it)
            {
                const size_t open = size_t(it->position() + it->length() - 1);
                if (arguments(text, open).find("actual_luid") == std::string::npos)
                    continue;
                const auto line = 1 + std::count(text.begin(), text.begin() + it->position(), '\n');
                faults.push_back(file + ":" + std::to_string(line) + ": " + (*it)[1].str());
            }
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

TEST(RaceRecordsReach, TheScannerFindsARecordReachedByTheRacedId)
{
    support::TempDataRoots roots;
    const std::string root = roots.documents();
    using support::TempDataRoots;
    TempDataRoots::writeFile(root, "Classes/game/Pickups.cpp",
                             "void f(GameData& g)\n{\n    g.unlockActualGoldenKostrel();\n"
                             "    g.setGoldenKostrel(g.actual_luid,\n                       true);\n}\n");
    TempDataRoots::writeFile(root, "Classes/ui/Cards.cpp",
                             "// g.getLevelInfo(g.actual_luid) once\nlevel_info r = g.getLevelInfo(c.luid);\n"
                             "bool b = g.isGoldenKostrelUnlocked(pick(g.actual_luid));\n");
    TempDataRoots::writeFile(root, "Classes/state/RaceRecords.cpp", "g.saveReplay(actual_luid);\n");
    TempDataRoots::writeFile(root, "app/Main.cpp", "g.loadReplay(g.actual_luid, true);\n");

    const std::vector<std::string> faults = recordReachFaults(root);
    EXPECT_EQ(faults, (std::vector<std::string>{"Classes/game/Pickups.cpp:4: setGoldenKostrel",
                                                "Classes/ui/Cards.cpp:3: isGoldenKostrelUnlocked",
                                                "app/Main.cpp:1: loadReplay"}))
        << ::testing::PrintToString(faults);
}

TEST(RaceRecordsReach, OnlyTheRacedLevelsAccessorsHandTheRacedIdToARecord)
{
    const std::vector<std::string> faults = recordReachFaults(ZANDREL_SOURCE_ROOT);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

} // namespace
