#pragma once
// HUD message queue and speech bubbles; the contact list of a physics step.

#include "state/Elements.h"

#include <cstdint>
#include <string>

struct bubble
{
    bool active = false;
    int32_t type = 0; // a new bubble of a kind still in place replaces it
    Vec3f position;   // x and y in screen pixels, z a depth
    std::string line1;
    std::string line2;
    int32_t timer = 0;        // frames since (re)filled
    int32_t time_to_live = 0; // frames in place before it slides away
    uint8_t c_r = 0;
    uint8_t c_g = 0;
    uint8_t c_b = 0;
};

struct econtact
{
    int32_t uid = 0;
};

// Moving the bubbles follows the screen width, so updateBubbles is GameData's.
struct HudTables
{
    static constexpr int32_t kHudMessageCapacity = 10;
    static constexpr int32_t kHudMessageFrames = 30;
    static constexpr int32_t kBubbleCount = 100;

    std::string hud_messages[kHudMessageCapacity]; // index 0 the oldest
    int32_t hud_messages_count = 0;
    int32_t hud_message_timer = 0;
    bubble bubbles[kBubbleCount];

    void initHudMessages();
    void addHudMessage(const std::string& text);
    // Drops the oldest message; an empty queue stays as it is.
    void removeActualHudMessage();
    void updateHudMessages();
    std::string getHudMessage() const;
    int32_t isHudMessage() const;

    void addBubble(Vec3f position, int32_t type, const std::string& line1, const std::string& line2,
                   uint8_t c_r, uint8_t c_g, uint8_t c_b, int32_t time_to_live);
    // Index 0 to 99; anything else gives an inactive, empty record.
    bubble getBubble(int32_t index) const;
    void resetBubbles();
};

// The element uids the contact listener reported in the current step.
struct ContactTables
{
    static constexpr int32_t kContactCapacity = 100;
    static constexpr int32_t kContactLimit = 99; // one slot is never used

    econtact contacts[kContactCapacity];
    int32_t econtact_count = 0;

    void addContact(int32_t uid);
    // Index below econtact_count; anything else gives uid 0.
    econtact getContact(int32_t index) const;
    void clearContacts();
};
