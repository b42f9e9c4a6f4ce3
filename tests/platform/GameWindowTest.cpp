#include "platform/GameWindow.h"
#include "platform/DisplayCheck.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "platform/SdlInput.h"
#include "state/GameData.h"
#include "support/EnvVar.h"
#include "support/FakeWaylandCompositor.h"
#include "support/FakeXServer.h"

namespace
{

using support::EnvVar;

TEST(DisplayProblemTest, OnlyWithoutADisplayOrAChosenDriver)
{
    struct Case
    {
        const char *driver, *x11, *wayland;
        bool problem;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},      {nullptr, "", "", true},
        {nullptr, ":0", nullptr, false},        {nullptr, nullptr, "wayland-0", false},
        {"offscreen", nullptr, nullptr, false},
    };
    for (const Case& c : cases)
    {
        EnvVar driver("SDL_VIDEODRIVER", c.driver);
        EnvVar x11("DISPLAY", c.x11);
        EnvVar wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(!displayProblem().empty(), c.problem)
            << (c.x11 ? c.x11 : "-") << (c.wayland ? c.wayland : "-");
    }
}

// A runtime folder with a Wayland compositor of each kind (one that takes
// connections and never answers, one that answers, one that closes each
// connection unanswered, one that answers with a protocol error, one with an
// event too short to read), and an X display number no server holds here.
class DisplayOpenProblemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        using support::FakeWaylandCompositor;
        char folder[] = "/tmp/zandrel-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime = folder;
        for (const auto& [name, answer] :
             {std::pair{"wayland-listening", FakeWaylandCompositor::Answer::None},
              {"wayland-answering", FakeWaylandCompositor::Answer::Sync},
              {"wayland-closing", FakeWaylandCompositor::Answer::Close},
              {"wayland-erring", FakeWaylandCompositor::Answer::Error},
              {"wayland-garbling", FakeWaylandCompositor::Answer::Short}})
            compositors.push_back(std::make_unique<FakeWaylandCompositor>(runtime + "/" + name, answer));
        int number = 900;
        while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
               std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        absentX = ":" + std::to_string(number);
    }
    void TearDown() override
    {
        compositors.clear();
        std::filesystem::remove_all(runtime);
    }

    std::string runtime, absentX;
    std::vector<std::unique_ptr<support::FakeWaylandCompositor>> compositors;
};

