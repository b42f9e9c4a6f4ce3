#pragma once
// The signals that end the game (SIGTERM, SIGINT, SIGHUP) are the main
// thread's alone: its handler reads what the main thread writes. Every
// thread the game starts is made inside an EndingSignalsBlocked, so that it
// is born with them blocked, and the main thread holds one while it writes
// what the handler reads (a signal then waits for it to finish).

#include <csignal>

namespace xt
{

inline constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

class EndingSignalsBlocked
{
  public:
    // Blocks them on the calling thread ...
    EndingSignalsBlocked();
    // ... and sets its mask back as it was.
    ~EndingSignalsBlocked();
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

  private:
    sigset_t m_before;
};

} // namespace xt
