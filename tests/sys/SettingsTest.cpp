// Settings: the conf file of the settings folder, environment overrides and
// the shared level-package password.

#include "sys/Settings.h"

#include "support/CapturedLog.h"
#include "support/EnvVar.h"
#include "support/TempDataRoots.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <initializer_list>

namespace
{

TEST(Settings, TheEnvironmentWinsOverTheFileAndTheFileOverTheDefault)
{
    support::TempDataRoots roots;
    // A value inherited from the shell that runs the tests would win over both the file and the
    // default.
    unsetenv("ZANDREL_LEVEL_PACKAGE_PASSWORD");
    EXPECT_EQ(sys::levelPackagePassword(), sys::kDefaultLevelPackagePassword);
    EXPECT_EQ(sys::kDefaultLevelPackagePassword.size(), 14u);

    // The later of two equal keys wins, and blanks around key and value are dropped. The key
    // ending in _old must not be taken for the shorter one it starts with, and the line without an
    // equals sign must not stop the reading.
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
    // A missing file gives no value, which stays distinct from a setting that is present.
    EXPECT_FALSE(sys::readSetting(roots.config() + "zandrel/none.conf", "level_package_password"));
}

// Each line the game cannot use is one warning naming the file and the line;
// comments and blank lines are not, and the good lines around are still read.
TEST(Settings, ALineTheGameCannotUseIsWarnedOfByItsNumberAndTheRestIsRead)
{
    support::TempDataRoots roots;
    const std::string path = roots.config() + "zandrel/zandrel.conf";
    // Several keys appear twice, a bad line before a good one, so the reads below find the good
    // value while the bad line is still warned of.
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

    // Has to exist before the first read, because that read is what checks the file.
    support::CapturedLog log;
    // Asking for one key is enough to check every line, so all the warnings are expected right
    // after this call.
    EXPECT_EQ(sys::setting("player_name", ""), "Rider");
    EXPECT_EQ(log.text(), expected);
    EXPECT_EQ(sys::setting("device_class", ""), "3");
    EXPECT_EQ(sys::setting("upload_server_url", ""), "levels.test:8080");
    EXPECT_EQ(sys::setting("share_post_url", ""), "HTTPS://post.test/?t=%s");
    // The text comes back as written, capital letter included; taking it as on or off is left to
    // the caller.
    EXPECT_EQ(sys::setting("fullscreen", ""), "Off");
    // A key with nothing after the equals sign counts as not set, so the fallback applies.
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

// An environment variable whose value its setting cannot take is one warning
// naming the variable, whichever way the value is read: again only once it
// has changed (the sharing settings are read again on every focus).
TEST(Settings, AnEnvironmentValueTheGameCannotUseIsWarnedOfByItsName)
{
    support::TempDataRoots roots;
    // A valid value, so the file adds no warning of its own, and one that differs from the
    // fullscreen values below, so an answer taken from the file would show.
    support::TempDataRoots::writeFile(roots.config(), "zandrel/zandrel.conf", "fullscreen = 1\n");
    const struct
    {
        const char* name;
        const char* value;
        const char* warning; // after "[WARN] Environment variable <name>: ", or none
    } cases[] = {
        {"ZANDREL_FULLSCREEN", "maybe",
         "fullscreen takes 1, true, yes or on, or 0, false, no or off; this value means off"},
        {"ZANDREL_FULLSCREEN", "Yes", nullptr},
        {"ZANDREL_DEVICE_CLASS", "-1",
         "device_class takes a class from 0 to 19; with this value the detected class is used"},
        {"ZANDREL_DEVICE_CLASS", "19", nullptr},
        {"ZANDREL_LEVELS_SERVER_URL", "ftp://levels.test",
         "levels_server_url takes an http:// or https:// address; nothing downloads from this one"},
        {"ZANDREL_UPLOAD_SERVER_URL", "file:///tmp/up",
         "upload_server_url takes an http:// or https:// address; nothing uploads to this one"},
        {"ZANDREL_SHARE_POST_URL", "https://post.test/",
         "share_post_url takes a share page's address with one %s; with this one no post is offered"},
        {"ZANDREL_PLAYER_NAME", "any name at all", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // Drops the eight characters of "ZANDREL_" and lowers the rest, so ZANDREL_DEVICE_CLASS is
        // read as device_class.
        std::string key = std::string(c.name).substr(8);
        for (char& ch : key)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const std::string warning =
            c.warning ? "[WARN] Environment variable " + std::string(c.name) + ": " + c.warning + "\n" : "";
        support::CapturedLog log;
        support::EnvVar variable(c.name, c.value);
        // An unusable value is still returned unchanged; the warning does not replace it with the
        // fallback. The second, identical read is there to show that it stays silent.
        EXPECT_EQ(sys::setting(key, "fallback"), c.value);
        EXPECT_EQ(sys::setting(key, "fallback"), c.value);
        EXPECT_EQ(log.text(), warning) << "once, not on every read";
        EXPECT_EQ(log.text().find(c.value), std::string::npos) << "no value is quoted: one may be a secret";
    }

    // Another value, or the same one set again after it was gone, is checked again.
    support::CapturedLog log;
    // Warnings come at the first "maybe" and at each of the three "perhaps", which makes 4. The
    // repeated "maybe" is silent, the null stands for the variable being gone, and "on" is valid;
    // a read of either in between makes the next "perhaps" new again.
    for (const char* value :
         std::initializer_list<const char*>{"maybe", "maybe", "perhaps", nullptr, "perhaps", "on", "perhaps"})
    {
        support::EnvVar variable("ZANDREL_FULLSCREEN", value);
        sys::setting("fullscreen", "");
    }
    EXPECT_EQ(log.count("[WARN] Environment variable ZANDREL_FULLSCREEN: fullscreen takes"), 4u)
        << log.text();
}

} // namespace
