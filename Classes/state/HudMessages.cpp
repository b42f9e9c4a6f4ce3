/*
 * Keeps three fixed-size stores that reject or recycle entries instead of growing: a queue of
 * timed texts, a pool of bubbles and a list of distinct contact uids. Both timers count calls, so
 * updateHudMessages and updateBubbles set the pace. A bubble ends by sliding off to the left, and
 * its slot becomes free only after that. Contacts pile up until clearContacts is called.
 */
#include "state/HudMessages.h"

#include "state/GameData.h"

// ---- HUD message queue ------------------------------------------------------

void HudTables::initHudMessages()
{
    hud_messages_count = 0;
    hud_message_timer = 0;
}

void HudTables::addHudMessage(const std::string& text)
{
    // A full queue gives up its oldest text, and the timer restarts because removal zeroes it.
    if (hud_messages_count >= kHudMessageCapacity)
    {
        removeActualHudMessage();
        hud_message_timer = kHudMessageFrames;
    }
    const bool wasEmpty = hud_messages_count == 0;
    hud_messages[hud_messages_count++] = text;
    // A text joining a non-empty queue leaves the running countdown alone.
    if (wasEmpty)
        hud_message_timer = kHudMessageFrames;
}

void HudTables::removeActualHudMessage()
{
    if (hud_messages_count <= 0)
        return;
    for (int32_t i = 1; i < hud_messages_count; ++i)
        hud_messages[i - 1] = std::move(hud_messages[i]);
    --hud_messages_count;
    // A moved-from string has unspecified content, so the vacated slot is emptied explicitly.
    hud_messages[hud_messages_count].clear();
    // Callers must set the timer again if texts remain.
    hud_message_timer = 0;
}

void HudTables::updateHudMessages()
{
    // An idle, empty queue keeps its timer at rest instead of counting down
    // without end.
    if (hud_messages_count == 0 && hud_message_timer <= 0)
        return;
    const int32_t before = hud_message_timer--;
    // A timer of 30 reaches this on the 30th call, when before is 1.
    if (before <= 1)
    {
        removeActualHudMessage();
        if (hud_messages_count > 0)
            hud_message_timer = kHudMessageFrames;
    }
}

std::string HudTables::getHudMessage() const
{
    if (hud_messages_count <= 0)
        return std::string();
    // Expiry drops the oldest text but this returns the newest, so the last of three stays until
    // the queue is empty.
    return hud_messages[hud_messages_count - 1];
}

int32_t HudTables::isHudMessage() const
{
    return hud_messages_count > 0 && hud_message_timer >= 1 ? hud_message_timer : 0;
}

// ---- speech bubbles ---------------------------------------------------------

void HudTables::addBubble(Vec3f position, int32_t type, const std::string& line1, const std::string& line2,
                          uint8_t c_r, uint8_t c_g, uint8_t c_b, int32_t time_to_live)
{
    bubble* slot = nullptr;
    for (bubble& b : bubbles)
    {
        // A bubble already sliding away doesn't match, so its kind gets a fresh slot.
        if (b.active && b.type == type && b.timer < b.time_to_live)
        {
            slot = &b;
            break;
        }
    }
    if (!slot)
    {
        // A bubble of a new kind sends every bubble shown now sliding away.
        for (bubble& b : bubbles)
            b.timer = 1000;
        for (bubble& b : bubbles)
        {
            if (!b.active)
            {
                slot = &b;
                break;
            }
        }
        // With all slots active the new bubble is dropped, though the others have already been
        // sent away.
        if (!slot)
            return;
        slot->active = true;
        slot->type = type;
    }
    slot->position = position;
    slot->line1 = line1;
    slot->line2 = line2;
    slot->c_r = c_r;
    slot->c_g = c_g;
    slot->c_b = c_b;
    slot->timer = 0;
    slot->time_to_live = time_to_live;
}

bubble HudTables::getBubble(int32_t index) const
{
    if (index < 0 || index >= kBubbleCount)
        return bubble();
    return bubbles[index];
}

void GameData::updateBubbles()
{
    const double width = screen_max_x;
    for (bubble& b : bubbles)
    {
        if (!b.active)
            continue;
        b.position.z -= 0.001f;
        const int32_t before = b.timer++;
        if (before >= b.time_to_live)
        {
            // At width 1000, a bubble at x 100 moves 18 per call, reaches -116 after 12 calls and
            // is freed on the 13th.
            if (b.position.x > -0.1 * width)
                b.position.x = static_cast<float>(b.position.x - 0.018 * width);
            else
                b.active = false;
        }
    }
}

void HudTables::resetBubbles()
{
    for (bubble& b : bubbles)
        b.active = false;
}

// ---- contacts of a physics step ---------------------------------------------

void ContactTables::addContact(int32_t uid)
{
    if (econtact_count >= kContactLimit)
        return;
    // Several contacts with one element in a step count once.
    for (int32_t i = 0; i < econtact_count; ++i)
    {
        if (contacts[i].uid == uid)
            return;
    }
    contacts[econtact_count++].uid = uid;
}

econtact ContactTables::getContact(int32_t index) const
{
    if (index < 0 || index >= econtact_count)
        return econtact();
    return contacts[index];
}

void ContactTables::clearContacts()
{
    // Old uids stay in the array, but getContact's bound hides them.
    econtact_count = 0;
}
