#pragma once
// The window's display going away under the running game: its X server
// killed or crashed, the session ended. Left to Xlib, the first read that
// fails ends the process on the spot, with nothing saved; watched, the loss
// is only noted, every later call on that connection does nothing, and the
// loop ends the game as SIGTERM ends it. Main thread only.

#include <string>

// Watches the display of the game's window (the current GL window). On X it
// takes over Xlib's fatal-error handling for every connection to that
// display (SDL keeps a second one for its wake-ups); SDL's Wayland driver
// turns a compositor that has gone into a quit, which the watch then tells
// from a window closed. Nothing is watched on other drivers, nor on an Xlib
// too old to let the program go on (before 1.7).
void watchDisplay();

// The name of the watched display once it has gone (":78", "wayland-0"),
// else empty.
std::string lostDisplay();

// Xlib's function of that name, past any of this program's own (the
// XOpenDisplay here stands in front of Xlib's to pass each call on), or null,
// which is said in one line on standard error and in the log.
void* nextXlibFunction(const char* name);
