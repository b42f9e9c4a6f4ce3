// Zandrel entry point: the launch, the window, the input, the frame driver,
// and the loop that the lifecycle starts and stops.
//
//   zandrel [zandrel://LEVELCODE]
//
// A level link given at launch opens that level once the game has started.
// A start on a data folder that a running game holds hands the link (or
// nothing) to that game, which comes to the front, and ends.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/StartupPages.h"

#include "game/FrameDriver.h"
#include "platform/AppController.h"
#include "platform/DisplayCheck.h"
#include "platform/DisplayLoss.h"
#include "platform/EndingSignals.h"
#include "platform/GameWindow.h"
#include "platform/Launch.h"
#include "platform/SdlInput.h"
#include "platform/StartupTimes.h"
#include "platform/Wiring.h"
#include "platform/online/FeaturedLevel.h"
#include "platform/online/LevelLinks.h"
#include "platform/online/LevelUpload.h"
#include "platform/online/LinkForwarding.h"
#include "platform/online/MenuServices.h"
#include "platform/online/OnlineLevels.h"
#include "platform/online/Sharing.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LeaderboardPosting.h"
#include "state/Preferences.h"
#include "sys/BundleCheck.h"
#include "sys/CrashReporter.h"
#include "sys/DataFolders.h"
#include "sys/HttpClient.h"
#include "sys/LeaderboardService.h"
#include "sys/Settings.h"
#include "xt/base/FileSystem.h"
#include "xt/base/Log.h"
#include "xt/resources/PagePrefetch.h"

