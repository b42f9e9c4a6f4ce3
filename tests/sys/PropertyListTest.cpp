/*
 * Checks how a PlistValue of one kind answers when read as another, and that containers keep their
 * own copies of what is put in.
 */
#include "sys/PropertyList.h"

#include <gtest/gtest.h>

namespace
{

using sys::PlistValue;

TEST(PlistValue, ReadsEachKindAsAnotherTheWayNumbersDo)
{
    struct Case
    {
        PlistValue value;
        std::string_view text;
        int64_t integer;
        double real;
        bool flag;
    };
    // Text is never parsed as a number, so "12" reads as 0. Reals lose their fraction towards
    // zero, -2.75 giving -2, and 1e30 stops at the largest integer. A date answers only to asDate.
    const Case cases[] = {
        {PlistValue(), "", 0, 0.0, false},
        {PlistValue::string("12"), "12", 0, 0.0, false},
        {PlistValue::integer(-7), "", -7, -7.0, true},
        {PlistValue::real(-2.75), "", -2, -2.75, true},
        {PlistValue::real(1e30), "", INT64_MAX, 1e30, true},
        {PlistValue::boolean(true), "", 1, 1.0, true},
        {PlistValue::date(86400.5), "", 0, 0.0, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.value.asString(), c.text);
        EXPECT_EQ(c.value.asInteger(), c.integer);
        EXPECT_EQ(c.value.asReal(), c.real);
        EXPECT_EQ(c.value.asBool(), c.flag);
    }
    EXPECT_EQ(PlistValue::date(86400.5).asDate(), 86400.5);
    EXPECT_TRUE(PlistValue::date(0).isDate());
    EXPECT_FALSE(PlistValue::integer(0).isDate());
}

TEST(PlistValue, DictionariesAndArraysHoldCopies)
{
    PlistValue entry = PlistValue::dictionary();
    entry.set("id", PlistValue::integer(4711));
    entry.set("name", PlistValue::string("Loop"));
    entry.set("name", PlistValue::string("Loop 2"));
    ASSERT_NE(entry.find("name"), nullptr);
    EXPECT_EQ(entry.find("name")->asString(), "Loop 2");
    EXPECT_EQ(entry.find("missing"), nullptr);
    EXPECT_EQ(entry.size(), 2u);

    PlistValue list = PlistValue::array();
    list.append(entry);
    // Changing entry after the append must not reach the list, which still holds 4711.
    entry.set("id", PlistValue::integer(1));
    EXPECT_EQ(list.at(0).find("id")->asInteger(), 4711);
    // An index past the end gives a none value rather than an error, and find on something other
    // than a dictionary gives null.
    EXPECT_TRUE(list.at(5).isNone());
    EXPECT_EQ(PlistValue::integer(3).find("id"), nullptr);
    EXPECT_NE(list.at(0), entry);
}

} // namespace
