// The game's executable started on a bundle that is not whole: one line names
// the folder or the file, and the game ends with a failure before it opens a
// window (none could open here: the display is one nobody serves).
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ChildProcess.h"
#include "support/TempDataRoots.h"

namespace
{

using namespace std::chrono_literals;

TEST(MissingBundle, TheGameNamesWhatIsMissingAndEndsBeforeAWindow)
{
    support::TempDataRoots roots;
    const std::string bundle = roots.resources();
    support::TempDataRoots::writeFile(bundle, "bundle.index", "Effects/a.xtfx\n20/ButtonsAndUIAtlas.png\n");
    support::TempDataRoots::writeFile(bundle, "Effects/a.xtfx", "fx");
    const struct
    {
        std::string resources;
        std::string named;
    } cases[] = {
        {roots.documents() + "nowhere/", "the bundle folder " + roots.documents() + "nowhere/ is missing"},
        {bundle, "the bundle lacks " + bundle + "20/ButtonsAndUIAtlas.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.resources);
        const std::string output = roots.documents() + "output.txt";
        e2e::Environment env = e2e::currentEnvironment();
        env["ZANDREL_RESOURCES"] = c.resources;
        env["ZANDREL_DOCUMENTS"] = roots.documents();
        env["XDG_CACHE_HOME"] = roots.cache();
        env["XDG_CONFIG_HOME"] = roots.config();
        env["SDL_VIDEODRIVER"] = "x11";
        env["DISPLAY"] = ":97.7"; // a window would fail loudly
        e2e::ChildProcess game({ZANDREL_GAME_EXECUTABLE}, env, output);
        const std::optional<int> status = game.wait(20s);
        ASSERT_TRUE(status.has_value());
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        const std::string line = text.str();
        EXPECT_EQ(line.rfind("zandrel: " + c.named, 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    }
}

} // namespace
