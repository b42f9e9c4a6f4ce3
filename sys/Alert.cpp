/*
 * Alerts join the back of one queue and are answered at its front; whenever the front may have
 * changed, it is offered to the responder, whose reply goes through the same answer() as a
 * player's.
 */
#include "sys/Alert.h"

#include <utility>

namespace sys
{

AlertCenter& AlertCenter::instance()
{
    static AlertCenter center;
    return center;
}

uint64_t AlertCenter::show(Alert alert)
{
    const uint64_t id = ++lastId;
    waiting.push_back({std::move(alert), id, false});
    offerOldest();
    return id;
}

bool AlertCenter::dismiss(uint64_t id)
{
    for (auto it = waiting.begin(); it != waiting.end(); ++it)
        if (it->id == id)
        {
            waiting.erase(it);
            offerOldest();
            return true;
        }
    return false;
}

bool AlertCenter::answer(int32_t button)
{
    if (waiting.empty())
        return false;
    if (button < 0 || button >= int32_t(waiting.front().alert.buttons.size()))
        return false;
    // Taken out of the queue before its handler runs, because the handler may itself show or
    // dismiss alerts.
    Alert answered = std::move(waiting.front().alert);
    waiting.pop_front();
    if (answered.onButton)
        answered.onButton(button);
    offerOldest();
    return true;
}

void AlertCenter::offerOldest()
{
    if (!respond || waiting.empty() || waiting.front().offered)
        return;
    // Marked before the responder is called, so an alert it declines, say with -1, stays in front
    // and is not offered again.
    waiting.front().offered = true;
    answer(respond(waiting.front().alert));
}

void AlertCenter::setResponder(std::function<int32_t(const Alert&)> responder)
{
    respond = std::move(responder);
    offerOldest();
}

void AlertCenter::clear()
{
    waiting.clear();
    respond = nullptr;
}

} // namespace sys
