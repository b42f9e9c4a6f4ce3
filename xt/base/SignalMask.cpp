/*
 * Blocks the signals in kEndingSignals for the constructing thread, then restores its saved mask,
 * so signals blocked earlier stay blocked.
 */
#include "xt/base/SignalMask.h"

#include <pthread.h>

namespace xt
{

EndingSignalsBlocked::EndingSignalsBlocked()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : kEndingSignals)
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &m_before);
}

EndingSignalsBlocked::~EndingSignalsBlocked()
{
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

} // namespace xt
