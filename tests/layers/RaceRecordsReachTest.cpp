// The records of the level being raced are reached only through GameData's
// raced-level accessors (RaceRecords.cpp), which hold back every record from
// a race that keeps none: no other file hands actual_luid to a record table
// (progress, golden mascots, replay files, leaderboards) itself. Nor does any
// other file pick particular levels out by actual_luid: what belongs to a
// built-in level (its tutorial) is asked there too, where the answer holds
// only when the raced level is the one its id names. Each scanner is first
// tried on a small tree with known faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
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

// The index of the bracket closing the one at open, text.size() when none does.
size_t closing(const std::string& text, size_t open)
{
    const char opener = text[open];
    const char closer = opener == '(' ? ')' : '}';
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i)
    {
        depth += text[i] == opener ? 1 : text[i] == closer ? -1 : 0;
        if (depth == 0)
            return i;
    }
    return text.size();
}

// The text between the parenthesis at open and the one that closes it.
std::string arguments(const std::string& text, size_t open)
{
    return text.substr(open + 1, closing(text, open) - open - 1);
}

struct Source
{
    std::string file; // from the root
    std::string text; // without line comments
};

// The game's code: every header and source under Classes and app.
std::vector<Source> sources(const fs::path& root)
{
    std::vector<Source> all;
    for (const char* folder : {"Classes", "app"})
    {
        if (!fs::is_directory(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
        {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            all.push_back({fs::relative(entry.path(), root).string(), withoutLineComments(in)});
        }
    }
    return all;
}

// The one file that may read the raced level's records and ask which level it is.
bool isRaceRecords(const Source& s)
{
    return s.file == "Classes/state/RaceRecords.cpp";
}

int64_t lineAt(const std::string& text, size_t at)
{
    return 1 + std::count(text.begin(), text.begin() + int64_t(at), '\n');
}

std::vector<std::string> recordReachFaults(const fs::path& root)
{
    std::vector<std::string> faults;
    for (const Source& s : sources(root))
    {
        if (isRaceRecords(s))
            continue;
        const std::string& text = s.text;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kRecordCall);
             it != std::sregex_iterator(); ++it)
        {
            const size_t open = size_t(it->position() + it->length() - 1);
            if (arguments(text, open).find("actual_luid") == std::string::npos)
                continue;
            faults.push_back(s.file + ":" + std::to_string(lineAt(text, size_t(it->position()))) + ": " +
                             (*it)[1].str());
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

// ---- particular levels picked out by the raced id -----------------------

constexpr const char* kRacedId = "actual_luid";
constexpr int kCallDepth = 4; // calls followed from the raced id to a comparison

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

size_t skipSpacesBack(const std::string& text, size_t end) // the index after the last non-space before end
{
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return end;
}

size_t skipSpaces(const std::string& text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// The identifier ending at end, empty when none does.
std::string wordBefore(const std::string& text, size_t end)
{
    size_t start = end;
    while (start > 0 && isWordChar(text[start - 1]))
        --start;
    return text.substr(start, end - start);
}

bool isMemberAccess(const std::string& text, size_t at) // whether a name at at follows . -> or ::
{
    return (at >= 1 && text[at - 1] == '.') ||
           (at >= 2 && (text.compare(at - 2, 2, "->") == 0 || text.compare(at - 2, 2, "::") == 0));
}

// The items of an argument or parameter list, split at its own commas; a
// parameter list's templates hold commas too (an argument's < may compare).
std::vector<std::string> listItems(const std::string& list, bool parameters)
{
    const std::string openers = parameters ? "({[<" : "({[";
    const std::string closers = parameters ? ")}]>" : ")}]";
    std::vector<std::string> items(1);
    int depth = 0;
    for (char c : list)
    {
        depth += openers.find(c) != std::string::npos ? 1 : closers.find(c) != std::string::npos ? -1 : 0;
        if (c == ',' && depth == 0)
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

struct Definition
{
    std::vector<std::string> params; // their names
    std::string body;
};

// Every function named name that has a body in the sources.
std::vector<Definition> definitionsOf(const std::vector<Source>& all, const std::string& name)
{
    static const std::regex kParamName(R"((\w+)\s*(\[[^\]]*\])?\s*$)");
    std::vector<Definition> found;
    for (const Source& s : all)
    {
        const std::string& text = s.text;
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
        {
            const size_t open = skipSpaces(text, at + name.size());
            if ((at > 0 && isWordChar(text[at - 1])) || open >= text.size() || text[open] != '(')
                continue;
            const size_t close = closing(text, open);
            size_t brace = skipSpaces(text, close + 1);
            for (const char* word : {"const", "noexcept", "override", "final"})
                if (text.compare(brace, std::strlen(word), word) == 0)
                    brace = skipSpaces(text, brace + std::strlen(word));
            if (brace >= text.size() || text[brace] != '{')
                continue;
            Definition d;
            for (const std::string& param : listItems(arguments(text, open), true))
            {
                std::smatch m;
                const std::string declared = param.substr(0, param.find('='));
                d.params.push_back(std::regex_search(declared, m, kParamName) ? m[1].str() : std::string());
            }
            d.body = text.substr(brace, closing(text, brace) - brace + 1);
            found.push_back(std::move(d));
        }
    }
    return found;
}

// Whether comparing a value (on the left of op) with the number n picks
// particular levels out: equal to a level's id, or split anywhere past the
// first id (>= 1, > 0 or < 1 only ask whether there is a level at all).
bool picksLevels(const std::string& op, long n)
{
    if (op == "<" || op == ">=")
        return n >= 2;
    return n >= 1; // ==, !=, <=, >
}

std::string mirrored(const std::string& op) // the same comparison with its sides swapped
{
    if (op[0] == '<')
        return ">" + op.substr(1);
    if (op[0] == '>')
        return "<" + op.substr(1);
    return op;
}

using Picks = std::vector<std::pair<size_t, std::string>>; // where in a text, and how
Picks levelPicks(const std::vector<Source>& all, const std::string& text, const std::string& name, int depth);

// The comparison of the operand text[start, end) with a level's number, if
// it has one on either side: "name op number", the operand on the left.
std::string levelComparison(const std::string& text, size_t start, size_t end, const std::string& name)
{
    static const std::regex kAfter(R"(^\s*(==|!=|<=|>=|<|>)\s*(-?\d+)[uUlL]*(?![\w.]))");
    static const std::regex kBefore(R"((^|[^\w.])(-?\d+)[uUlL]*\s*(==|!=|<=|>=|<|>)\s*$)");
    std::smatch m;
    const std::string after = text.substr(end, 24);
    const size_t from = start >= 24 ? start - 24 : 0;
    const std::string before = text.substr(from, start - from);
    if (std::regex_search(after, m, kAfter) && picksLevels(m[1], std::stol(m[2])))
        return name + " " + m[1].str() + " " + m[2].str();
    if (std::regex_search(before, m, kBefore) && picksLevels(mirrored(m[3]), std::stol(m[2])))
        return name + " " + mirrored(m[3]) + " " + m[2].str();
    return {};
}

// The name the operand ending at end is copied into (type name = operand;),
// empty when it is not.
std::string copyName(const std::string& text, size_t prev, size_t end)
{
    const size_t next = skipSpaces(text, end);
    if (prev < 2 || text[prev - 1] != '=' ||
        std::string("=!<>+-*/%&|^").find(text[prev - 2]) != std::string::npos || next >= text.size() ||
        (text[next] != ';' && text[next] != ','))
        return {};
    const size_t copyEnd = skipSpacesBack(text, prev - 1);
    const std::string copy = wordBefore(text, copyEnd);
    return isMemberAccess(text, copyEnd - copy.size()) ? std::string() : copy;
}

// Whether a call hands on the operand as its argument number place: the
// callee's name ("switch" for a switch), empty when the operand is no
// whole argument.
std::string calleeOf(const std::string& text, size_t prev, size_t end, size_t& place)
{
    const size_t next = skipSpaces(text, end);
    if (prev == 0 || (text[prev - 1] != '(' && text[prev - 1] != ',') || next >= text.size() ||
        (text[next] != ')' && text[next] != ','))
        return {};
    size_t open = prev - 1;
    for (int level = 0; open > 0 && !(text[open] == '(' && level == 0); --open)
        level += text[open] == ')' ? 1 : text[open] == '(' ? -1 : 0;
    if (text[open] != '(')
        return {};
    place = listItems(text.substr(open + 1, prev - 1 - open), false).size() - 1; // up to its comma
    static const std::set<std::string> kNotCalls{"if",     "while", "for",     "return",
                                                 "sizeof", "catch", "decltype"};
    const std::string callee = wordBefore(text, skipSpacesBack(text, open));
    return kNotCalls.count(callee) ? std::string() : callee;
}

// Where in text the value called name picks particular levels out:
// compared with a level's number, switched on, copied into a name that does,
// or handed whole to a function of the sources whose parameter does, through
// up to depth calls. The raced id is named as any object's member; other
// names (a parameter, a copy) only on their own.
Picks levelPicks(const std::vector<Source>& all, const std::string& text, const std::string& name, int depth)
{
    Picks picks;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
        const size_t end = at + name.size();
        if ((at > 0 && isWordChar(text[at - 1])) || (end < text.size() && isWordChar(text[end])))
            continue;
        size_t start = at; // the whole operand: g.actual_luid, this->actual_luid
        if (name == kRacedId)
            while (start > 0 && (isWordChar(text[start - 1]) || isMemberAccess(text, start)))
                start -= text[start - 1] == '>' || text[start - 1] == ':' ? 2 : 1;
        else if (isMemberAccess(text, at))
            continue;
        const size_t prev = skipSpacesBack(text, start);

        if (const std::string compared = levelComparison(text, start, end, name); !compared.empty())
            picks.emplace_back(at, compared);
        const std::string copy = copyName(text, prev, end);
        if (!copy.empty() && copy != name && depth > 0 &&
            !levelPicks(all, text.substr(end), copy, depth - 1).empty())
            picks.emplace_back(at, copy + " = " + name);
        size_t place = 0;
        const std::string callee = calleeOf(text, prev, end, place);
        if (callee == "switch")
            picks.emplace_back(at, "switch (" + name + ")");
        if (callee.empty() || callee == "switch" || depth == 0)
            continue;
        for (const Definition& d : definitionsOf(all, callee))
            if (place < d.params.size() && !d.params[place].empty() &&
                !levelPicks(all, d.body, d.params[place], depth - 1).empty())
            {
                picks.emplace_back(at, callee);
                break;
            }
    }
    return picks;
}

std::vector<std::string> particularLevelFaults(const fs::path& root)
{
    const std::vector<Source> all = sources(root);
    std::vector<std::string> faults;
    for (const Source& s : all)
    {
        if (isRaceRecords(s))
            continue;
        for (const auto& [at, what] : levelPicks(all, s.text, kRacedId, kCallDepth))
            faults.push_back(s.file + ":" + std::to_string(lineAt(s.text, at)) + ": " + what);
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

// A small tree of the files (path from the root, text) in the documents
// folder of roots; its root.
std::string smallTree(const support::TempDataRoots& roots,
                      const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string root = roots.documents();
    for (const auto& [file, text] : files)
        support::TempDataRoots::writeFile(root, file, text);
    return root;
}

TEST(RaceRecordsReach, TheScannerFindsARecordReachedByTheRacedId)
{
    support::TempDataRoots roots;
    const std::string root =
        smallTree(roots, {{"Classes/game/Pickups.cpp",
                           "void f(GameData& g)\n{\n    g.unlockActualGoldenKostrel();\n"
                           "    g.setGoldenKostrel(g.actual_luid,\n                       true);\n}\n"},
                          {"Classes/ui/Cards.cpp",
                           "// g.getLevelInfo(g.actual_luid) once\nlevel_info r = g.getLevelInfo(c.luid);\n"
                           "bool b = g.isGoldenKostrelUnlocked(pick(g.actual_luid));\n"},
                          {"Classes/state/RaceRecords.cpp", "g.saveReplay(actual_luid);\n"},
                          {"app/Main.cpp", "g.loadReplay(g.actual_luid, true);\n"}});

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

TEST(RaceRecordsReach, TheScannerFindsAParticularLevelPickedOutByTheRacedId)
{
    support::TempDataRoots roots;
    const std::string root = smallTree(
        roots, {{"Classes/world/Loading.cpp",
                 "bool tutorial(int32_t luid)\n{\n    return (luid >= 1 && luid <= 3) || luid == 29;\n}\n"
                 "void load(GameData& g)\n{\n    if (tutorial(g.actual_luid))\n        pictures();\n"
                 "    if (g.actual_luid < 0)\n        latest();\n"
                 "    const int32_t n = g.actual_luid >= 1 ? g.actual_luid % 100 : 0;\n}\n"},
                {"Classes/ui/Hud.cpp",
                 "bool hint(int32_t frame, int32_t level) { return frame <= 4 && 4 > level; }\n"
                 "bool pulse(bool right, int32_t level) { return right && hint(0, level); }\n"
                 "std::string name(const Card& c, int32_t luid) { return c.luid == 3 ? \"\" : "
                 "std::to_string(luid); }\n"
                 "void draw(GameData& g)\n{\n    pulse(g.right_handed,\n          g.actual_luid);\n"
                 "    hint(g.frame, 7);\n    name(card, g.actual_luid);\n"
                 "    // if (g.actual_luid == 1)\n}\n"},
                {"app/Main.cpp", "bool first = m_g.actual_luid == 1;\nconst int32_t id = this->actual_luid;\n"
                                 "switch (id)\n{\ncase 29:\n    break;\n}\n"},
                {"Classes/state/RaceRecords.cpp", "return g.actual_luid == 29;\n"}});

    const std::vector<std::string> faults = particularLevelFaults(root);
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "Classes/ui/Hud.cpp:7: pulse", "Classes/world/Loading.cpp:7: tutorial",
                          "app/Main.cpp:1: actual_luid == 1", "app/Main.cpp:2: id = actual_luid"}))
        << ::testing::PrintToString(faults);
}

TEST(RaceRecordsReach, OnlyTheRacedLevelsRulesPickOutParticularLevelsByTheRacedId)
{
    const std::vector<std::string> faults = particularLevelFaults(ZANDREL_SOURCE_ROOT);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

} // namespace
