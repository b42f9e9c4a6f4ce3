// The layers point one way: every #include of a source folder names a header
// of its own layer or a lower one, only the physics adapter includes Box2D,
// the state's records make no GL objects, and above the records no two files
// reach each other. Each scanner is first tried on a small tree with known
// faults, so a clean result on the real tree means something.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDataRoots.h"

namespace fs = std::filesystem;

namespace
{

// Lowest first; folders of one rank may include each other.
const std::map<std::string, int> kLayers = {
    {"xt/base", 0},
    {"xt/gles2", 1},
    {"xt/fx", 2},
    {"xt/resources", 3},
    {"sys", 4},
    {"Classes/physics", 5},
    {"Classes/state", 6},
    {"Classes/render", 7},
    {"Classes/assets", 7},
    {"Classes/audio", 7},
    {"Classes/world", 8},
    {"Classes/game", 9},
    {"Classes/ui", 10},
    {"Classes/platform", 11},
    {"app", 12},
};

// Deliberate exceptions: "including file -> included header", each with its reason.
const std::map<std::string, std::string> kAllowed = {};

// Lower layers one folder may still not include. The state holds records and
// handles; the GL objects behind them are made and freed where they are drawn.
const std::multimap<std::string, std::string> kKeptApart = {
    {"Classes/state", "xt/gles2"},
};

// The folder of an included header, as the include paths resolve it: the
// project root ("xt/base/Log.h", "sys/Alert.h"), Classes/ ("state/GameData.h")
// or the including file's own folder ("Foo.h"). Empty when it is none of the layers.
std::string folderOf(const std::string& header, const std::string& includer)
{
    const size_t slash = header.find('/');
    if (slash == std::string::npos)
        return includer;
    const std::string first = header.substr(0, slash);
    std::string candidate;
    if (first == "xt" || first == "Classes")
    {
        const size_t second = header.find('/', slash + 1);
        candidate = second == std::string::npos ? std::string() : header.substr(0, second);
    }
    else if (first == "sys" || first == "app")
        candidate = first;
    else
        candidate = "Classes/" + first;
    return kLayers.count(candidate) ? candidate : std::string();
}

// Every fault of the tree below root, one line each; an exception of the list
// that no include uses any more is one too.
std::vector<std::string> layerFaults(const fs::path& root)
{
    std::set<std::string> unused;
    for (const auto& [pair, reason] : kAllowed)
        unused.insert(pair);
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex box2d(R"(^\s*#\s*include\s*<box2d/)");
    std::vector<std::string> faults;
    for (const auto& [folder, rank] : kLayers)
    {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
        {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c"))
                continue;
            const std::string file = fs::relative(entry.path(), root).string();
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
            {
                const std::string where = file + ":" + std::to_string(number) + ": ";
                std::smatch m;
                if (std::regex_search(line, box2d) && folder != "Classes/physics")
                    faults.push_back(where + "Box2D outside Classes/physics");
                if (!std::regex_search(line, m, quoted))
                    continue;
                const std::string header = m[1];
                if (kAllowed.count(file + " -> " + header))
                {
                    unused.erase(file + " -> " + header);
                    continue;
                }
                const std::string target = folderOf(header, folder);
                if (target.empty())
                    faults.push_back(where + header + " is in no layer");
                else if (kLayers.at(target) > rank)
                    faults.push_back(where + header + " points up to " + target);
                const auto [apartFrom, apartTo] = kKeptApart.equal_range(folder);
                for (auto apart = apartFrom; apart != apartTo; ++apart)
                    if (apart->second == target)
                        faults.push_back(where + header + " reaches from " + folder + " into " + target);
            }
        }
    }
    for (const std::string& pair : unused)
        faults.push_back(pair + " is allowed but no longer included: remove it from the list");
    return faults;
}

// ---- circles ---------------------------------------------------------------

// The folders whose files may not reach each other in a circle: everything
// above the state's records. Below them a table family and GameData, or the
// GL back end's objects, are one subject split over files by design.
constexpr int kCircleFreeFrom = 7;

// The header an include names, as the include paths resolve it: beside the
// including file, from the project root or from Classes/. Empty when it is
// none of the tree's files.
std::string resolvedHeader(const fs::path& root, const fs::path& includerDir, const std::string& header)
{
    for (const fs::path& base : {includerDir, root, root / "Classes"})
    {
        const fs::path candidate = (base / header).lexically_normal();
        if (fs::is_regular_file(candidate))
            return fs::relative(candidate, root).replace_extension().string();
    }
    return std::string();
}

// Every circle of the tree below root, one line each. A unit is a file's
// path without its extension (Foo.h and Foo.cpp are one); it reaches every
// unit whose header one of its files includes. A circle is a set of two or
// more units that all reach each other. Only units of the circle-free
// folders count, unless a whole circle is one of the allowed sets; an
// allowed set that is no longer a circle is a fault too.
std::vector<std::string> circleFaults(const fs::path& root, const std::vector<std::set<std::string>>& allowed)
{
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::map<std::string, std::set<std::string>> reaches;
    for (const auto& [folder, rank] : kLayers)
    {
        const fs::path dir = root / folder;
        if (rank < kCircleFreeFrom || !fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
        {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c"))
                continue;
            const std::string unit = fs::relative(entry.path(), root).replace_extension().string();
            std::set<std::string>& out = reaches[unit];
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line))
                if (std::regex_search(line, m, quoted))
                {
                    const std::string target = resolvedHeader(root, entry.path().parent_path(), m[1]);
                    if (!target.empty() && target != unit)
                        out.insert(target);
                }
        }
    }

