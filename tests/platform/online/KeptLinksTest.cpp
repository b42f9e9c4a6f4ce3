// The link an ending game keeps for the next start, and whatever else
// stands where it is kept.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/EndingSignals.h"
#include "platform/online/LinkForwarding.h"
#include "support/CapturedLog.h"
#include "support/TempDataRoots.h"
#include "xt/base/Log.h"
#include "xt/base/SignalMask.h"

namespace
{

using namespace std::chrono_literals;

// A kept link that is no plain file is cleared away with one warning and
// the start goes on as with none: a pipe would hold it before its window
// opens, a link would hand it (and its log) whatever file it points at. A
// folder with something in it is set aside whole. The warning comes once,
// and links are kept there again; where the place cannot be cleared, each
// start says so in its one line, and so does a game that cannot keep a link.
TEST(LinkForwarding, AKeptLinkThatIsNoPlainFileIsRemovedAndTheStartGoesOn)
{
    const auto withALink = [](const std::string& file)
    { return bool(std::ofstream(file) << "zandrel://abcd"); };
    const struct
    {
        const char* what;
        std::function<bool(const std::string& path, const std::string& target)> make;
        const char* playersFile; // where the player's file is afterwards, in the documents folder
        bool cleared = true;
        const char* setAsideBefore = nullptr; // a file of a folder set aside before, which stays
    } cases[] = {
        {"a pipe",
         [](const std::string& path, const std::string&) { return mkfifo(path.c_str(), 0600) == 0; },
         nullptr},
        {"a link to a file",
         [&](const std::string& path, const std::string& target)
         { return withALink(target) && symlink(target.c_str(), path.c_str()) == 0; },
         nullptr},
        {"an empty folder",
         [](const std::string& path, const std::string&) { return mkdir(path.c_str(), 0700) == 0; }, nullptr},
        {"a folder with something in it",
         [&](const std::string& path, const std::string&)
         { return mkdir(path.c_str(), 0700) == 0 && withALink(path + "/mine.txt"); },
         "next_start_link.txt.folder/mine.txt"},
        {"a folder with something in it, one set aside before",
         [&](const std::string& path, const std::string&)
         {
             return mkdir((path + ".folder").c_str(), 0700) == 0 && withALink(path + ".folder/older.txt") &&
                    mkdir(path.c_str(), 0700) == 0 && withALink(path + "/mine.txt");
         },
         "next_start_link.txt.folder.2/mine.txt", true, "next_start_link.txt.folder/older.txt"},
        {"a folder with something in it, two set aside before, one a link to nothing",
         [&](const std::string& path, const std::string&)
         {
             return mkdir((path + ".folder").c_str(), 0700) == 0 && withALink(path + ".folder/older.txt") &&
                    symlink((path + ".gone").c_str(), (path + ".folder.2").c_str()) == 0 &&
                    mkdir(path.c_str(), 0700) == 0 && withALink(path + "/mine.txt");
         },
         "next_start_link.txt.folder.3/mine.txt", true, "next_start_link.txt.folder/older.txt"},
        {"a folder with something in it, every name to set it aside taken",
         [&](const std::string& path, const std::string&)
         {
             for (int n = 1; n < 1000; ++n)
                 if (!withALink(path + ".folder" + (n == 1 ? "" : "." + std::to_string(n))))
                     return false;
             return mkdir(path.c_str(), 0700) == 0 && withALink(path + "/mine.txt");
         },
         "next_start_link.txt/mine.txt", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        support::TempDataRoots roots;
        const std::string path = roots.documents() + "next_start_link.txt";
        const std::string target = roots.cache() + "elsewhere.txt";
        ASSERT_TRUE(c.make(path, target));
        std::string log;
        xt::setLogSink([](const char* text, void* lines) { *static_cast<std::string*>(lines) += text; },
                       &log);
        auto start =
            std::async(std::launch::async, [&] { return launchLinkOfThisStart(roots.documents(), ""); });
        const bool wentOn = start.wait_for(10s) == std::future_status::ready;
        if (!wentOn)
            close(open(path.c_str(), O_WRONLY | O_NONBLOCK)); // a writer lets the pipe's reader go
        const std::string launchLink = start.get();
        const std::string warned = log;
        log.clear();
        EXPECT_TRUE(wentOn) << "the start waits on " << c.what;
        EXPECT_EQ(launchLink, "");
        EXPECT_EQ(warned.rfind("[WARN] " + path, 0), 0u) << warned;
        EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'), 1) << warned;
        EXPECT_EQ(warned.find("abcd"), std::string::npos) << warned;
        struct stat st
        {
        };
        EXPECT_EQ(lstat(path.c_str(), &st) != 0, c.cleared) << "cleared away";
        if (std::filesystem::exists(target))
        {
            EXPECT_EQ(support::TempDataRoots::readFile(target), "zandrel://abcd")
                << "the link's target stays";
        }
        for (const char* file : {c.playersFile, c.setAsideBefore})
            if (file)
            {
                std::ifstream players(roots.documents() + file);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(players), {}), "zandrel://abcd")
                    << "the player's file stays: " << file;
            }
        if (c.playersFile && c.cleared)
        {
            const std::string aside = std::filesystem::path(c.playersFile).parent_path();
            EXPECT_NE(warned.find("the folder is kept as " + roots.documents() + aside + "\n"),
                      std::string::npos)
                << warned;
        }

        // The game that runs now keeps a link as it ends, for the next start.
        keepForNextStart(roots.documents(), "", {"zandrel://efgh"});
        const std::string next = launchLinkOfThisStart(roots.documents(), "");
        xt::setLogSink(nullptr, nullptr);
        if (c.cleared)
        {
            EXPECT_EQ(next, "zandrel://efgh");
            EXPECT_EQ(log,
                      "The level link \"zandrel://efgh\" came as the game ended: the next start opens it\n");
        }
        else
        {
            EXPECT_NE(warned.find(": no level link can be kept for the next start"), std::string::npos)
                << warned;
            EXPECT_NE(warned.find(std::strerror(EEXIST)), std::string::npos) << warned;
            EXPECT_EQ(next, "");
            EXPECT_EQ(log,
                      "[WARN] The level link \"zandrel://efgh\" came as the game ended and cannot be kept "
                      "for the next start (" +
                          std::string(std::strerror(EISDIR)) + ")\n" + warned)
                << "one line for the link, and the start's one line again";
        }
    }
}