// Each display named that does not open is named with why, X11's first; one
// that opens is enough, and a driver chosen on purpose is not second-guessed.
TEST_F(DisplayOpenProblemTest, NamesEachDisplayThatDoesNotOpenUnlessOneDoes)
{
    const std::string noX =
        "cannot open the display \"" + absentX + "\" (DISPLAY): no X server can be reached there";
    const std::string noWayland = "\"wayland-absent\" (WAYLAND_DISPLAY): no Wayland compositor can be "
                                  "reached there (No such file or directory)";
    struct Case
    {
        const char* driver;
        std::string x11, wayland;
        bool runtimeFolder;
        std::string problem;
    };
    const Case cases[] = {
        {"offscreen", absentX, "", true, ""},
        {nullptr, "", "", true,
         "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {nullptr, absentX, "", true, noX},
        {nullptr, "nonsense", "", true,
         "cannot open the display \"nonsense\" (DISPLAY): that is no display name"},
        {nullptr, "", "wayland-absent", true, "cannot open the display " + noWayland},
        {nullptr, "", "wayland-absent", false,
         "cannot open the display \"wayland-absent\" (WAYLAND_DISPLAY): XDG_RUNTIME_DIR, the folder of its "
         "socket, is not set to a full path"},
        {nullptr, absentX, "wayland-absent", true, noX + "; nor " + noWayland},
        {nullptr, absentX, "wayland-answering", true, ""},
        {nullptr, "", runtime + "/wayland-answering", false, ""}, // a full path needs no runtime folder
    };
    for (const Case& c : cases)
    {
        EnvVar driver("SDL_VIDEODRIVER", c.driver);
        EnvVar x11("DISPLAY", c.x11.empty() ? nullptr : c.x11.c_str());
        EnvVar wayland("WAYLAND_DISPLAY", c.wayland.empty() ? nullptr : c.wayland.c_str());
        EnvVar folder("XDG_RUNTIME_DIR", c.runtimeFolder ? runtime.c_str() : nullptr);
        EXPECT_EQ(displayOpenProblem(), c.problem) << c.x11 << " " << c.wayland;
    }
}

// A display is given a bound to answer in, and one line says what became of
// it, with nothing of the client library's own on stderr: an X server or a
// Wayland compositor that takes the connection and never answers is named as
// silent once the bound has passed (and is left out of SDL's drivers when
// another display opens), one that answers late within the bound opens, and
// one that refuses, closes, breaks the protocol or sends what cannot be read
// is named with why. A connection handed over in WAYLAND_SOCKET counts as a
// Wayland display and is only looked at: it stays open and named.
TEST_F(DisplayOpenProblemTest, GivesEachDisplayABoundAndUsesUpNoHandedOverConnection)
{
    using namespace std::chrono_literals;
    using support::FakeXServer;
    const FakeXServer mute(FakeXServer::Answer::None);
    const FakeXServer slow(FakeXServer::Answer::Accept, 300ms);
    const FakeXServer refusing(FakeXServer::Answer::Refuse, 0ms, "No protocol specified\n");
    int handedOver[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, handedOver), 0);
    const std::string handed = std::to_string(handedOver[0]);
    int unused = 1000; // above what the capture of stderr opens
    while (fcntl(unused, F_GETFD) != -1)
        ++unused;
    const std::string silent = "cannot open the display \"" + mute.display() +
                               "\" (DISPLAY): the X server "
                               "there does not answer";
    const std::string mutedWayland = "\"wayland-listening\" (WAYLAND_DISPLAY): the Wayland compositor there "
                                     "does not answer";
    auto noWayland = [](const std::string& name, const std::string& why)
    {
        return "cannot open the display \"" + name +
               "\" (WAYLAND_DISPLAY): no Wayland compositor can be reached there (" + why + ")";
    };
    struct Case
    {
        std::string x11, wayland, socket;
        std::chrono::milliseconds bound;
        std::string problem, drivers;
    };
    const Case cases[] = {
        {mute.display(), "", "", 300ms, silent, "x11"},
        {mute.display(), "wayland-absent", "", 300ms,
         silent + "; nor \"wayland-absent\" (WAYLAND_DISPLAY): no Wayland compositor can be reached there "
                  "(No such file or directory)",
         "x11,wayland"},
        {mute.display(), "wayland-answering", "", 300ms, "", "wayland"},
        {"", "wayland-listening", "", 300ms, "cannot open the display " + mutedWayland, "wayland"},
        {mute.display(), "wayland-listening", "", 300ms, silent + "; nor " + mutedWayland, "x11,wayland"},
        {"", "wayland-closing", "", 5s, noWayland("wayland-closing", "the connection was closed unanswered"),
         "wayland"},
        {"", "wayland-erring", "", 5s,
         noWayland("wayland-erring", "what answered broke the Wayland protocol"), "wayland"},
        {"", "wayland-garbling", "", 5s, noWayland("wayland-garbling", std::strerror(EINVAL)), "wayland"},
        {slow.display(), "", "", 5s, "", "x11"},
        {refusing.display(), "", "", 5s,
         "cannot open the display \"" + refusing.display() +
             "\" (DISPLAY): the X server there refused the connection (No protocol specified)",
         "x11"},
        {"", "", handed, 5s, "", "wayland"},
        // The handed-over connection is what the library would take, whatever the name.
        {absentX, "wayland-absent", handed, 5s, "", "wayland"},
        {"", "", std::to_string(unused), 5s,
         "cannot open the display \"" + std::to_string(unused) +
             "\" (WAYLAND_SOCKET): that descriptor is not open",
         "wayland"},
        {"", "", "3x", 5s, "cannot open the display \"3x\" (WAYLAND_SOCKET): that is no descriptor number",
         "wayland"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x11 + " " + c.wayland + " " + c.socket);
        EnvVar driver("SDL_VIDEODRIVER", nullptr);
        EnvVar x11("DISPLAY", c.x11.empty() ? nullptr : c.x11.c_str());
        EnvVar wayland("WAYLAND_DISPLAY", c.wayland.empty() ? nullptr : c.wayland.c_str());
        EnvVar socket("WAYLAND_SOCKET", c.socket.empty() ? nullptr : c.socket.c_str());
        EnvVar folder("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_TRUE(displayProblem().empty());
        // A check that never ends fails the run here instead of holding it.
        alarm(30);
        testing::internal::CaptureStderr();
        EXPECT_EQ(displayOpenProblem(c.bound), c.problem);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        alarm(0);
        EXPECT_EQ(windowDrivers(), c.drivers);
        if (c.socket == handed)
        {
            EXPECT_STREQ(std::getenv("WAYLAND_SOCKET"), handed.c_str());
            EXPECT_NE(fcntl(handedOver[0], F_GETFD), -1);
        }
    }
    close(handedOver[0]);
    close(handedOver[1]);
}

TEST(SurfaceSizeTest, TouchSpaceKeepsAWholeNumberOfPixelsToThePoint)
{
    struct Case
    {
        int32_t dw, dh, ww, wh;
        int32_t touchW, touchH, ratio;
    };
    const Case cases[] = {
        {1280, 720, 1280, 720, 1280, 720, 1},   // an ordinary display
        {2560, 1440, 1280, 720, 1280, 720, 2},  // high density
        {1920, 1080, 1280, 720, 1920, 1080, 1}, // 1.5: the whole number below, the mouse scaled
        {3840, 2160, 1280, 720, 1920, 1080, 2}, // 3: held at 2
        {2561, 1441, 1280, 720, 1280, 720, 2},  // an odd pixel left over
        {640, 480, 0, 0, 640, 480, 1},          // no window measure yet
    };
    for (const Case& c : cases)
    {
        const SurfaceSize s = surfaceSize(c.dw, c.dh, c.ww, c.wh);
        EXPECT_EQ(s.screenWidth, c.dw);
        EXPECT_EQ(s.screenHeight, c.dh);
        EXPECT_EQ(s.touchWidth, c.touchW) << c.dw << "x" << c.dh;
        EXPECT_EQ(s.touchHeight, c.touchH) << c.dw << "x" << c.dh;
        EXPECT_EQ(s.pixelsPerPoint, c.ratio) << c.dw << "x" << c.dh;
        // The hit tests scale touches by this very ratio.
        EXPECT_EQ(s.screenWidth / s.touchWidth, c.ratio);
        EXPECT_EQ(s.screenHeight / s.touchHeight, c.ratio);
    }
}

// The first window fits what the desktop leaves free, frame included, in the
// shape asked for, centred there; one that fits keeps its size.
TEST(FitWindowTest, TheFirstWindowShrinksInItsShapeToTheUsableArea)
{
    struct Case
    {
        SDL_Rect usable;
        WindowFrame frame;
        SDL_Rect expected;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {}, {320, 180, 1280, 720}},          // room to spare
        {{0, 0, 1280, 720}, {}, {0, 0, 1280, 720}},               // just fits
        {{0, 0, 1024, 768}, {}, {0, 96, 1024, 576}},              // a 4:3 screen: the width decides
        {{0, 0, 1024, 728}, {}, {0, 76, 1024, 576}},              // less a 40-pixel panel
        {{0, 28, 1366, 740}, {30, 2, 2, 2}, {54, 58, 1258, 708}}, // a top panel and a title bar
        {{1920, 0, 1280, 600}, {}, {2027, 0, 1066, 600}},         // the height decides; second screen
        {{0, 0, 20, 10}, {8, 8, 8, 8}, {9, 8, 1, 1}},             // absurdly small: still a window
    };
    for (const Case& c : cases)
    {
        const SDL_Rect got = fitWindow(1280, 720, c.usable, c.frame);
        EXPECT_EQ((std::array{got.x, got.y, got.w, got.h}),
                  (std::array{c.expected.x, c.expected.y, c.expected.w, c.expected.h}))
            << c.usable.x << "," << c.usable.y << " " << c.usable.w << "x" << c.usable.h;
        // Whole inside the usable area, frame and all.
        EXPECT_GE(got.x - c.frame.left, c.usable.x);
        EXPECT_GE(got.y - c.frame.top, c.usable.y);
        if (c.usable.w > 20)
        {
            EXPECT_LE(got.x + got.w + c.frame.right, c.usable.x + c.usable.w);
            EXPECT_LE(got.y + got.h + c.frame.bottom, c.usable.y + c.usable.h);
        }
    }
}

