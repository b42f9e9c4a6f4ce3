// Passing a code on by mail and by post, through a desktop that records
// what it was asked to start.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "OnlineFixture.h"
#include "platform/AppController.h"
#include "platform/DisplayLink.h"
#include "platform/Wiring.h"
#include "platform/online/Sharing.h"
#include "sys/DesktopShell.h"
#include "world/OnlineShareHook.h"

namespace
{

using namespace online_test;

// Checks how a level code is passed on by mail and by post, without starting a real program. A
// fake desktop shell keeps the argument lists and clipboard text it is given, and the fixture
// installs it and wires a LevelSharing object to the game's free share functions, so a test calls
// those functions and reads the record. One test swaps the fixed settings for a conf file to see
// when they are read again. The last one leaves the fake aside and tries the real shell's program
// search and launching.
class FakeDesktop final : public sys::DesktopShell
{
  public:
    bool hasProgram(std::string_view name) override { return installed.count(std::string(name)) != 0; }
    bool startProgram(const std::vector<std::string>& argv) override
    {
        started.push_back(argv);
        return true;
    }
    void copyToClipboard(const std::string& text) override { clipboard = text; }

    std::set<std::string> installed = {"xdg-email", "xdg-open"};
    std::vector<std::vector<std::string>> started;
    std::string clipboard;
};

// Installs the fake desktop for the length of a test and takes it out again. Its own wiring member
// hides the base class's, which serves the online service.
class Sharing : public OnlineTest
{
  protected:
    Sharing() { sys::setDesktopShell(&desktop); }
    ~Sharing() override
    {
        // The wiring goes first, while the desktop still exists. The shell pointer must be cleared
        // as well, since the fake is a member and dies with the fixture.
        wiring.reset();
        shellHooks() = ShellHooks{};
        sys::setDesktopShell(nullptr);
    }

    // Wires a new sharing object with fixed settings. The wiring holds a bare pointer to it, so
    // the caller must keep the returned object for as long as it shares anything.
    std::unique_ptr<LevelSharing> sharing(const std::string& postUrl,
                                          const std::string& site = "https://zandrel.test")
    {
        auto s = std::make_unique<LevelSharing>(game(), [=] { return SharingSettings{site, postUrl}; });
        // Assigning the new wiring directly would build it before the old one is destroyed, and
        // the old one's teardown would then come last.
        wiring.reset();
        wiring = std::make_unique<ServiceWiring>(OnlineParts{.sharing = s.get()});
        return s;
    }

