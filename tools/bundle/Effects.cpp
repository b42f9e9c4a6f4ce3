// The hand-written effect files: data/Effects/*.xtfx into <bundle>/Effects/.
// Each is parsed on the way, so a file that would not load fails the build
// with its parse error instead of the game's start.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/bundle/Bundle.h"
#include "xt/base/Exception.h"
#include "xt/fx/EffectParser.h"

namespace bundle
{

void writeEffects(const BundlePaths& paths)
{
    namespace fs = std::filesystem;
    const fs::path from = paths.data / "Effects";
    const fs::path to = paths.out / "Effects";
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
        if (entry.is_regular_file() && entry.path().extension() == ".xtfx")
            files.push_back(entry.path());
    if (files.empty())
        throw std::runtime_error("no effect files in " + from.string());
    std::sort(files.begin(), files.end());

    fs::create_directories(to);
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in)
            throw std::runtime_error("cannot read " + file.string());
        try
        {
            xt::EffectParser parser;
            parser.parse(("Effects/" + file.filename().string()).c_str(), text.str().c_str());
        }
        catch (const xt::ParseError& e)
        {
            throw std::runtime_error(e.message.c_str());
        }
        fs::copy_file(file, to / file.filename(), fs::copy_options::overwrite_existing);
    }
}

} // namespace bundle
