#pragma once
// Whether the display that the environment names can take the game's window,
// asked before a start runs the game: SDL would go on past the desktop's
// window systems to drivers that show nothing on any screen, or wait for ever
// on a server that never answers, and the game would hold its data folder
// unseen.

#include <chrono>
#include <string>

// Why no window can be shown here when neither DISPLAY nor WAYLAND_DISPLAY
// names a display (nor WAYLAND_SOCKET hands one over), or empty; it opens
// nothing. Both checks answer empty when SDL_VIDEODRIVER chooses the driver
// on purpose (headless runs).
std::string displayProblem();

// How long a display is given to answer.
inline constexpr std::chrono::milliseconds kDisplayAnswerBound{5000};

// The same, and else why no display named can be opened (X11's first, as
// SDL tries it first), in one line naming each, or empty when one opens.
// Each is tried at once in a child process of its own, so a server that
// takes the connection and never answers (a stuck ssh forward; a Wayland
// compositor is asked for one round trip) is named as not answering once the
// bound has passed, and what the client libraries print goes into the line
// instead of onto stderr. A connection handed over in WAYLAND_SOCKET is only
// looked at: a client library would use it up.
std::string displayOpenProblem(std::chrono::milliseconds bound = kDisplayAnswerBound);

// SDL's names of the window systems for the window to open through: those
// whose display the last displayOpenProblem() found open (a server that
// never answered would hold SDL's own start as long), else those the
// environment names a display of, else all of them.
std::string windowDrivers();