    FakeDesktop desktop;
    std::unique_ptr<ServiceWiring> wiring; // the seams served by the latest sharing
};

TEST_F(Sharing, TheMailOpensTheMailProgramWithTheLevelLink)
{
    const auto s = sharing("");
    struct Case
    {
        const char* code;
        bool someoneElses;
        const char* subject;
        const char* line;
        const char* link;
    };
    // The third code holds characters that mean something in a link or in markup: the quote
    // becomes %22, and the angle brackets %3C and %3E.
    const Case cases[] = {
        {"ABCD", false, "Can you beat my level in Zandrel?", "I just created great level in Zandrel!",
         "zandrel://ABCD"},
        {"b2k9", true, "Can you beat this level in Zandrel?", "I just played great level in Zandrel!",
         "zandrel://b2k9"},
        {"A\"<b>", true, "Can you beat this level in Zandrel?", "I just played great level in Zandrel!",
         "zandrel://A%22%3Cb%3E"},
    };
    for (const Case& c : cases)
    {
        desktop.started.clear();
        sendLevelShareEmail(game(), c.code, c.someoneElses);
        ASSERT_EQ(desktop.started.size(), 1u) << c.code;
        const std::vector<std::string>& argv = desktop.started[0];
        // An assertion and not an expectation, because the lines below index up to argv[5].
        ASSERT_EQ(argv.size(), 6u);
        EXPECT_EQ(argv[0], "xdg-email");
        EXPECT_EQ(argv[1], "--utf8");
        EXPECT_EQ(argv[2], "--subject");
        EXPECT_EQ(argv[3], c.subject);
        EXPECT_EQ(argv[4], "--body");
        const std::string& body = argv[5];
        EXPECT_NE(body.find(c.line), std::string::npos) << body;
        EXPECT_NE(body.find(std::string(c.link) + "\n"), std::string::npos) << body;
        EXPECT_NE(body.find("Download it on https://zandrel.test."), std::string::npos) << body;
        EXPECT_EQ(body.find('<'), std::string::npos) << "the code enters the link encoded";
        // The clipboard gets the code as it is, not in its encoded form, because the player pastes
        // it as a code.
        EXPECT_EQ(desktop.clipboard, c.code);
    }
    EXPECT_EQ(currentAlert(), nullptr);
}

TEST_F(Sharing, WithoutAMailProgramTheAlertShows)
{
    const auto s = sharing("");
    desktop.installed.erase("xdg-email");
    // A leftover value, so that the -1 expected below shows the alert call really resets it.
    game().ui_alert_action = 3;
    sendLevelShareEmail(game(), "ABCD", false);
    EXPECT_TRUE(desktop.started.empty());
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(currentAlert()->title, "No email account configured");
    EXPECT_EQ(currentAlert()->message,
              "Can't send sharing email.\nYou can still use the code to share the level with your friends.");
    EXPECT_EQ(game().ui_alert_action, -1);
    EXPECT_EQ(desktop.clipboard, "ABCD") << "the code can still be pasted";
}

TEST_F(Sharing, ThePostOpensTheSharePageWithTheTextEncoded)
{
    {
        const auto s = sharing("");
        EXPECT_FALSE(game().twitter_supported) << "no share page, no post";
        sendLevelShareTweet(game(), "ABCD", false);
        EXPECT_TRUE(desktop.started.empty());
    }
    for (const char* pattern : {"https://post.test/share?a=%s&b=%s", "https://post.test/share"})
    {
        // The share address needs exactly one %s. Two of them or none count as having no share
        // page.
        const auto s = sharing(pattern);
        EXPECT_FALSE(game().twitter_supported) << pattern;
    }

    const auto s = sharing("https://post.test/share?text=%s&via=z");
    EXPECT_TRUE(game().twitter_supported);
    sendLevelShareTweet(game(), "ABCD", false);
    sendLevelShareTweet(game(), "b<\"&", true);
    sendLevelShareTweet(game(), "ABCDE", false); // only four-character codes go out
    // Three calls but two starts: the five-letter code is dropped without opening anything.
    ASSERT_EQ(desktop.started.size(), 2u);
    EXPECT_EQ(desktop.started[0],
              (std::vector<std::string>{
                  "xdg-open", "https://post.test/share?text=Can%20you%20beat%20my%20Zandrel%20level%3F%20"
                              "Check%20it%20out%21%20Level%20code%3A%20ABCD%20%23zandrel%20%23ios%20%23game%"
                              "20https%3A%2F%2Fzandrel.test&via=z"}));
    // The ampersand in the code turns into %26; left plain, it would end the text parameter early.
    // The "&via=z" from the pattern stays unencoded.
    EXPECT_EQ(desktop.started[1][1],
              "https://post.test/share?text=I%20really%20like%20this%20Zandrel%20level%21%20"
              "Try%20it%21%20Level%20code%3A%20b%3C%22%26%20%23zandrel%20%23ios%20%23game%"
              "20https%3A%2F%2Fzandrel.test&via=z");
    // The text alone has no site address, so the site seen in the opened links is added after it.
    EXPECT_EQ(sharePostText("ABCD", false), "Can you beat my Zandrel level? Check it out! Level code: ABCD "
                                            "#zandrel #ios #game");
}

TEST_F(Sharing, BecomingActiveReadsTheShareSettingsAgain)
{
    // Cleared so that the settings under test come from the conf file written below and not from
    // the environment of whoever runs the tests.
    unsetenv("ZANDREL_SHARE_POST_URL");
    unsetenv("ZANDREL_WEB_SITE_URL");
    auto writeConf = [this](const std::string& text)
    { support::TempDataRoots::writeFile(roots.config(), "zandrel/zandrel.conf", text); };
    writeConf("web_site_url = https://one.test\nshare_post_url = https://post.test/?t=%s\n");
    // Takes the reading function itself, not its result, so the settings can be fetched again
    // later.
    LevelSharing s(game(), sharingSettingsFromConfig);
    // Declared after the sharing object, so it is destroyed before it.
    ServiceWiring wiring({.sharing = &s});
    ASSERT_TRUE(game().twitter_supported);

    DisplayLink link;
    shellHooks() = {[] {}, [](GameData&) {}};
    AppController app(game(), link);
    struct Step
    {
        const char* conf;
        bool offered;
        const char* opened; // the share page a post opens; null: none
    };
    // Each row flips whether a post is offered, starting from offered: off, on, off. The check
    // before activation depends on this, so a new row must flip it too.
    const Step steps[] = {
        {"web_site_url = https://one.test\n", false, nullptr},
        {"share_post_url = https://other.test/%s\n", true, "https://other.test/"},
        {"# share_post_url = https://other.test/%s\n", false, nullptr},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.conf);
        writeConf(step.conf);
        EXPECT_NE(game().twitter_supported, step.offered) << "nothing changes while the game is active";
        app.applicationDidBecomeActive();
        EXPECT_EQ(game().twitter_supported, step.offered);
        desktop.started.clear();
        sendLevelShareTweet(game(), "ABCD", false);
        if (!step.opened)
        {
            EXPECT_TRUE(desktop.started.empty());
            continue;
        }
        ASSERT_EQ(desktop.started.size(), 1u);
        // rfind from position 0 matches only at the start, so this tests for a prefix.
        EXPECT_EQ(desktop.started[0][1].rfind(step.opened, 0), 0u) << desktop.started[0][1];
        // The second conf names no site, so the first one's address must not linger from the
        // earlier read.
        EXPECT_EQ(desktop.started[0][1].find("one.test"), std::string::npos) << "the site setting went too";
    }
}

} // namespace

