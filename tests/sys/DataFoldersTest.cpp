// The data folders: environment overrides, XDG defaults, and the cases where a
// folder cannot be found and must come out empty rather than relative.

#include "sys/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDataRoots.h"

extern char** environ;

namespace
{

const char* const kVariables[] = {"ZANDREL_RESOURCES", "ZANDREL_DOCUMENTS", "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME",    "XDG_CONFIG_HOME",   "HOME"};

// Sets exactly the given variables of kVariables (the rest unset) and puts the
// old values back afterwards.
class Environment
{
  public:
    explicit Environment(const std::map<std::string, std::string>& values)
    {
        for (const char* name : kVariables)
        {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            auto it = values.find(name);
            if (it == values.end())
                unsetenv(name);
            else
                setenv(name, it->second.c_str(), 1);
        }
    }
    ~Environment()
    {
        for (const auto& [name, value] : m_saved)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

struct Case
{
    const char* what;
    std::map<std::string, std::string> env;
    std::string documents;
    std::string cache;
    std::string settings;
};

TEST(DataFolders, FollowTheEnvironmentAndTheXdgDefaults)
{
    const std::string longFolder = "/" + std::string(600, 'd');
    const Case cases[] = {
        {"home only",
         {{"HOME", "/h"}},
         "/h/.local/share/zandrel/Documents/",
         "/h/.cache/zandrel/",
         "/h/.config/zandrel/"},
        {"home with a slash",
         {{"HOME", "/h/"}},
         "/h/.local/share/zandrel/Documents/",
         "/h/.cache/zandrel/",
         "/h/.config/zandrel/"},
        {"xdg folders",
         {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c"}, {"XDG_CONFIG_HOME", "/tmp/cfg"}},
         "/d/zandrel/Documents/",
         "/c/zandrel/",
         "/tmp/cfg/zandrel/"},
        {"relative xdg folders are ignored",
         {{"HOME", "/h"}, {"XDG_DATA_HOME", "d"}, {"XDG_CACHE_HOME", "c"}, {"XDG_CONFIG_HOME", "relative"}},
         "/h/.local/share/zandrel/Documents/",
         "/h/.cache/zandrel/",
         "/h/.config/zandrel/"},
        {"documents override",
         {{"HOME", "/h"}, {"ZANDREL_DOCUMENTS", "/docs"}},
         "/docs/",
         "/h/.cache/zandrel/",
         "/h/.config/zandrel/"},
        {"no home", {}, "", "", ""},
        {"relative home", {{"HOME", "h"}}, "", "", ""},
        {"a folder too long for the engine block",
         {{"HOME", "/h"}, {"ZANDREL_DOCUMENTS", longFolder}, {"XDG_CONFIG_HOME", longFolder}},
         "",
         "/h/.cache/zandrel/",
         ""},
    };
    for (const Case& c : cases)
    {
        Environment env(c.env);
        const sys::DataFolders f = sys::dataFolders();
        EXPECT_EQ(f.documents, c.documents) << c.what;
        EXPECT_EQ(f.cache, c.cache) << c.what;
        EXPECT_EQ(f.settings, c.settings) << c.what;
    }
}

TEST(DataFolders, TheBundleIsBesideTheExecutableUnlessNamed)
{
    {
        Environment env(std::map<std::string, std::string>{{"ZANDREL_RESOURCES", "/res/myResources"}});
        EXPECT_EQ(sys::dataFolders().bundle, "/res/myResources/");
    }
    Environment env(std::map<std::string, std::string>{});
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(sys::dataFolders().bundle, exe.parent_path().string() + "/myResources/");
}

TEST(DataFolders, AGameInItsBuildTreeFindsTheTreesBundle)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zandrel-exe-" + std::to_string(::getpid()));
    fs::create_directories(root / "build/app");
    fs::create_directories(root / "build/myResources");
    fs::create_directories(root / "installed/myResources");
    const struct
    {
        const char* executable;
        const char* bundle;
    } cases[] = {
        {"build/app/zandrel", "build/app/../myResources/"},      // the build tree's
        {"installed/zandrel", "installed/myResources/"},         // beside it
        {"elsewhere/bin/zandrel", "elsewhere/bin/myResources/"}, // none: named beside, for the error
    };
    for (const auto& c : cases)
    {
        const std::string found = sys::bundleOfExecutable((root / c.executable).string());
        EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(root / c.bundle)) << c.executable;
        EXPECT_EQ(found.back(), '/');
    }
    fs::remove_all(root);
}

// One game per documents folder: a second lock on a held folder is busy and
// reads what the holder noted; the lock comes free when its holder goes,
// closed, killed or not, and a program the holder started never keeps it.
TEST(FolderLock, OneHolderPerFolderFreedWhenTheHolderEndsHoweverItEnds)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zandrel-lock-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string folder = (root / "not/yet/there").string() + "/";

