#pragma once
// The signals that end the game: SIGTERM, SIGINT, and SIGHUP from a terminal
// or a session that closed. Until the game runs its loop a start has nothing
// to save, and may be waiting on something that never comes (a display's
// answer, a running game's), so such a signal ends it there and then, leaving
// the data folder as a later start expects it: the socket gone, the lock
// free with the process, and the level link the start took kept again.
// From the loop on, a signal is only noted, and the loop ends the game,
// saving what is under way.

#include <csignal>
#include <string>

// First thing at launch, on the main thread: catches the ending signals (but
// one the game was started ignoring) and unblocks them, and ignores SIGPIPE
// for good (a reader of the game's output that went away must not end it
// before it has saved; the sockets send without it). The handler runs on the
// main thread only: the game's threads block them (xt::EndingSignalsBlocked),
// and one that a library started and that takes a signal hands it on to the
// main thread.
void catchEndingSignals();

// What an ending signal before the loop leaves behind: the socket later
// starts reach this game through, removed ...
void removeAtEarlyEnd(const std::string& socketPath);
// ... and the link this start took (empty for none), written back where it
// was kept for the next start.
void keepAtEarlyEnd(const std::string& keptLinkPath, const std::string& link);
// A start that gives up, once it has removed its socket and kept its link
// for the next start itself: a signal from now on leaves everything as it is.
void nothingToLeaveAtEarlyEnd();

// A start that cannot go on before the loop runs (its display gone while
// the window opens, which Xlib ends the process for) leaves what an ending
// signal would, saying so in one line: "zandrel: <what> ends the start before
// the game began", and where its link went; errno stays as it was. The
// caller then ends the process (a signal from now on ends it saying nothing
// more). Nothing once the loop runs, nor in a child the game forked, nor a
// second time.
void endStartEarly(const std::string& what);

// The loop runs: from now on an ending signal is only noted.
void endingSignalsNoted();

// The ending signal that came since endingSignalsNoted(), or 0.
int endingSignal();