    // Tarjan's strongly connected components over the units found above.
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> circles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& unit)
    {
        index[unit] = low[unit] = next++;
        stack.push_back(unit);
        onStack.insert(unit);
        for (const std::string& target : reaches[unit])
        {
            if (!reaches.count(target))
                continue; // a unit below the circle-free folders
            if (!index.count(target))
            {
                visit(target);
                low[unit] = std::min(low[unit], low[target]);
            }
            else if (onStack.count(target))
                low[unit] = std::min(low[unit], index[target]);
        }
        if (low[unit] != index[unit])
            return;
        std::set<std::string> component;
        std::string member;
        do
        {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.insert(member);
        } while (member != unit);
        if (component.size() > 1)
            circles.push_back(component);
    };
    std::vector<std::string> units;
    for (const auto& [unit, targets] : reaches)
        units.push_back(unit);
    for (const std::string& unit : units)
        if (!index.count(unit))
            visit(unit);

    auto named = [](const std::set<std::string>& units)
    {
        std::string line;
        for (const std::string& unit : units)
            line += " " + unit;
        return line;
    };
    std::vector<std::string> faults;
    for (const std::set<std::string>& circle : circles)
        if (std::find(allowed.begin(), allowed.end(), circle) == allowed.end())
            faults.push_back("circle:" + named(circle));
    for (const std::set<std::string>& kept : allowed)
        if (std::find(circles.begin(), circles.end(), kept) == circles.end())
            faults.push_back("allowed circle" + named(kept) + " is no longer one: remove it from the list");
    return faults;
}

// Circles kept on purpose, each one subject split over files.
const std::vector<std::set<std::string>> kAllowedCircles = {
    // The sound system and the state it keeps between calls.
    {"Classes/audio/SoundSystem", "Classes/audio/SoundSystemState"},
};

bool mentions(const std::vector<std::string>& faults, const std::string& text)
{
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return f.find(text) != std::string::npos; });
}

TEST(IncludeOrder, TheScannerFindsEveryKindOfFault)
{
    support::TempDataRoots roots;
    const std::string root = roots.documents();
    using support::TempDataRoots;
    TempDataRoots::writeFile(root, "sys/Up.cpp",
                             "#include \"state/GameData.h\"\n#include \"xt/base/Log.h\"\n");
    TempDataRoots::writeFile(root, "Classes/state/Own.h", "#include \"Own2.h\"\n#include <box2d/box2d.h>\n");
    TempDataRoots::writeFile(root, "Classes/physics/Adapter.h", "#include <box2d/box2d.h>\n");
    TempDataRoots::writeFile(root, "Classes/render/Side.cpp",
                             "  #  include \"audio/Sound.h\"\n#include \"support/GlContext.h\"\n");
    TempDataRoots::writeFile(root, "xt/gles2/Device.h", "#include \"xt/resources/Texture.h\"\n");
    TempDataRoots::writeFile(root, "Classes/state/Record.cpp",
                             "#include \"xt/gles2/Geometry.h\"\n#include \"xt/base/Mat4.h\"\n");

    const std::vector<std::string> faults = layerFaults(root);
    EXPECT_EQ(faults.size(), 5u) << ::testing::PrintToString(faults);
    EXPECT_TRUE(mentions(faults, "sys/Up.cpp:1: state/GameData.h points up to Classes/state"));
    EXPECT_TRUE(mentions(faults, "Classes/state/Own.h:2: Box2D outside Classes/physics"));
    EXPECT_TRUE(mentions(faults, "Classes/render/Side.cpp:2: support/GlContext.h is in no layer"));
    EXPECT_TRUE(mentions(faults, "xt/gles2/Device.h:1: xt/resources/Texture.h points up"));
    EXPECT_TRUE(
        mentions(faults, "Classes/state/Record.cpp:1: xt/gles2/Geometry.h reaches from Classes/state"));
}