    std::optional<sys::FolderLock> first(std::in_place, folder);
    ASSERT_EQ(first->state(), sys::FolderLock::State::Held) << "the folder is made for the lock";
    EXPECT_TRUE(first->setNote("/run/user/1/zandrel-1.sock"));
    EXPECT_TRUE(first->setNote("/tmp/z.sock")); // a shorter note leaves nothing of the longer one
    sys::FolderLock second(folder);
    EXPECT_EQ(second.state(), sys::FolderLock::State::Busy);
    EXPECT_EQ(second.note(), "/tmp/z.sock");
    EXPECT_FALSE(second.setNote("mine")) << "only the holder writes the note";
    EXPECT_FALSE(second.retry());

    // A program the holder started outlives it without keeping the folder.
    pid_t sleeper = -1;
    const char* argv[] = {"sleep", "30", nullptr};
    ASSERT_EQ(posix_spawnp(&sleeper, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    first.reset();
    EXPECT_TRUE(second.retry());
    EXPECT_EQ(second.state(), sys::FolderLock::State::Held);
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);

    // A holder killed outright leaves the folder free.
    sys::FolderLock released = std::move(second);
    EXPECT_EQ(second.state(), sys::FolderLock::State::Unavailable);
    released = sys::FolderLock();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0)
    {
        sys::FolderLock mine(folder);
        const char held = mine.state() == sys::FolderLock::State::Held ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    EXPECT_EQ(held, 'y');
    sys::FolderLock waiting(folder);
    EXPECT_EQ(waiting.state(), sys::FolderLock::State::Busy);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(waiting.retry());

    // A folder that cannot be made cannot be locked, and is said to be so.
    EXPECT_EQ(sys::FolderLock((root / "not/yet/there/zandrel.lock/below").string()).state(),
              sys::FolderLock::State::Unavailable);
    EXPECT_EQ(sys::FolderLock("").state(), sys::FolderLock::State::Unavailable);
    fs::remove_all(root);
}

// The note is one line with its line break, written over the old one and
// cut to its length after: a reader takes a note only once it is there
// whole, and reads nothing in a file caught between the write and the cut
// or in a note not yet written to its end ("no socket, pid 123" would be
// read as pid 12 of someone else's process).
TEST(FolderLock, AReaderTakesANoteOnlyWhenItIsWrittenWhole)
{
    support::TempDataRoots roots;
    const std::string file = roots.documents() + "zandrel.lock";
    sys::FolderLock holder(roots.documents());
    ASSERT_EQ(holder.state(), sys::FolderLock::State::Held);
    sys::FolderLock reader(roots.documents());
    ASSERT_EQ(reader.state(), sys::FolderLock::State::Busy);
    for (const std::string note : {"no socket, pid 123", "/run/user/1/zandrel-1.sock", "/tmp/z.sock", ""})
    {
        SCOPED_TRACE(note);
        ASSERT_TRUE(holder.setNote(note));
        EXPECT_EQ(support::TempDataRoots::readFile(file), note + "\n");
        EXPECT_EQ(reader.note(), note);
    }
    EXPECT_FALSE(holder.setNote("/tmp/z.sock\nno socket, pid 1")) << "a note is one line";
    EXPECT_EQ(reader.note(), "");

    for (const std::string text : {"no socket, pid 12", "/tmp/z.sock\nun/user/1/zandrel-1.sock\n",
                                   "/tmp/z.sock\n/tmp/z.sock\n", "/tmp/z.sock\nno socket"})
    {
        SCOPED_TRACE(text);
        support::TempDataRoots::writeFile(roots.documents(), "zandrel.lock", text);
        EXPECT_EQ(reader.note(), "");
        EXPECT_EQ(holder.note(), "");
    }
}

} // namespace