namespace
{

TEST(DesktopShell, FindsProgramsOnThePathAndStartsThemWithoutAShell)
{
    support::TempDataRoots roots;
    const std::string dir = roots.documents();
    const std::string tool = support::TempDataRoots::writeFile(dir, "bin/mailer", "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    // Written without the execute bit, so it is found by name but does not count as a program; the
    // folder below fails for not being a file.
    support::TempDataRoots::writeFile(dir, "bin/notes", "text");
    std::filesystem::create_directory(dir + "bin/folder");
    const std::string path = "/nonexistent:" + dir + "bin";
    EXPECT_TRUE(sys::programOnPath("mailer", path));
    // A name with a slash is refused even where it would lead to the file, as "../bin/mailer" does
    // from bin.
    for (const char* name : {"notes", "folder", "missing", "", "bin/mailer", "../bin/mailer"})
        EXPECT_FALSE(sys::programOnPath(name, path)) << name;

    sys::DesktopShell& shell = sys::systemDesktopShell();
    // A shell would run the touch command and create the file "ran"; passed as plain arguments,
    // these strings do nothing.
    EXPECT_TRUE(shell.startProgram({"true", "$(touch " + dir + "ran)", ";", "|"}));
    EXPECT_FALSE(shell.startProgram({"zandrel-no-such-program"}));
    EXPECT_FALSE(shell.startProgram({}));
    ::usleep(200000);
    // The pause above gives a command started by mistake time to create the file before its
    // absence is checked.
    EXPECT_FALSE(exists(dir + "ran")) << "no argument is read by a shell";
}

} // namespace
