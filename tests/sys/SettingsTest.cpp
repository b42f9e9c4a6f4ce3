// Settings: the conf file of the settings folder, environment overrides and
// the shared level-package password.

#include "sys/Settings.h"

#include "support/CapturedLog.h"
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

// Each line the game cannot use is one warning naming the file and the line;
// comments and blank lines are not, and the good lines around are still read.
TEST(Settings, ALineTheGameCannotUseIsWarnedOfByItsNumberAndTheRestIsRead)
{
    support::TempDataRoots roots;
    const std::string path = roots.config() + "zandrel/zandrel.conf";
    const struct
    {
        const char* line;
        const char* warning; // after "[WARN] <path> line <n>", or none
    } lines[] = {
        {"# shared settings", nullptr},
        {"", nullptr},
        {"fulscreen = 1", ": \"fulscreen\" is not a setting of the game; it is ignored"},
        {"fullscreen = banana",
         ": fullscreen takes 1, true, yes or on, or 0, false, no or off; this value means off"},
        {"  player_name = Rider  ", nullptr},
        {"no equals sign here", " is not a \"key = value\" line; it is ignored"},
        {"= a value without a key", " is not a \"key = value\" line; it is ignored"},
        {"device_class = 20",
         ": device_class takes a class from 0 to 19; with this value the detected class is used"},
        {"device_class = 3", nullptr},
        {"levels_server_url = ftp://levels.test",
         ": levels_server_url takes an http:// or https:// address; nothing downloads from this one"},
        {"upload_server_url = levels.test:8080", nullptr},
        {"share_post_url = https://post.test/?t=%s&u=%s",
         ": share_post_url takes a share page's address with one %s; with this one no post is offered"},
        {"share_post_url = HTTPS://post.test/?t=%s", nullptr},
        {"\tfullscreen = Off", nullptr},
        {"web_site_url = ", nullptr},
        {"level_package_password = hunter2", nullptr},
    };
    std::string text;
    std::string expected;
    int number = 0;
    for (const auto& l : lines)
    {
        text += std::string(l.line) + "\n";
        ++number;
        if (l.warning)
            expected += "[WARN] " + path + " line " + std::to_string(number) + l.warning + "\n";
    }
    support::TempDataRoots::writeFile(roots.config(), "zandrel/zandrel.conf", text);

    support::CapturedLog log;
    EXPECT_EQ(sys::setting("player_name", ""), "Rider");
    EXPECT_EQ(log.text(), expected);
    EXPECT_EQ(sys::setting("device_class", ""), "3");
    EXPECT_EQ(sys::setting("upload_server_url", ""), "levels.test:8080");
    EXPECT_EQ(sys::setting("share_post_url", ""), "HTTPS://post.test/?t=%s");
    EXPECT_EQ(sys::setting("fullscreen", ""), "Off");
    EXPECT_EQ(sys::setting("web_site_url", "none"), "none");
    EXPECT_EQ(sys::levelPackagePassword(), "hunter2");
    EXPECT_EQ(log.text(), expected) << "each line is warned of once, not on every read";

    // An edited file is checked again.
    support::TempDataRoots::writeFile(roots.config(), "zandrel/zandrel.conf", text + "fullscreen = maybe\n");
    EXPECT_EQ(sys::setting("fullscreen", ""), "maybe");
    EXPECT_EQ(log.text(),
              expected + expected + "[WARN] " + path + " line " + std::to_string(number + 1) +
                  ": fullscreen takes 1, true, yes or on, or 0, false, no or off; this value means off\n");
    EXPECT_EQ(log.text().find("banana"), std::string::npos) << "no value is quoted: one may be a secret";
}

} // namespace