TEST(IncludeOrder, TheCircleScannerFindsEveryCircleAboveTheRecords)
{
    support::TempDataRoots roots;
    const std::string root = roots.documents();
    using support::TempDataRoots;
    // Three screens in a ring, through headers, sources and a folder-local name.
    TempDataRoots::writeFile(root, "Classes/ui/Ring1.h", "#pragma once\n");
    TempDataRoots::writeFile(root, "Classes/ui/Ring1.cpp", "#include \"ui/Ring1.h\"\n#include \"Ring2.h\"\n");
    TempDataRoots::writeFile(root, "Classes/ui/Ring2.h", "#include \"ui/Ring3.h\"\n");
    TempDataRoots::writeFile(root, "Classes/ui/Ring3.cpp", "#include \"ui/Ring1.h\"\n");
    TempDataRoots::writeFile(root, "Classes/ui/Ring3.h", "#pragma once\n");
    // Two world files calling each other, across the Classes/ prefix.
    TempDataRoots::writeFile(root, "Classes/world/Editing.h", "#pragma once\n");
    TempDataRoots::writeFile(root, "Classes/world/Editing.cpp", "#include \"world/Reset.h\"\n");
    TempDataRoots::writeFile(root, "Classes/world/Reset.h", "#pragma once\n");
    TempDataRoots::writeFile(root, "Classes/world/Reset.cpp", "#include \"Classes/world/Editing.h\"\n");
    // One way only, a shared piece below both: no circle.
    TempDataRoots::writeFile(root, "Classes/game/Driver.cpp",
                             "#include \"game/Stage.h\"\n#include \"game/Shared.h\"\n");
    TempDataRoots::writeFile(root, "Classes/game/Stage.cpp", "#include \"game/Shared.h\"\n");
    TempDataRoots::writeFile(root, "Classes/game/Stage.h", "#pragma once\n");
    TempDataRoots::writeFile(root, "Classes/game/Shared.h", "#pragma once\n");
    // A records family below the circle-free folders, and an allowed pair.
    TempDataRoots::writeFile(root, "Classes/state/Table.cpp", "#include \"state/Whole.h\"\n");
    TempDataRoots::writeFile(root, "Classes/state/Whole.h", "#include \"state/Table.h\"\n");
    TempDataRoots::writeFile(root, "Classes/state/Table.h", "#pragma once\n");
    TempDataRoots::writeFile(root, "Classes/audio/Mixer.cpp", "#include \"audio/MixerState.h\"\n");
    TempDataRoots::writeFile(root, "Classes/audio/MixerState.cpp", "#include \"audio/Mixer.h\"\n");
    TempDataRoots::writeFile(root, "Classes/audio/Mixer.h", "#pragma once\n");
    TempDataRoots::writeFile(root, "Classes/audio/MixerState.h", "#pragma once\n");

    const std::vector<std::string> faults =
        circleFaults(root, {{"Classes/audio/Mixer", "Classes/audio/MixerState"},
                            {"Classes/game/Driver", "Classes/game/Stage"}});
    EXPECT_EQ(faults.size(), 3u) << ::testing::PrintToString(faults);
    EXPECT_TRUE(mentions(faults, "circle: Classes/ui/Ring1 Classes/ui/Ring2 Classes/ui/Ring3"));
    EXPECT_TRUE(mentions(faults, "circle: Classes/world/Editing Classes/world/Reset"));
    EXPECT_TRUE(mentions(faults, "allowed circle Classes/game/Driver Classes/game/Stage is no longer one"));
    EXPECT_EQ(circleFaults(root, {}).size(), 3u) << "the pair is a circle once it is no longer allowed";
}

TEST(IncludeOrder, NoFilesAboveTheRecordsReachEachOther)
{
    const std::vector<std::string> faults = circleFaults(ZANDREL_SOURCE_ROOT, kAllowedCircles);
    std::ostringstream all;
    for (const std::string& f : faults)
        all << "  " << f << "\n";
    EXPECT_TRUE(faults.empty()) << "files that include each other's headers:\n" << all.str();
}

TEST(IncludeOrder, EveryIncludeOfTheGamePointsDown)
{
    const std::vector<std::string> faults = layerFaults(ZANDREL_SOURCE_ROOT);
    std::ostringstream all;
    for (const std::string& f : faults)
        all << "  " << f << "\n";
    EXPECT_TRUE(faults.empty()) << "includes against the layer order:\n" << all.str();
}

} // namespace
