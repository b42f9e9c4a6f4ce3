#pragma once
// An X server on 127.0.0.1 at TCP port 6000 + N (the first free N from 90
// on), as far as the connection setup: it takes every connection and then
// says nothing, answers with one screen after a delay, or refuses with a
// reason. Enough for a client's connect, never for a window: a client that
// goes on to ask something gets no answer.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/StopServing.h"

namespace support
{

class FakeXServer
{
  public:
    enum class Answer
    {
        None,          // the connection is taken (the system's backlog does that) and left waiting
        Accept,        // a screen of 640 x 480 at depth 24
        AcceptAndHold, // the same, and the connection held till the server stops
        Refuse,
    };

    explicit FakeXServer(Answer answer, std::chrono::milliseconds delay = {}, std::string reason = {})
        : answer(answer), delay(delay), reason(std::move(reason))
    {
        for (number = 90; number < 200; ++number)
        {
            listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                listen(listener, 16) == 0)
                break;
            close(listener);
            listener = -1;
        }
        if (listener < 0 || pipe2(stopping, O_CLOEXEC) != 0)
            throw std::runtime_error("no X server port free on 127.0.0.1");
        if (answer != Answer::None)
            server = std::thread([this] { serve(); });
    }
    ~FakeXServer() { stopServing(stopping, server, listener); }
    FakeXServer(const FakeXServer&) = delete;
    FakeXServer& operator=(const FakeXServer&) = delete;

    // "127.0.0.1:N"
    std::string display() const { return "127.0.0.1:" + std::to_string(number); }
    // The connections it has answered so far.
    int answered() const { return answers; }

  private:
    // Waits for fd to be readable; false once the server is stopping or the
    // time has passed.
    bool readable(int fd, int timeoutMs) const
    {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopping[0], POLLIN, 0}};
        return poll(fds, 2, timeoutMs) > 0 && fds[1].revents == 0 && fds[0].revents != 0;
    }

    void serve()
    {
        while (readable(listener, -1))
        {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // The client's setup request first: closed with it unread, the
            // connection would be reset under the reply.
            char request[1024];
            if (readable(client, 2000) && recv(client, request, sizeof request, 0) > 0 &&
                !readable(client, int(delay.count())))
            {
                const std::vector<uint8_t> reply = answer == Answer::Refuse ? refusal() : screenReply();
                const int waitMs = answer == Answer::AcceptAndHold ? -1 : 2000;
                if (send(client, reply.data(), reply.size(), MSG_NOSIGNAL) == ssize_t(reply.size()))
                {
                    ++answers;
                    while (readable(client, waitMs) && recv(client, request, sizeof request, 0) > 0)
                    {
                    }
                }
            }
            close(client);
        }
    }

    // Values in the client's byte order: it runs on this machine.
    template <typename Value> static void put(std::vector<uint8_t>& to, Value value)
    {
        uint8_t bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        to.insert(to.end(), bytes, bytes + sizeof value);
    }

    static std::vector<uint8_t> screenReply()
    {
        std::vector<uint8_t> body;
        for (const uint32_t word : {1u, 0x00200000u, 0x001fffffu, 0u}) // release, ids base and mask, motion
            put(body, word);
        put<uint16_t>(body, 4);     // the vendor's length
        put<uint16_t>(body, 65535); // the longest request
        // One screen, one pixmap format, byte and bit orders, scanline unit
        // and pad, the keycodes.
        body.insert(body.end(), {1, 1, 0, 0, 32, 32, 8, 255, 0, 0, 0, 0});
        body.insert(body.end(), {'F', 'a', 'k', 'e'});
        body.insert(body.end(), {24, 32, 32, 0, 0, 0, 0, 0}); // depth 24 in 32 bits
        // The screen: root, colormap, white and black, event masks; its size
        // in pixels and millimetres, the colormaps it installs; its visual.
        for (const uint32_t word : {0x100u, 0x20u, 0xffffffu, 0u, 0u})
            put(body, word);
        for (const uint16_t half : {640, 480, 170, 127, 1, 1})
            put(body, half);
        put<uint32_t>(body, 0x21);
        body.insert(body.end(), {0, 0, 24, 1}); // no backing store, depth 24, one depth
        body.insert(body.end(), {24, 0});       // that depth, with one visual
        put<uint16_t>(body, 1);
        put<uint32_t>(body, 0);
        put<uint32_t>(body, 0x21); // a true-colour visual of 8 bits a channel
        body.insert(body.end(), {4, 8});
        put<uint16_t>(body, 256);
        for (const uint32_t mask : {0xff0000u, 0xff00u, 0xffu, 0u})
            put(body, mask);
        std::vector<uint8_t> reply{1, 0};
        put<uint16_t>(reply, 11);
        put<uint16_t>(reply, 0);
        put<uint16_t>(reply, uint16_t(body.size() / 4));
        reply.insert(reply.end(), body.begin(), body.end());
        return reply;
    }

    std::vector<uint8_t> refusal() const
    {
        std::vector<uint8_t> reply{0, uint8_t(reason.size())};
        put<uint16_t>(reply, 11);
        put<uint16_t>(reply, 0);
        put<uint16_t>(reply, uint16_t((reason.size() + 3) / 4));
        reply.insert(reply.end(), reason.begin(), reason.end());
        reply.resize(8 + (reason.size() + 3) / 4 * 4, 0);
        return reply;
    }

    Answer answer;
    std::chrono::milliseconds delay;
    std::string reason;
    int number = 0;
    int listener = -1;
    int stopping[2] = {-1, -1};
    std::atomic<int> answers{0};
    std::thread server;
};

} // namespace support
