// Settings: the conf file of the settings folder, environment overrides and
// the shared level-package password.

#include "sys/Settings.h"

#include "support/TempDataRoots.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

TEST(Settings, TheEnvironmentWinsOverTheFileAndTheFileOverTheDefault)
{
    support::TempDataRoots roots;
    unsetenv("ZANDREL_LEVEL_PACKAGE_PASSWORD");
    EXPECT_EQ(sys::levelPackagePassword(), sys::kDefaultLevelPackagePassword);
    EXPECT_EQ(sys::kDefaultLevelPackagePassword.size(), 14u);

    support::TempDataRoots::writeFile(roots.config(), "zandrel/zandrel.conf",
                                      "# shared settings\n"
                                      "level_package_password = first\n"
                                      "  level_package_password=abcdefghij0123  \n"
                                      "level_package_password_old = nope\n"
                                      "no equals sign here\n");
    EXPECT_EQ(sys::levelPackagePassword(), "abcdefghij0123");
    EXPECT_EQ(sys::setting("server", "http://127.0.0.1/"), "http://127.0.0.1/");

    setenv("ZANDREL_LEVEL_PACKAGE_PASSWORD", "fromenvironment", 1);
    EXPECT_EQ(sys::levelPackagePassword(), "fromenvironment");
    unsetenv("ZANDREL_LEVEL_PACKAGE_PASSWORD");
    EXPECT_FALSE(sys::readSetting(roots.config() + "zandrel/none.conf", "level_package_password"));
}

} // namespace