TEST(WindowMeasureTest, TheSurfaceTheContextDrawsIntoIsTheWindowsRealSize)
{
    struct Case
    {
        const char* what;
        WindowMeasure reported;
        int32_t surfaceW, surfaceH;
        WindowMeasure real;
    };
    const Case cases[] = {
        {"as reported", {1280, 720, 1280, 720}, 1280, 720, {1280, 720, 1280, 720}},
        {"high density as reported", {2560, 1440, 1280, 720}, 2560, 1440, {2560, 1440, 1280, 720}},
        {"surface unknown", {1280, 720, 1280, 720}, 0, 0, {1280, 720, 1280, 720}},
        // Full screen asked of a bare X server: SDL takes the desktop's size,
        // the window stays as it was made.
        {"full screen not honoured", {2560, 1440, 2560, 1440}, 1280, 720, {1280, 720, 1280, 720}},
        {"high density, not honoured", {5120, 2880, 2560, 1440}, 2560, 1440, {2560, 1440, 1280, 720}},
        {"nothing reported yet", {0, 0, 0, 0}, 800, 600, {800, 600, 800, 600}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WindowMeasure m = realWindowMeasure(c.reported, c.surfaceW, c.surfaceH);
        EXPECT_EQ(m.drawableWidth, c.real.drawableWidth);
        EXPECT_EQ(m.drawableHeight, c.real.drawableHeight);
        EXPECT_EQ(m.windowWidth, c.real.windowWidth);
        EXPECT_EQ(m.windowHeight, c.real.windowHeight);
    }
}

TEST(RunFrameTest, PresentsThePreviousPictureBeforeDrawingAndReportsAFailedSwap)
{
    std::string order;
    const FrameCallbacks frame{.update = [&] { order += 'u'; }, .render = [&] { order += 'r'; }};
    testing::internal::CaptureStdout();
    runFrame(frame, [&] { return order += 'p', true; });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(order, "upr");

    testing::internal::CaptureStdout();
    runFrame(frame, [&] { return order += 'p', false; });
    // The frame goes on after the message.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to swap renderbuffer in -[ES2Renderer render:]\n");
    EXPECT_EQ(order, "uprupr");
}

uint32_t g_errors[8];
int g_nextError = 0;
uint32_t nextQueuedError()
{
    return g_errors[g_nextError++];
}

TEST(RunFrameTest, EveryQueuedGlErrorIsPrintedInOneFrame)
{
    const uint32_t queued[] = {GL_INVALID_ENUM,  GL_INVALID_VALUE, GL_INVALID_OPERATION,
                               GL_OUT_OF_MEMORY, 0x0506,           GL_NO_ERROR};
    std::copy(std::begin(queued), std::end(queued), g_errors);
    g_nextError = 0;
    testing::internal::CaptureStdout();
    drainGlErrors(nextQueuedError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "OpenGL error: Invalid enumOpenGL error: Invalid valueOpenGL error: Invalid operation"
              "OpenGL error: Out of memoryOpenGL error: Unknown\n");
    EXPECT_EQ(g_nextError, 6);
}

TEST(DisplayLinkTest, StartsOnceStopsOnceAndTakesOnlyPositiveIntervals)
{
    DisplayLink link;
    EXPECT_FALSE(link.isAnimating());
    EXPECT_EQ(link.animationFrameInterval(), 2);
    EXPECT_NEAR(link.framePeriodMs(), 1000.0 / 30.0, 1e-9);
    link.stopAnimation();
    link.startAnimation();
    link.startAnimation();
    EXPECT_TRUE(link.isAnimating());
    EXPECT_EQ(link.starts(), 1u);
    for (int64_t bad : {0, -3})
    {
        link.setAnimationFrameInterval(bad);
        EXPECT_EQ(link.animationFrameInterval(), 2);
        EXPECT_EQ(link.starts(), 1u);
    }
    // A new interval restarts a running link; a stopped one stays stopped.
    link.setAnimationFrameInterval(1);
    EXPECT_EQ(link.starts(), 2u);
    EXPECT_NEAR(link.framePeriodMs(), 1000.0 / 60.0, 1e-9);
    link.stopAnimation();
    link.setAnimationFrameInterval(2);
    EXPECT_FALSE(link.isAnimating());
    EXPECT_EQ(link.starts(), 2u);
}

// SDL's offscreen driver gives a real GLES 2.0 context on Mesa.
TEST(GameWindowTest, FramesRunOnlyWhileTheLinkAnimatesAtThirtyHertz)
{
    // Mesa unloads its driver when SDL ends the display, which would hide
    // the driver's own process-long allocations from the leak suppressions.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    GameData::resetForTests();
    std::string error;
    std::unique_ptr<GameWindow> window = GameWindow::open(WindowSettings{320, 200, false, false}, &error);
    if (!window)
        GTEST_SKIP() << "no GLES context here: " << error;
    SdlInput input;
    GameData& g = GameData::instance();
    window->publishSize(g, input);
    EXPECT_EQ(g.screen_max_x, 320);
    EXPECT_EQ(g.screen_max_y, 200);
    EXPECT_EQ(g.touch_max_y, 200);

    int32_t stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(stencilBits, 8);

    // The screen saver may start only while power saving is on.
    input.setPowerSaveEnabled(false);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    input.setPowerSaveEnabled(true);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    EXPECT_FALSE(window->multisampled());
    FrameLoop loop(*window, input, g);
    std::string order;
    bool stopAfterWaiting = false;
    // A stopped link runs no frame: the loop only waits, until told to end.
    loop.run({.update = [&] { order += 'u'; },
              .quit = [&] { order += 'q'; },
              .terminate = [&] { return std::exchange(stopAfterWaiting, true); }});
    EXPECT_EQ(order, "q");
    EXPECT_EQ(loop.frames(), 0u);

    order.clear();
    loop.displayLink().startAnimation();
    const uint64_t start = SDL_GetTicks64();
    loop.run({.update = [&] { order += 'u'; },
              .render =
                  [&]
              {
                  order += 'r';
                  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
                  glClear(GL_COLOR_BUFFER_BIT);
              }},
             6);
    const uint64_t elapsed = SDL_GetTicks64() - start;
    EXPECT_EQ(order, "urururururur");
    EXPECT_EQ(loop.frames(), 6u);
    EXPECT_GE(elapsed, 5 * FrameLoop::kFrameMs);
    uint8_t pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // R tapped between two frames: the first frame sees it held, the next one let go.
    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP})
    {
        SDL_Event key{};
        key.type = type;
        key.key.keysym.scancode = SDL_SCANCODE_R;
        SDL_PushEvent(&key);
    }
    std::string seen;
    loop.run({.update = [&] { seen += input.gamepad().isGamePadButtonPressed(kPadB) ? 'R' : '-'; }},
             8); // frames 7 and 8
    EXPECT_EQ(seen, "R-");

    // A closed window ends the loop before the next frame, through quit.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    loop.run({.update = [&] { order += 'u'; }, .quit = [&] { order += 'q'; }});
    EXPECT_EQ(loop.frames(), 8u);
    EXPECT_EQ(order.back(), 'q');
    window.reset();

    // Only what the window system really gave counts as multisampled.
    std::unique_ptr<GameWindow> sampled = GameWindow::open(WindowSettings{64, 64, false, true}, &error);
    ASSERT_TRUE(sampled) << error;
    int32_t samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(sampled->multisampled(), samples == 4) << samples;
    sampled.reset();
    GameData::resetForTests();
}

} // namespace