// As the game ends, the link it had not opened yet and those heard then:
// the last is kept for the next start, and the log says truly of each what
// became of it and why.
TEST(LinkForwarding, TheLastLinkAsTheGameEndsIsKeptAndTheLogSaysWhatBecameOfEach)
{
    const std::string notOpened = "had not opened yet when the game ended";
    const std::string heard = "came as the game ended";
    const auto kept = [](const std::string& link, const std::string& how)
    { return "The level link \"" + link + "\" " + how + ": the next start opens it\n"; };
    const auto givesWay = [](const std::string& link, const std::string& how)
    {
        return "The level link \"" + link + "\" " + how +
               ", and a later one came after it: it gives way to that one\n";
    };
    const struct
    {
        const char* what;
        std::string pending;
        std::vector<std::string> heard;
        std::string log;
        std::string next; // the next start's link
    } cases[] = {
        {"none", "", {}, "", ""},
        {"one not opened yet", "zandrel://abcd", {}, kept("zandrel://abcd", notOpened), "zandrel://abcd"},
        {"one heard", "", {"zandrel://efgh"}, kept("zandrel://efgh", heard), "zandrel://efgh"},
        {"one not opened yet, one heard after it",
         "zandrel://abcd",
         {"zandrel://efgh"},
         givesWay("zandrel://abcd", notOpened) + kept("zandrel://efgh", heard),
         "zandrel://efgh"},
        {"two heard",
         "",
         {"zandrel://efgh", "zandrel://ijkm"},
         givesWay("zandrel://efgh", heard) + kept("zandrel://ijkm", heard),
         "zandrel://ijkm"},
        {"one not opened yet, two heard after it",
         "zandrel://abcd",
         {"zandrel://efgh", "zandrel://ijkm"},
         givesWay("zandrel://abcd", notOpened) + givesWay("zandrel://efgh", heard) +
             kept("zandrel://ijkm", heard),
         "zandrel://ijkm"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        support::TempDataRoots roots;
        {
            support::CapturedLog log;
            keepForNextStart(roots.documents(), c.pending, c.heard);
            EXPECT_EQ(log.text(), c.log);
        }
        EXPECT_EQ(launchLinkOfThisStart(roots.documents(), ""), c.next);
    }
}

// A start's own link takes the kept one's place only when it carries a
// level code (one without starts the game as no link would, so the kept one
// opens), saying so; the start's early end learns of the link it opens while
// the kept one is still there, so a signal at no moment loses both.
TEST(LinkForwarding, TheLinkAStartOpensIsToldBeforeTheKeptOneGoes)
{
    const std::string givesWay =
        "The level link \"zandrel://abcd\" of the last game gives way to this start's\n";
    const struct
    {
        const char* kept;
        const char* given;
        const char* opens;
        std::string log;
    } cases[] = {
        {"zandrel://abcd", "", "zandrel://abcd", ""},
        {"zandrel://abcd", "zandrel://efgh", "zandrel://efgh", givesWay},
        {"zandrel://abcd", "zandrel://ABCD/", "zandrel://ABCD/", givesWay},
        {"zandrel://abcd", "zandrel://abcd", "zandrel://abcd", ""},
        {"zandrel://abcd", "zandrel://ab", "zandrel://abcd",
         "[WARN] The level link \"zandrel://ab\" is not opened: its level code \"ab\" is shorter than 4 "
         "characters\n"},
        {"zandrel://abcd", "bike", "zandrel://abcd",
         "[WARN] The level link \"bike\" is not opened: it is not a link (no \"://\")\n"},
        {"", "zandrel://ab", "zandrel://ab", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.kept) + " / " + c.given);
        support::TempDataRoots roots;
        const std::string path = keptLinkPath(roots.documents());
        support::TempDataRoots::writeFile(roots.documents(), "next_start_link.txt", c.kept);
        std::vector<std::string> told;
        support::CapturedLog log;
        const std::string opens = launchLinkOfThisStart(roots.documents(), c.given,
                                                        [&](const std::string& link)
                                                        {
                                                            EXPECT_TRUE(std::filesystem::exists(path));
                                                            told.push_back(link);
                                                        });
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(told, std::vector<std::string>{c.opens});
        EXPECT_FALSE(std::filesystem::exists(path)) << "a kept link is spent once taken";
    }
}

