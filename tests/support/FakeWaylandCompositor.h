#pragma once
// A Wayland compositor at a Unix socket of its own, as far as a client's
// first round trip: it takes every connection and then says nothing, answers
// each wl_display.sync, closes the connection on the first request, or
// answers that with a protocol error or with an event too short to read. It may answer only its first few
// connections and leave every later one waiting, as a compositor that hangs
// after a client's check would. Enough for a client's connect and check,
// never for a window.
//
// On the wire each message is [object id][(size << 16) | opcode][arguments],
// in 32-bit words of the client's byte order (it runs on this machine).

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/StopServing.h"

namespace support
{

class FakeWaylandCompositor
{
  public:
    enum class Answer
    {
        None,  // the connection is taken (the system's backlog does that) and left waiting
        Sync,  // wl_callback.done, then wl_display.delete_id of the callback
        Close, // the connection closed unanswered
        Error, // wl_display.error: the request is not understood
        Short, // wl_display.delete_id without the id it deletes
    };

    // Listens at path (made here, removed at the end); the first `answered`
    // connections get the answer, every later one is left waiting.
    explicit FakeWaylandCompositor(std::string path, Answer answer, int answered = INT_MAX)
        : socketPath(std::move(path)), answer(answer), answered(answered)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.size() >= sizeof address.sun_path)
            throw std::runtime_error("the socket path is too long: " + socketPath);
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 ||
            bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 16) != 0 || pipe2(stopping, O_CLOEXEC) != 0)
            throw std::runtime_error("no compositor socket at " + socketPath);
        if (answer != Answer::None && answered > 0)
            server = std::thread([this] { serve(); });
    }
    ~FakeWaylandCompositor()
    {
        stopServing(stopping, server, listener);
        unlink(socketPath.c_str());
    }
    FakeWaylandCompositor(const FakeWaylandCompositor&) = delete;
    FakeWaylandCompositor& operator=(const FakeWaylandCompositor&) = delete;

    // What WAYLAND_DISPLAY names it by: a full path needs no runtime folder.
    const std::string& path() const { return socketPath; }
    // The connections taken so far to be answered.
    int connectionsTaken() const { return taken; }

  private:
    struct Client
    {
        int fd;
        std::vector<uint8_t> received;
    };

    void serve()
    {
        std::vector<Client> clients;
        for (;;)
        {
            const bool listening = taken < answered;
            std::vector<pollfd> fds{{stopping[0], POLLIN, 0}, {listening ? listener : -1, POLLIN, 0}};
            for (const Client& client : clients)
                fds.push_back({client.fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0 || fds[0].revents != 0)
                break;
            for (size_t i = clients.size(); i-- > 0;)
                if (fds[i + 2].revents != 0 && !heard(clients[i]))
                {
                    close(clients[i].fd);
                    clients.erase(clients.begin() + long(i));
                }
            if (fds[1].revents != 0)
                if (const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                {
                    clients.push_back({fd, {}});
                    ++taken;
                }
        }
        for (const Client& client : clients)
            close(client.fd);
    }

    // Reads what the client sent and answers each whole request; false once
    // the connection is to end.
    bool heard(Client& client)
    {
        uint8_t buffer[4096];
        const ssize_t got = recv(client.fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        client.received.insert(client.received.end(), buffer, buffer + got);
        while (client.received.size() >= 8)
        {
            const uint32_t object = word(client.received, 0);
            const uint32_t sizeAndOpcode = word(client.received, 4);
            const size_t size = sizeAndOpcode >> 16;
            if (size < 8 || size % 4 != 0)
                return false;
            if (client.received.size() < size)
                break;
            std::vector<uint8_t> reply;
            switch (answer)
            {
            case Answer::Close:
                return false;
            case Answer::Error:
                message(reply, 1, 0, {object, 1},
                        "the fake compositor understands no request"); // invalid method
                break;
            case Answer::Short:
                message(reply, 1, 1, {});
                break;
            case Answer::Sync:
                if (object == 1 && (sizeAndOpcode & 0xffff) == 0 && size == 12) // wl_display.sync
                {
                    const uint32_t callback = word(client.received, 8);
                    message(reply, callback, 0, {++serial}); // wl_callback.done
                    message(reply, 1, 1, {callback});        // wl_display.delete_id
                }
                break;
            case Answer::None:
                break;
            }
            client.received.erase(client.received.begin(), client.received.begin() + long(size));
            if (!reply.empty() &&
                send(client.fd, reply.data(), reply.size(), MSG_NOSIGNAL) != ssize_t(reply.size()))
                return false;
        }
        return true;
    }

    static uint32_t word(const std::vector<uint8_t>& bytes, size_t at)
    {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    }
    static void put(std::vector<uint8_t>& to, uint32_t value)
    {
        uint8_t bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        to.insert(to.end(), bytes, bytes + sizeof value);
    }
    // One event: its words, then a string (length with its NUL, padded to a
    // whole word) if any.
    static void message(std::vector<uint8_t>& to, uint32_t object, uint16_t opcode,
                        std::initializer_list<uint32_t> words, const std::string& text = {})
    {
        const size_t textSize = text.empty() ? 0 : 4 + (text.size() + 1 + 3) / 4 * 4;
        put(to, object);
        put(to, uint32_t((8 + 4 * words.size() + textSize) << 16 | opcode));
        for (const uint32_t value : words)
            put(to, value);
        if (text.empty())
            return;
        put(to, uint32_t(text.size() + 1));
        to.insert(to.end(), text.begin(), text.end());
        to.resize(to.size() + textSize - 4 - text.size(), 0);
    }

    std::string socketPath;
    Answer answer;
    int answered;
    std::atomic<int> taken{0};
    uint32_t serial = 0;
    int listener = -1;
    int stopping[2] = {-1, -1};
    std::thread server;
};

} // namespace support
