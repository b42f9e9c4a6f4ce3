/*
 * Drives three small fixed-size lists in GameData: messages, bubbles and contacts. Messages form a
 * queue with one shared countdown: the newest is shown while the oldest is the next to leave.
 * Bubbles live in slots, where adding one either refills the slot of its type or takes a free slot
 * and sends the others sliding off. Contacts are a list of distinct uids. Time passes only through
 * the update calls, so the tests count frames exactly.
 */
#include "state/HudMessages.h"

#include "state/GameData.h"
#include "support/GameStateTest.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class HudMessagesTest : public support::GameStateTest
{
  protected:
    GameData& g = game();

    // Advances the messages alone; bubbles move only through updateBubbles().
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            g.updateHudMessages();
    }

    // The type is written into line1, so a test can tell from the text which call filled a slot.
    void bubbleOfType(int32_t type, float x, int32_t timeToLive = 30)
    {
        g.addBubble(Vec3f{x, 200.0f, 0.5f}, type, "line " + std::to_string(type), "", 255, 200, 0,
                    timeToLive);
    }
};

// The countdown runs from 30 to 0. After 29 updates it is 1 and the text still shows; the 30th
// update removes it.
TEST_F(HudMessagesTest, OneMessageLastsThirtyFrames)
{
    g.addHudMessage("BACKFLIP");
    EXPECT_EQ(g.isHudMessage(), 30);
    frames(29);
    EXPECT_EQ(g.getHudMessage(), "BACKFLIP");
    EXPECT_EQ(g.isHudMessage(), 1);
    frames(1);
    EXPECT_EQ(g.hud_messages_count, 0);
    EXPECT_EQ(g.getHudMessage(), "");
    EXPECT_EQ(g.isHudMessage(), 0);
}

// The countdown belongs to the queue, not to each message. A uses up the first 30 frames although
// B is the one on screen, then B gets 30 more, so B is visible for 60.
TEST_F(HudMessagesTest, NewestIsShownAndOldestGoesFirst)
{
    g.addHudMessage("A");
    g.addHudMessage("B");
    EXPECT_EQ(g.getHudMessage(), "B");
    frames(30);
    ASSERT_EQ(g.hud_messages_count, 1);
    EXPECT_EQ(g.hud_messages[0], "B");
    EXPECT_EQ(g.isHudMessage(), 30) << "B gets a window of its own";
    frames(29);
    EXPECT_EQ(g.getHudMessage(), "B");
    frames(1);
    EXPECT_EQ(g.hud_messages_count, 0);
}

TEST_F(HudMessagesTest, EleventhMessageDropsTheOldestAndRestartsTheWindow)
{
    for (int i = 0; i < 10; ++i)
        g.addHudMessage("m" + std::to_string(i));
    // 12 of the 30 frames pass, leaving 18, so the 30 read after the eleventh message can only
    // come from a restart.
    frames(12);
    EXPECT_EQ(g.hud_messages_count, 10) << "12 frames end no window";
    g.addHudMessage("m10");
    EXPECT_EQ(g.hud_messages_count, 10);
    EXPECT_EQ(g.hud_messages[0], "m1");
    EXPECT_EQ(g.getHudMessage(), "m10");
    EXPECT_EQ(g.isHudMessage(), 30);
}

// Removing from an empty queue must not take the count below 0, or the next message would go to a
// wrong index.
TEST_F(HudMessagesTest, EmptyQueueStaysEmpty)
{
    g.removeActualHudMessage();
    frames(5);
    EXPECT_EQ(g.hud_messages_count, 0);
    EXPECT_EQ(g.isHudMessage(), 0);
    g.addHudMessage("CHECKPOINT");
    EXPECT_EQ(g.hud_messages_count, 1);
    EXPECT_EQ(g.isHudMessage(), 30);
    g.initHudMessages();
    EXPECT_EQ(g.hud_messages_count, 0);
    EXPECT_EQ(g.hud_message_timer, 0);
}