// A start that gives up keeps its own link in the kept one's place, saying
// so as a start that runs does.
TEST(LinkForwarding, ALinkKeptOverTheLastGamesSaysItTakesItsPlace)
{
    const struct
    {
        const char* kept; // nullptr: no file
        const char* link;
        const char* log;
    } cases[] = {
        {nullptr, "zandrel://efgh", ""},
        {"", "zandrel://efgh", ""},
        {"zandrel://efgh", "zandrel://efgh", ""},
        {"zandrel://abcd", "zandrel://efgh",
         "The level link \"zandrel://abcd\" of the last game gives way to this start's\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kept ? c.kept : "no file");
        support::TempDataRoots roots;
        if (c.kept)
            support::TempDataRoots::writeFile(roots.documents(), "next_start_link.txt", c.kept);
        support::CapturedLog log;
        EXPECT_TRUE(keepLinkForNextStart(roots.documents(), c.link));
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(support::TempDataRoots::readFile(keptLinkPath(roots.documents())), c.link);
    }
}

// An ending signal that comes while a start that gives up keeps its link
// waits for the write: it leaves the link, and nothing beside it. Each
// moment in a child of its own, as the signal ends it.
TEST(LinkForwarding, ASignalWhileTheLinkIsKeptLeavesNothingBesideIt)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child writes where the parent looks
    for (const std::chrono::microseconds after :
         {0us, 200us, 500us, 1000us, 2000us, 3000us, 5000us, 8000us, 13000us, 21000us})
    {
        SCOPED_TRACE(std::to_string(after.count()) + " us");
        support::TempDataRoots roots;
        const std::string path = keptLinkPath(roots.documents());
        EXPECT_EXIT(
            {
                catchEndingSignals();
                keepAtEarlyEnd(path, "zandrel://abcd");
                std::thread sender(
                    [after]
                    {
                        const xt::EndingSignalsBlocked notHere;
                        std::this_thread::sleep_for(after);
                        ::kill(::getpid(), SIGTERM);
                    });
                sender.detach();
                for (;;)
                    keepLinkForNextStart(roots.documents(), "zandrel://abcd");
            },
            ::testing::KilledBySignal(SIGTERM), "");
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(roots.documents()))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"next_start_link.txt"});
        EXPECT_EQ(support::TempDataRoots::readFile(path), "zandrel://abcd");
    }
}

} // namespace
