// The built bundle against its manifest (BundleManifest.txt): every file,
// atlas and atlas entry the game looks up is there, one test per section, and
// the bundle holds nothing the manifest does not list (no stray textures,
// twins of atlas pages or leftovers), levels aside.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/BuiltBundle.h"
#include "sys/BundleCheck.h"
#include "xt/resources/PodScene.h"

namespace
{

namespace fs = std::filesystem;

struct Line
{
    int number = 0;
    std::string kind; // file, atlas, entry, node or node~
    std::vector<std::string> atlases;
    std::string pod;
    std::string name;
};

using Manifest = std::map<std::string, std::vector<Line>>; // by section

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

const Manifest& manifest()
{
    static const Manifest parsed = []
    {
        Manifest m;
        std::ifstream in(ZANDREL_BUNDLE_MANIFEST);
        EXPECT_TRUE(in) << "cannot read " << ZANDREL_BUNDLE_MANIFEST;
        std::string section, text;
        for (int number = 1; std::getline(in, text); ++number)
        {
            if (text.empty() || text[0] == '#')
                continue;
            if (text[0] == '[')
            {
                section = text.substr(1, text.find(']') - 1);
                continue;
            }
            std::istringstream words(text);
            Line line;
            line.number = number;
            words >> line.kind;
            if (line.kind == "entry")
            {
                std::string atlases;
                words >> atlases;
                line.atlases = split(atlases, '|');
            }
            if (line.kind == "node" || line.kind == "node~")
                words >> line.pod;
            words >> line.name;
            m[section].push_back(line);
        }
        return m;
    }();
    return parsed;
}

// The entry names of an atlas text, empty when it cannot be read.
const std::set<std::string>& atlasEntries(const std::string& atlas)
{
    static std::map<std::string, std::set<std::string>> cache;
    auto found = cache.find(atlas);
    if (found != cache.end())
        return found->second;
    std::set<std::string>& names = cache[atlas];
    std::ifstream in(support::builtBundle() + atlas + ".atlas");
    std::string text;
    std::getline(in, text); // the header
    while (std::getline(in, text) && !text.empty())
    {
        char name[512];
        if (std::sscanf(text.c_str(), " name=%511s", name) == 1)
            names.insert(name);
    }
    return names;
}

// The mesh-node names of a bundle model, empty when it does not read.
const std::vector<std::string>& nodeNames(const std::string& pod)
{
    static std::map<std::string, std::vector<std::string>> cache;
    auto found = cache.find(pod);
    if (found != cache.end())
        return found->second;
    std::vector<std::string>& names = cache[pod];
    PodScene scene;
    if (scene.readFromFile((support::builtBundle() + pod).c_str()))
        for (uint32_t i = 0; i < scene.numMeshNodes; ++i)
            names.push_back(scene.nodes[i].name);
    return names;
}

bool nonEmptyFile(const std::string& relative)
{
    std::error_code error;
    const fs::path path = support::builtBundle() + relative;
    return fs::is_regular_file(path, error) && fs::file_size(path, error) > 0;
}

// An atlas's page: a 16-bit PVR where the bundle tool found it close enough
// to the 8-bit picture, else the RGBA PNG; never both.
std::string pageFile(const std::string& atlas)
{
    return nonEmptyFile(atlas + ".pvr") ? atlas + ".pvr" : atlas + ".png";
}

// What one manifest line finds missing; empty when it holds.
std::string missing(const Line& line)
{
    if (line.kind == "file")
        return nonEmptyFile(line.name) ? "" : "file " + line.name;
    if (line.kind == "atlas")
    {
        std::string what;
        for (const std::string& file : {line.name + ".atlas", pageFile(line.name)})
            if (!nonEmptyFile(file))
                what += " " + file;
        if (what.empty() && atlasEntries(line.name).empty())
            what = " entries of " + line.name;
        return what.empty() ? "" : "atlas" + what;
    }
    if (line.kind == "entry")
    {
        for (const std::string& atlas : line.atlases)
            if (atlasEntries(atlas).count(line.name))
                return "";
        return "entry " + line.name + " in " + line.atlases.front();
    }
    if (line.kind == "node" || line.kind == "node~")
    {
        const bool exact = line.kind == "node";
        for (const std::string& node : nodeNames(line.pod))
            if (exact ? node == line.name : node.find(line.name) != std::string::npos)
                return "";
        return "node " + line.name + " in " + line.pod;
    }
    return "unknown kind " + line.kind;
}

class BundleManifest : public testing::TestWithParam<std::string>
{
};

TEST_P(BundleManifest, EveryListedFileAndEntryIsInTheBundle)
{
    const auto section = manifest().find(GetParam());
    ASSERT_NE(section, manifest().end()) << "no section " << GetParam();
    ASSERT_FALSE(section->second.empty());
    for (const Line& line : section->second)
    {
        const std::string what = missing(line);
        EXPECT_EQ(what, "") << "manifest line " << line.number << ": missing " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, BundleManifest,
                         testing::Values("models", "nodes", "atlases", "fonts", "effects", "sounds", "music"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Every file listed, as the manifest names it (atlases with text and page),
// so a page's twin of the other kind is a stray.
std::set<std::string> listedFiles()
{
    std::set<std::string> files;
    for (const auto& [section, lines] : manifest())
        for (const Line& line : lines)
        {
            if (line.kind == "file")
                files.insert(line.name);
            else if (line.kind == "atlas")
                files.insert({line.name + ".atlas", pageFile(line.name)});
        }
    return files;
}

TEST(BundleManifestTotals, MatchTheBundleChecklist)
{
    std::map<std::string, int> byKind;
    for (const std::string& file : listedFiles())
        ++byKind[fs::path(file).extension().string()];
    EXPECT_EQ(byKind[".pod"], 90);
    EXPECT_EQ(byKind[".atlas"], 32);
    EXPECT_EQ(byKind[".png"] + byKind[".pvr"], 32);
    EXPECT_EQ(byKind[".fnt"], 2);
    EXPECT_EQ(byKind[".xtfx"], 15); // fourteen effects and Opaque's per-vertex twin
    EXPECT_EQ(byKind[".caf"], 129);
    EXPECT_EQ(byKind[".mp3"], 4);
    EXPECT_EQ(listedFiles().size(), 304u);

    // 230 sprites the code looks up and 26 model textures.
    std::set<std::string> entries;
    for (const auto& [section, lines] : manifest())
        for (const Line& line : lines)
            if (line.kind == "entry")
                entries.insert(line.name);
    EXPECT_EQ(entries.size(), 256u);
}

TEST(BundleManifestTotals, BundleHoldsNothingUnlisted)
{
    const std::set<std::string> listed = listedFiles();
    const fs::path root = support::builtBundle();
    std::vector<std::string> stray;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        if (relative.rfind("Levels/", 0) == 0 || relative == "bundle.index") // the index is the bundle's own
            continue;
        if (!listed.count(relative))
            stray.push_back(relative);
    }
    EXPECT_TRUE(stray.empty()) << stray.size() << " unlisted files, the first " << stray.front();
}

TEST(BundleManifestTotals, TheBuiltBundleIsWholeByItsOwnIndex)
{
    const std::string root = support::builtBundle();
    EXPECT_EQ(sys::bundleProblem(root), "");
    std::ifstream index(root + sys::kBundleIndex);
    std::set<std::string> indexed;
    for (std::string line; std::getline(index, line);)
        indexed.insert(line);
    for (const std::string& file : listedFiles())
        EXPECT_TRUE(indexed.count(file)) << file << " is not in the bundle's index";
}

} // namespace