int main(int argc, char** argv)
{
    // Picture pages, sound samples and file buffers are megabytes that live
    // for a load: mapped on their own, they go back to the system when freed
    // instead of staying in the heap (a fixed threshold also stops malloc
    // from raising it after the first such free).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The GL driver's frame bins come and go in the heap every frame; trimmed
    // at each free, the heap's top went back to the system and faulted in
    // again dozens of times a frame. One trim after start-up returns the
    // loading's garbage instead.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);

    // Before anything that waits: a start told to end while it waits on a
    // display or a running game ends at once.
    catchEndingSignals();

    const CommandLine line = parseCommandLine(argc, argv);
    if (line.help)
    {
        std::printf("%s\n", kUsage);
        return 0;
    }
    if (!line.error.empty())
    {
        std::fprintf(stderr, "zandrel: %s (%s)\n", line.error.c_str(), kUsage);
        return 2;
    }

    // One game per data folder, locked before anything in it is read or
    // written: a later start hands its link (if any) to the game already
    // running there, which reads it between frames (a level loading holds it
    // for some seconds) and comes to the front.
    const sys::DataFolders folders = sys::dataFolders();
    sys::FolderLock lock(folders.documents);
    if (lock.state() == sys::FolderLock::State::Busy)
    {
        const HandOver handOver = handOverToRunningGame(lock, line.link, 15000, 5000);
        switch (handOver.result)
        {
        case HandOverResult::Delivered:
            std::fprintf(stderr, "zandrel: a game is already running on %s; %s\n", folders.documents.c_str(),
                         line.link.empty() ? "it comes to the front" : "the link went to it");
            return 0;
        case HandOverResult::Refused:
            std::fprintf(stderr, "zandrel: a game is already running on %s. %s\n", folders.documents.c_str(),
                         handOver.reason.c_str());
            return 1;
        case HandOverResult::NoAnswer:
            std::fprintf(stderr, "zandrel: a game is already running on %s and does not answer\n",
                         folders.documents.c_str());
            return 1;
        case HandOverResult::Unreachable:
            std::fprintf(stderr,
                         "zandrel: a game is already running on %s, but this start cannot reach the running "
                         "game: it has no socket (its log says why)\n",
                         folders.documents.c_str());
            return 1;
        case HandOverResult::OtherUser:
            std::fprintf(
                stderr,
                "zandrel: a game is already running on %s, but the socket its lock file names belongs "
                "to another user: nothing is sent there\n",
                folders.documents.c_str());
            return 1;
        case HandOverResult::LockFreed:
            break; // that game has ended meanwhile
        }
    }
    else if (lock.state() == sys::FolderLock::State::Unavailable)
    {
        std::fprintf(stderr,
                     "zandrel: the data folder %s cannot be locked; a second game on it is not noticed\n",
                     folders.documents.c_str());
    }
    // From here a start that ends before its game has begun leaves its own
    // level link for the next start on the folder it holds.
    const bool holdsFolder = lock.state() == sys::FolderLock::State::Held;
    const std::string keptLink = holdsFolder ? keptLinkPath(folders.documents) : std::string();
    const auto levelLinkOf = [](const std::string& link)
    { return levelLinkCode(link).empty() ? std::string() : link; };
    std::string startLink = levelLinkOf(line.link);
    keepAtEarlyEnd(keptLink, startLink);
    LinkListener links;
    // A start that gives up: its socket goes, its link waits for the next
    // start, and only then is the early end told there is nothing left.
    // What to add to its one line.
    const auto giveUp = [&]() -> std::string
    {
        links.close();
        std::string said;
        if (holdsFolder && !startLink.empty())
            said =
                keepLinkForNextStart(folders.documents, startLink)
                    ? "; the level link it took opens at the next start"
                    : std::string("; the level link it took cannot be kept (") + std::strerror(errno) + ")";
        nothingToLeaveAtEarlyEnd();
        return said;
    };

    // Only a start that runs the game needs its display (one from an ssh
    // shell without any hands its link over first), and it gives up before
    // it takes later starts' links or loads anything: SDL would go on to a
    // driver that shows nothing, or wait for ever on a server that never
    // answers, and the lock would send every later start to a game no one
    // sees.
    if (const std::string closed = displayOpenProblem(); !closed.empty())
    {
        const std::string kept = giveUp();
        std::fprintf(stderr, "zandrel: %s%s\n", closed.c_str(), kept.c_str());
        return 1;
    }
    const std::string unreachable = holdsFolder ? listenForLaterStarts(links, folders, lock) : std::string();
    removeAtEarlyEnd(links.socketPath());

    // The crash reporter first, then the game state and the device flags.
    sys::startCrashReporter(sys::crashLogPath());
    if (!unreachable.empty())
        xt::logPrintf("%s", unreachable.c_str());
    // A bundle that is not whole is reported before a window opens.
    if (const std::string bundle = sys::bundleProblem(sys::dataFolders().bundle); !bundle.empty())
    {
        const std::string kept = giveUp();
        xt::logError("zandrel: %s%s\n", bundle.c_str(), kept.c_str());
        sys::stopCrashReporter();
        return 1;
    }
    GameData& g = GameData::instance();
    // A link that the last game on this folder took as it ended opens now;
    // the early end knows it before its file goes.
    const std::string launchLink = holdsFolder
                                       ? launchLinkOfThisStart(folders.documents, line.link,
                                                               [&](const std::string& link)
                                                               {
                                                                   startLink = levelLinkOf(link);
                                                                   keepAtEarlyEnd(keptLink, startLink);
                                                               })
                                       : line.link;
    didFinishLaunching(g, launchOptions(launchLink));
    // The first screen's pages decode on other cores while the window and
    // the GL context are made; a data folder without preferences starts in
    // the first level.
    auto prefetch = std::make_unique<xt::PagePrefetch>(
        &xt::IOSFileSystem::instance(), int32_t(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    {
        std::error_code ignored;
        const bool firstStart = !std::filesystem::exists(userPrefsPath(), ignored);
        prefetchStartupPages(*prefetch, sys::dataFolders().bundle, g.iPad && !g.iRetina, firstStart);
    }
    xt::PagePrefetch::install(prefetch.get());
    // The player is signed in to the desktop's own leaderboards at once.
    const std::unique_ptr<sys::LeaderboardService> leaderboards = makeLocalLeaderboardService();
    sys::setLeaderboardService(leaderboards.get());
    authenticateLocalPlayer(g);

    WindowSettings settings;
    settings.fullScreen = settingIsOn(sys::setting("fullscreen", ""));
    settings.multisample = g.msaa_on;
    std::string error;
    std::unique_ptr<GameWindow> window = GameWindow::open(settings, &error);
    if (!window)
    {
        // The link this start took was never opened: the next start has it.
        const std::string kept = giveUp();
        xt::logError("zandrel: %s%s\n", error.c_str(), kept.c_str());
        SDL_Quit();
        sys::stopCrashReporter();
        return 1;
    }
    g.msaa_on = window->multisampled();
    // A display that goes away ends the game as SIGTERM does.
    watchDisplay();

    int32_t status = 0;
    {
        SdlInput input;
        input.gamepad().clearButtons();
        input.setPowerSaveEnabled(true);
        g.touch_reader = &input.touches();
        setupView(window->drawableWidth(), window->drawableHeight());
        auto renderer = std::make_unique<OpenGLRenderer>(g, 0);
        wireScreens(*renderer);
        window->resize(*renderer, g, input);
        renderer->setInput(&input);

        sys::HttpClient http(sys::makeCurlTransport());
        OnlineLevelService online(g, http, onlineSettingsFromConfig());
        LevelUploader uploader(g, online);
        LevelSharing sharing(g, sharingSettingsFromConfig);
        FeaturedLevel featured(online);
        ServiceWiring wiring({&online, &uploader, &sharing, &featured, true});
        // The link this start took, until its level has opened.
        PendingLink pendingLink(online);
        pendingLink.take(launchLink);

        // Between frames (and while the loop waits): the online results and
        // what later starts on this data folder handed over; true once the
        // game is ending. A start heard then was told its link went to this
        // game: the link is kept for the next start, as close() keeps those
        // heard later, instead of opened in a game that is going.
        std::vector<std::string> kept;
        auto betweenFrames = [&]
        {
            http.deliver();
            std::vector<std::string> arrived;
            links.poll(arrived);
            if (endingSignal() != 0 || !lostDisplay().empty())
            {
                for (std::string& link : arrived)
                    if (!link.empty())
                        kept.push_back(std::move(link));
                return true;
            }
            for (const std::string& link : arrived)
            {
                xt::logPrintf("A later start on this data folder brings the game to the front\n");
                window->raise();
                if (link.empty())
                    continue;
                pendingLink.take(link);
                if (renderer->startupComplete() && EngineContext::instance())
                    handleOpenURL(online, g, *EngineContext::instance(), link);
                else
                    rememberLaunchLink(g, link);
            }
            return false;
        };

        FrameLoop loop(*window, input, g);
        AppController app(g, loop.displayLink());
        app.launched();
        StartupTimes startup;
        // From here what is under way is saved as the loop ends.
        endingSignalsNoted();
        loop.run({[&] { renderer->update(); },
                  [&]
                  {
                      renderer->render();
                      startup.frameDrawn(g);
                      // What the first screen did not take is not needed.
                      if (prefetch && startup.firstScreenShown())
                      {
                          prefetch.reset();
                          malloc_trim(0); // the start-up's freed pages
                      }
                  },
                  [&] { window->resize(*renderer, g, input); },
                  [&](const SDL_WindowEvent& e) { app.handleWindowEvent(e.event); },
                  [&] { app.terminate(!lostDisplay().empty()); }, betweenFrames});
        // Ending (a signal, the display gone, or the window closed, after
        // which nothing is polled): a later start from now on waits for the
        // lock and runs the game itself instead of handing its link to this
        // one. The next start opens one link: the last taken just before,
        // else one taken earlier whose own level has not opened yet (it was
        // only remembered, it waits behind an alert, or its level is still
        // coming).
        links.close(kept);
        keepForNextStart(folders.documents, pendingLink.left(), kept);
        if (renderer->startupFailed())
        {
            xt::logError("zandrel: the game's assets could not be loaded\n");
            status = 1;
        }
        if (endingSignal() == SIGHUP)
            xt::logError("zandrel: SIGHUP (the terminal or the session closed) ends the game; what was under "
                         "way comes back at the next start\n");
        if (const std::string display = lostDisplay(); !display.empty())
        {
            xt::logError("zandrel: the display \"%s\" has gone; the game ends, and what was under way comes "
                         "back at the next start\n",
                         display.c_str());
            // What is left to end talks to the window system, which is not
            // there to answer.
            sys::stopCrashReporter();
            std::_Exit(1);
        }
        prefetch.reset();
        renderer.reset();
        if (EngineContext::instance())
            defaultLoaderSteps().destroy();
        g.touch_reader = nullptr;
    }
    window.reset();
    SDL_Quit();
    sys::stopCrashReporter();
    return status;
}
