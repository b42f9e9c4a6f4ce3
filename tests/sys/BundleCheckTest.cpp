// The bundle check of the start-up: a whole bundle passes, and a missing
// folder, a missing index or a file of the index that is gone is named.

#include "sys/BundleCheck.h"

#include "support/TempDataRoots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{

namespace fs = std::filesystem;

TEST(BundleCheck, NamesTheFolderOrTheFirstFileThatIsGone)
{
    support::TempDataRoots roots;
    const std::string bundle = roots.resources();
    auto whole = [&]
    {
        support::TempDataRoots::writeFile(bundle, "bundle.index", "Effects/a.fx\n20/Atlas.png\n\n");
        support::TempDataRoots::writeFile(bundle, "Effects/a.fx", "fx");
        support::TempDataRoots::writeFile(bundle, "20/Atlas.png", "png");
    };
    const struct
    {
        const char* what;
        std::function<void()> spoil;
        std::string folder;
        std::string named; // a part of the one line; empty: no problem
    } cases[] = {
        {"whole", [] {}, bundle, ""},
        {"a file gone", [&] { fs::remove(bundle + "20/Atlas.png"); }, bundle,
         "the bundle lacks " + bundle + "20/Atlas.png"},
        {"a folder where a file belongs",
         [&]
         {
             fs::remove(bundle + "Effects/a.fx");
             fs::create_directories(bundle + "Effects/a.fx");
         },
         bundle, "lacks " + bundle + "Effects/a.fx"},
        {"no index", [&] { fs::remove(bundle + "bundle.index"); }, bundle, bundle + " has no bundle.index"},
        {"no folder", [] {}, bundle + "absent/", "the bundle folder " + bundle + "absent/ is missing"},
        {"no folder found at all", [] {}, "", "ZANDREL_RESOURCES"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(bundle + "Effects");
        whole();
        c.spoil();
        const std::string problem = sys::bundleProblem(c.folder);
        if (c.named.empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos);
    }
}

} // namespace
