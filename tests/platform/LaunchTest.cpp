/*
 * Checks what a launch leaves in the shared game state and on standard output. launchOptions
 * gathers a link, the environment and zandrel.conf into options, and didFinishLaunching applies
 * them to the GameData singleton while the fixture captures what is printed. Device
 * classification, link parsing and command line parsing are also called directly. The singleton
 * outlives each test, so the fixture resets it on both sides, and a launch is expected to
 * overwrite whatever an earlier one left.
 */
#include "platform/Launch.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/GameData.h"
#include "support/CapturedLog.h"
#include "support/EnvVar.h"
#include "support/TempDataRoots.h"

namespace
{

class LaunchTest : public testing::Test
{
  protected:
    void SetUp() override { GameData::resetForTests(); }
    void TearDown() override { GameData::resetForTests(); }

    // The caller builds the options before the capture starts, so a warning from launchOptions
    // never lands in printed. The result is the singleton itself, so a reference kept from an
    // earlier launch also shows what later launches set.
    static GameData& launch(const LaunchOptions& o)
    {
        GameData& g = GameData::instance();
        testing::internal::CaptureStdout();
        didFinishLaunching(g, o);
        printed = testing::internal::GetCapturedStdout();
        return g;
    }
    // Static because launch is; each launch replaces the text of the one before.
    static inline std::string printed;
};

TEST_F(LaunchTest, TheDesktopIsTheUnknownClassWithShadowsAndNoMultisampling)
{
    // These flags start out opposite to the values expected below, so the launch itself has to
    // clear them.
    GameData& g = GameData::instance();
    g.gameStarted = true;
    g.msaa_on = g.shadowmaps_on = g.gc_available = g.gc_authenticated = true;
    launch(launchOptions(""));
    EXPECT_EQ(printed, "Detected device = unknown\n");
    EXPECT_FALSE(g.gameStarted);
    EXPECT_TRUE(g.iRetina);
    EXPECT_TRUE(g.shadows_on);
    EXPECT_FALSE(g.msaa_on);
    EXPECT_FALSE(g.shadowmaps_on);
    EXPECT_TRUE(g.video_sharing_enabled);
    EXPECT_TRUE(g.deviceIsIphone4S);
    EXPECT_FALSE(g.iPad);
    EXPECT_TRUE(g.flip_screen);
    EXPECT_FALSE(g.gc_available);
    EXPECT_FALSE(g.gc_authenticated);
    EXPECT_FALSE(g.run_online);
    EXPECT_EQ(g.run_online_id, -1);
    EXPECT_EQ(g.run_online_code, "");
}

TEST_F(LaunchTest, ASettingChoosesTheClassAndABadOneIsIgnored)
{
    support::TempDataRoots roots;
    // Class 13 takes the place of the detected unknown class. It shows in the printed name and in
    // flags that come out opposite to the desktop's: msaa_on is true, iRetina and deviceIsIphone4S
    // are false.
    setenv("ZANDREL_DEVICE_CLASS", "13", 1);
    GameData& g = launch(launchOptions(""));
    EXPECT_EQ(printed, "Detected device = iPad2\n");
    EXPECT_TRUE(g.msaa_on);
    EXPECT_FALSE(g.iRetina);
    EXPECT_FALSE(g.deviceIsIphone4S);

    // One that is no class leaves the detected one, warned of once, by the
    // variable or the file's line it came from.
    struct Bad
    {
        const char* variable;
        const char* conf;
        const char* warning;
    };
    const Bad bads[] = {
        {"20", "", "Environment variable ZANDREL_DEVICE_CLASS: device_class takes a class from 0 to 19"},
        {"-1", "", "Environment variable ZANDREL_DEVICE_CLASS: device_class takes a class from 0 to 19"},
        {"13x", "", "Environment variable ZANDREL_DEVICE_CLASS: device_class takes a class from 0 to 19"},
        {"many", "", "Environment variable ZANDREL_DEVICE_CLASS: device_class takes a class from 0 to 19"},
        {nullptr, "device_class = 99\n", "zandrel.conf line 1: device_class takes a class from 0 to 19"},
        {nullptr, "# a comment\ndevice_class = 3x\n",
         "zandrel.conf line 2: device_class takes a class from 0 to 19"},
    };
    for (const Bad& bad : bads)
    {
        SCOPED_TRACE(bad.variable ? bad.variable : bad.conf);
        const support::EnvVar variable("ZANDREL_DEVICE_CLASS", bad.variable);
        support::TempDataRoots::writeFile(roots.config(), "zandrel/zandrel.conf", bad.conf);
        const support::CapturedLog log;
        // gtest allows one capture of stdout at a time, so this one has to end before launch
        // starts its own further down.
        testing::internal::CaptureStdout();
        const LaunchOptions o = launchOptions("");
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(o.deviceClass.has_value());
        EXPECT_EQ(log.count("[WARN]"), 1u) << log.text();
        EXPECT_EQ(log.count(bad.warning), 1u) << log.text();
    }
    // With the variable gone, the class 3 written to the file is the setting that decides.
    unsetenv("ZANDREL_DEVICE_CLASS");
    support::TempDataRoots::writeFile(roots.config(), "zandrel/zandrel.conf", "device_class = 3\n");
    launch(launchOptions(""));
    EXPECT_EQ(printed, "Detected device = iPhone3GS\n");
    EXPECT_FALSE(g.video_sharing_enabled);
    EXPECT_FALSE(g.shadows_on);
}

TEST_F(LaunchTest, TheDeviceTableMatchesNamedModelsBeforeTheirFamilies)
{
    struct Case
    {
        const char* machine;
        int32_t number;
        const char* name;
    };
    // The first match has to be the narrow one. iPad2,5 is 16 by its own entry while iPad2,7 falls
    // through to the family's 17, and iPad3,4 against iPad3,6 gives 15 and 18 in the same way.
    // iPad2,3 shares number 13 with iPad2 but has its own name, so both number and name are
    // compared. A model of no listed family ends at 19.
    const Case cases[] = {
        {"iPad2,5", 16, "iPadMini"},
        {"iPad2,7", 17, "iPadNonRetinaUnknown"},
        {"iPad2,3", 13, "iPad2_cdma"},
        {"iPad3,4", 15, "iPad4"},
        {"iPad3,6", 18, "iPadRetinaUnknown"},
        {"iPhone4,9", 5, "iPhone4S"},
        {"iPhone3,2", 4, "iPhone4"},
        {"i386", 0, "simulator"},
        {"x86_64", 19, "unknown"},
        {"iPhone9,1", 19, "unknown"},
        {"", 19, "unknown"},
    };
    for (const Case& c : cases)
    {
        const DeviceClass d = classifyDevice(c.machine);
        EXPECT_EQ(d.number, c.number) << c.machine;
        EXPECT_STREQ(d.name, c.name) << c.machine;
    }
    // Only the tablets of class 13 multisample; 4 and 10 are dense without shadows.
    EXPECT_TRUE(classifyDevice("iPad2,1").msaa_on);
    EXPECT_FALSE(classifyDevice("iPad2,5").msaa_on);
    EXPECT_TRUE(classifyDevice("iPod4,1").iRetina);
    EXPECT_FALSE(classifyDevice("iPod4,1").shadows_on);
}

TEST_F(LaunchTest, ALinkOfFourOrMoreCharactersIsRememberedLowerCased)
{
    struct Case
    {
        const char* url;
        bool run;
        int32_t id;
        const char* code;
    };
    // The ids fit a base 33 number with the leftmost character highest, where a is 0, b is 1 and
    // so on. So abcd is 0*35937 + 1*1089 + 2*33 + 3 = 1158, and leading a's add nothing, which
    // makes aaaab 1. With k as 10, 2 as 25 and 9 as 32, b2k9 is 35937 + 27225 + 330 + 32 = 63524.
    const Case cases[] = {
        {"zandrel://ABCD", true, 1158, "abcd"},
        {"zandrel://aaaab", true, 1, "aaaab"},
        {"zandrel://b2K9/extra?x=1#y", true, 63524, "b2k9"},
        {"other://abcd", true, 1158, "abcd"}, // the scheme is not examined
        {"zandrel://abcl", false, -1, ""},    // "l" is no code character
        {"zandrel://ab%2Fcd", false, -1, ""},
        {"zandrel://abc", false, -1, ""},
        {"zandrel://", false, -1, ""},
        {"", false, -1, ""},
    };
    for (const Case& c : cases)
    {
        LaunchOptions o;
        o.url = c.url;
        // The refused links come after accepted ones, so their expected -1 and empty code also
        // prove that a launch drops the link of the launch before it.
        GameData& g = launch(o);
        EXPECT_EQ(g.run_online, c.run) << c.url;
        EXPECT_EQ(g.run_online_id, c.id) << c.url;
        EXPECT_EQ(g.run_online_code, c.code) << c.url;
    }
    // The host is what remains once the user part, the port and the path are cut away, in lower
    // case.
    EXPECT_EQ(linkHost("zandrel://me@WXYZ:80/p"), "wxyz");
}

// A link that carries no level code starts the game as a start without one,
// and the log says in one line which link was refused and why.
TEST_F(LaunchTest, ALinkThatIsNoLevelLinkIsLoggedInOneLineThatSaysWhy)
{
    struct Case
    {
        std::string url;
        const char* why; // empty: opened, nothing logged
    };
    const Case cases[] = {
        {"zandrel://ABCD", ""},
        {"zandrel://ab", "its level code \"ab\" is shorter than 4 characters"},
        {"zandrel://", "it names no level code"},
        {"zandrel:///abcd", "it names no level code"},
        {"zandrel://abcl", "its level code \"abcl\" holds a character no level code has"},
        {"zandrel://ab\ncd", "its level code \"ab?cd\" holds a character no level code has"},
        {"zandrel://" + std::string(200, 'a') + "!", "holds a character no level code has"},
    };
    for (const Case& c : cases)
    {
        LaunchOptions o;
        o.url = c.url;
        GameData& g = launch(o);
        // The refusal is printed ahead of the device line, so the text before that line is all the
        // link caused.
        const std::string logged = printed.substr(0, printed.find("Detected device"));
        EXPECT_EQ(g.run_online, !*c.why) << c.url;
        if (!*c.why)
        {
            EXPECT_EQ(logged, "") << c.url;
            continue;
        }
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_EQ(logged.rfind("[WARN] The level link \"", 0), 0u) << logged;
        EXPECT_NE(logged.find(c.why), std::string::npos) << logged;
        // The last link alone is over 200 characters, so the line stays under 300 only if the link
        // is not repeated in full.
        EXPECT_LT(logged.size(), 300u) << "a long link is cut";
        EXPECT_EQ(g.run_online_id, -1);
        EXPECT_EQ(g.run_online_code, "");
    }
    EXPECT_EQ(linkRefusalLine("zandrel://b2k9"), "");
    // Without a scheme there is no host to read a code from, so a bare code is refused although
    // its characters are valid.
    EXPECT_NE(linkRefusal("abcd"), "");
}

TEST(CommandLineTest, NothingOrOneLevelLink)
{
    struct Case
    {
        std::vector<const char*> args;
        std::string link;
        bool help;
        bool error;
    };
    // The first argument is the program's own name and is skipped. A second link is an error, yet
    // the first one stays in link, so a caller has to look at error before using it.
    const std::vector<Case> cases = {
        {{"zandrel"}, "", false, false},
        {{"zandrel", "zandrel://abcd"}, "zandrel://abcd", false, false},
        {{"zandrel", "--help"}, "", true, false},
        {{"zandrel", "abcd"}, "", false, true},
        {{"zandrel", "zandrel://abcd", "zandrel://efgh"}, "zandrel://abcd", false, true},
    };
    for (const Case& c : cases)
    {
        const CommandLine line = parseCommandLine(int(c.args.size()), c.args.data());
        EXPECT_EQ(line.link, c.link);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(!line.error.empty(), c.error) << line.error;
    }
    EXPECT_TRUE(settingIsOn("Yes"));
    EXPECT_TRUE(settingIsOn("1"));
    EXPECT_FALSE(settingIsOn(""));
    EXPECT_FALSE(settingIsOn("0"));
}

} // namespace
