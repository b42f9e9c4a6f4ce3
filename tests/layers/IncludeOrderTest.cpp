// The layers point one way: every #include of a source folder names a header
// of its own layer or a lower one, and only the physics adapter includes
// Box2D. The scanner is first tried on a small tree with known faults, so a
// clean result on the real tree means something.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
            }
        }
    }
    for (const std::string& pair : unused)
        faults.push_back(pair + " is allowed but no longer included: remove it from the list");
    return faults;
}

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

    const std::vector<std::string> faults = layerFaults(root);
    EXPECT_EQ(faults.size(), 4u) << ::testing::PrintToString(faults);
    EXPECT_TRUE(mentions(faults, "sys/Up.cpp:1: state/GameData.h points up to Classes/state"));
    EXPECT_TRUE(mentions(faults, "Classes/state/Own.h:2: Box2D outside Classes/physics"));
    EXPECT_TRUE(mentions(faults, "Classes/render/Side.cpp:2: support/GlContext.h is in no layer"));
    EXPECT_TRUE(mentions(faults, "xt/gles2/Device.h:1: xt/resources/Texture.h points up"));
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
