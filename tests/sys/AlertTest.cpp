/*
 * Exercises the queue of alerts in the shared AlertCenter. Handlers append "title:button" to a
 * log, so one comparison shows which alerts were answered, with which button and in what order.
 * The cases cover answering by hand, showing an alert from inside a handler, and a responder that
 * answers by itself.
 */
#include "sys/Alert.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

class AlertTest : public testing::Test
{
  protected:
    // The centre outlives the test, so alerts left waiting would otherwise turn up in the next
    // one.
    void TearDown() override { sys::AlertCenter::instance().clear(); }

    // The handler keeps the bare log pointer, so the log must still exist when the alert is
    // answered.
    sys::Alert alert(const std::string& title, std::vector<std::string> buttons,
                     std::vector<std::string>* log)
    {
        return {title, "message of " + title, std::move(buttons),
                [log, title](int32_t b) { log->push_back(title + ":" + std::to_string(b)); }};
    }

    sys::AlertCenter& center = sys::AlertCenter::instance();
};

TEST_F(AlertTest, AlertsWaitInOrderUntilAnswered)
{
    std::vector<std::string> log;
    center.show(alert("first", {"OK"}, &log));
    center.show(alert("second", {"Cancel", "Delete"}, &log));
    ASSERT_EQ(center.count(), 2);
    EXPECT_EQ(center.current()->title, "first");
    EXPECT_EQ(center.current()->message, "message of first");

    // A button index out of range is refused: the alert stays current and its handler does not
    // run.
    EXPECT_FALSE(center.answer(1)); // "first" has one button
    EXPECT_FALSE(center.answer(-1));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(center.answer(0));
    EXPECT_EQ(center.current()->title, "second");
    EXPECT_TRUE(center.answer(1));
    EXPECT_EQ(center.current(), nullptr);
    EXPECT_FALSE(center.answer(0));
    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "second:1"}));
}

TEST_F(AlertTest, AHandlerMayShowTheNextAlert)
{
    std::vector<std::string> log;
    sys::Alert chained = alert("ask", {"Yes", "No"}, &log);
    chained.onButton = [this, &log](int32_t b)
    {
        log.push_back("ask:" + std::to_string(b));
        center.show(alert("done", {"OK"}, &log));
    };
    center.show(std::move(chained));
    EXPECT_TRUE(center.answer(0));
    // The count of 1 shows that the answered alert has gone while the one shown by its handler
    // stayed.
    ASSERT_EQ(center.count(), 1);
    EXPECT_EQ(center.current()->title, "done");
}

TEST_F(AlertTest, ResponderAnswersEachAlertOnceWhenItBecomesTheOldest)
{
    std::vector<std::string> log;
    std::vector<std::string> asked;
    center.show(alert("before", {"OK"}, &log)); // waiting before the responder arrives
    center.setResponder(
        [&asked](const sys::Alert& a)
        {
            asked.push_back(a.title);
            // Picks the last button, or -1 to leave the alert waiting: "before" has one button and
            // gets 0, "later" has two and gets 1.
            return a.title == "keep" ? -1 : int32_t(a.buttons.size()) - 1;
        });
    EXPECT_EQ(center.count(), 0);
    center.show(alert("keep", {"OK"}, &log));
    center.show(alert("later", {"A", "B"}, &log));
    EXPECT_EQ(center.count(), 2); // "keep" was left waiting, "later" waits behind it
    // Answering "keep" by hand makes "later" the oldest, so the responder is asked about it at
    // once and the queue empties.
    EXPECT_TRUE(center.answer(0));
    EXPECT_EQ(center.count(), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"before", "keep", "later"}));
    EXPECT_EQ(log, (std::vector<std::string>{"before:0", "keep:0", "later:1"}));
}

} // namespace