TEST_F(HudMessagesTest, BubbleOfAKindInPlaceIsRefilled)
{
    g.screen_max_x = 1000;
    bubbleOfType(1, 100.0f);
    bubbleOfType(2, 300.0f);
    // Adding type 2 set the first bubble's timer to 1000. Five updates make it 1005 and move the
    // bubble from 100 to 100 - 5 * 18 = 10.
    for (int i = 0; i < 5; ++i)
        g.updateBubbles();
    g.addBubble(Vec3f{120.0f, 210.0f, 0.5f}, 2, "x2", "coins", 1, 2, 3, 40);

    const bubble refilled = g.getBubble(1);
    EXPECT_TRUE(refilled.active);
    EXPECT_EQ(refilled.type, 2);
    EXPECT_EQ(refilled.line1, "x2");
    EXPECT_EQ(refilled.line2, "coins");
    EXPECT_EQ(refilled.timer, 0);
    EXPECT_EQ(refilled.time_to_live, 40);
    EXPECT_EQ(refilled.c_b, 3);
    EXPECT_EQ(refilled.position.x, 120.0f);
    const bubble other = g.getBubble(0);
    EXPECT_EQ(other.timer, 1005) << "the type-1 bubble, sent away by the type-2 one, slides on undisturbed";
    EXPECT_FLOAT_EQ(other.position.x, 10.0f);
    EXPECT_EQ(other.line1, "line 1");
    EXPECT_FALSE(g.getBubble(2).active);
}

// A timer of 1000 or more marks a bubble that has been sent away; one standing normally counts up
// from 0.
TEST_F(HudMessagesTest, BubbleOfANewKindSendsTheOthersAway)
{
    g.screen_max_x = 1000;
    bubbleOfType(1, 100.0f);
    bubbleOfType(2, 300.0f);
    bubbleOfType(3, 500.0f);
    EXPECT_EQ(g.getBubble(0).timer, 1000);
    EXPECT_EQ(g.getBubble(1).timer, 1000);
    EXPECT_EQ(g.getBubble(2).timer, 0);

    // The two earlier bubbles slide 18 pixels a frame until they are past
    // -100; the newest stands still for its 30 frames.
    g.updateBubbles();
    EXPECT_FLOAT_EQ(g.getBubble(0).position.x, 82.0f);
    EXPECT_FLOAT_EQ(g.getBubble(2).position.x, 500.0f);
    EXPECT_FLOAT_EQ(g.getBubble(2).position.z, 0.499f);
    // Starts at 1 for the update already made above. From 100, 12 slides of 18 reach -116, and the
    // 13th update clears the bubble. The limit of 100 keeps a bubble that never ends from hanging
    // the test.
    int frames = 1;
    while (g.getBubble(0).active && frames < 100)
    {
        g.updateBubbles();
        ++frames;
    }
    EXPECT_EQ(frames, 13) << "12 slides reach -116, the next frame ends it";
    EXPECT_TRUE(g.getBubble(2).active);
    EXPECT_FLOAT_EQ(g.getBubble(2).position.x, 500.0f);
}

TEST_F(HudMessagesTest, BubblesRunOutQuietly)
{
    // Bubbles sent away keep their slots until they have slid out, so 100 types fill the table and
    // the 101st is dropped without disturbing the rest.
    for (int32_t type = 0; type < 100; ++type)
        bubbleOfType(type, 10.0f);
    bubbleOfType(100, 10.0f);
    for (int32_t i = 0; i < 100; ++i)
        EXPECT_EQ(g.getBubble(i).type, i);
    EXPECT_FALSE(g.getBubble(100).active) << "outside the table";

    g.resetBubbles();
    bubbleOfType(100, 10.0f);
    EXPECT_EQ(g.getBubble(0).type, 100);
    EXPECT_EQ(g.getBubble(0).line1, "line 100");
    EXPECT_FALSE(g.getBubble(1).active);
}

TEST_F(HudMessagesTest, ContactsAreListedOnceAndAtMostNinetyNine)
{
    g.addContact(7);
    g.addContact(7);
    g.addContact(3);
    ASSERT_EQ(g.econtact_count, 2);
    EXPECT_EQ(g.getContact(0).uid, 7);
    EXPECT_EQ(g.getContact(1).uid, 3);

    // 7 and 3 are already listed, so 97 more fit: uids 100 to 196. The last lands at index 98 and
    // the other three are ignored.
    for (int32_t uid = 100; uid < 200; ++uid)
        g.addContact(uid);
    EXPECT_EQ(g.econtact_count, 99);
    EXPECT_EQ(g.getContact(98).uid, 196);
    g.addContact(7);
    EXPECT_EQ(g.econtact_count, 99);

    g.clearContacts();
    EXPECT_EQ(g.econtact_count, 0);
    // 196 was listed before the clear; being accepted at index 0 shows that old entries no longer
    // count as duplicates.
    g.addContact(196);
    EXPECT_EQ(g.getContact(0).uid, 196);
}

} // namespace
