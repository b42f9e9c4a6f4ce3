#pragma once
// The platform's alerts on the desktop. A shown alert waits, in order, until
// one of its buttons answers it or the code that showed it dismisses it: the
// overlay draws the oldest and answers it by touch, mouse, keys or pad; tests
// read the waiting alerts and answer them, or install a responder that
// answers each alert as it is shown. An alert without buttons (a please-wait
// dialog) waits until it is dismissed. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace sys
{

struct Alert
{
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    // Runs with the index of the button that answered the alert.
    std::function<void(int32_t button)> onButton;
};

class AlertCenter
{
  public:
    static AlertCenter& instance();

    // Returns the alert's id, never 0, for a later dismiss().
    uint64_t show(Alert alert);
    int32_t count() const { return int32_t(waiting.size()); }
    // The oldest waiting alert, or null.
    const Alert* current() const { return waiting.empty() ? nullptr : &waiting.front().alert; }
    // Answers the oldest alert: it leaves the queue, then its handler runs (and
    // may show another). False, and nothing happens, when no alert waits or
    // the button is not one of its buttons.
    bool answer(int32_t button);
    // Takes the alert with this id away, wherever it waits, without running
    // its handler. False when no such alert waits (answered, or dismissed).
    bool dismiss(uint64_t id);
    // Asked once for a button for each alert when it becomes the oldest; a
    // button outside the alert's leaves it waiting. An empty responder turns
    // the answering off.
    void setResponder(std::function<int32_t(const Alert&)> responder);
    // Drops the waiting alerts without answering them, and the responder.
    void clear();

  private:
    struct Waiting
    {
        Alert alert;
        uint64_t id = 0;
        bool offered = false; // the responder has had its say
    };
    void offerOldest();

    std::deque<Waiting> waiting;
    std::function<int32_t(const Alert&)> respond;
    uint64_t lastId = 0;
};

} // namespace sys
