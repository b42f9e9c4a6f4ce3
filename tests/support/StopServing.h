#pragma once
// The end of a fake server that serves on a thread of its own, polling a
// pipe beside its listening socket: a byte down the pipe stops the thread,
// which is joined before the descriptors close under it.

#include <unistd.h>

#include <thread>

namespace support
{

inline void stopServing(const int (&stopping)[2], std::thread& server, int listener)
{
    if (write(stopping[1], "", 1) < 0)
    {
    }
    if (server.joinable())
        server.join();
    close(stopping[0]);
    close(stopping[1]);
    close(listener);
}

} // namespace support
