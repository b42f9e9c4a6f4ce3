// XML property lists: every kind written and read back, documents of other
// writers, and the documents the reader refuses.

#include "sys/PropertyListXml.h"

#include "support/TempDataRoots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{

using sys::PlistValue;

// One value of each kind, picked for what text tends to lose: empty containers that must keep
// their kind, a string of nothing but spaces, and characters that XML reserves.
PlistValue sample()
{
    PlistValue inner = PlistValue::array();
    // The smallest 64-bit integer. It is computed because 9223372036854775808 does not fit a long
    // long before the minus sign applies.
    inner.append(PlistValue::integer(-9223372036854775807LL - 1));
    inner.append(PlistValue::boolean(false));
    inner.append(PlistValue::dictionary());
    inner.append(PlistValue::array());
    PlistValue d = PlistValue::dictionary();
    d.set("name", PlistValue::string("Tom & <Jerry> \"quoted\""));
    d.set("spaces", PlistValue::string("   "));
    // XML readers turn a bare carriage return into a line feed, and XML 1.0 does not allow the
    // bell character at all, so plain escaping of markup is not enough here.
    d.set("controls", PlistValue::string("tab\tline\ncr\rbell\x07"));
    d.set("utf8", PlistValue::string("\xC5\xBElut\xC3\xBD k\xC5\xAF\xC5\x88"));
    d.set("empty", PlistValue::string(""));
    d.set("count", PlistValue::integer(4000));
    // The float 0.1 widened to double is about 0.10000000149, so a writer that prints too few
    // digits would read back as a different number.
    d.set("x", PlistValue::real(double(0.1f)));
    // The smallest positive double; any rounding down on the way turns it into zero.
    d.set("tiny", PlistValue::real(5e-324));
    d.set("yes", PlistValue::boolean(true));
    d.set("when", PlistValue::date(1797663600));
    d.set("list", inner);
    d.set("", PlistValue::integer(1)); // an empty key is still a key
    return d;
}

TEST(PropertyListXml, EveryKindReadsBackExactly)
{
    const PlistValue d = sample();
    const std::string text = sys::formatPropertyList(d);
    const auto back = sys::parsePropertyList(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
    // Written and read through a file as well, atomically in place.
    support::TempDataRoots roots;
    const std::string path = roots.documents() + "d.plist";
    ASSERT_TRUE(sys::writePropertyListFile(path, d));
    // The second argument limits the file's size in bytes. One byte less than the document needs,
    // as in the next check, gives no value rather than a shortened one.
    EXPECT_EQ(sys::readPropertyListFile(path, 1 << 20), d);
    EXPECT_FALSE(sys::readPropertyListFile(path, text.size() - 1));
    EXPECT_FALSE(sys::readPropertyListFile(roots.documents() + "missing", 1 << 20));
    // Writing does not create missing folders; it reports failure.
    EXPECT_FALSE(sys::writePropertyListFile(roots.documents() + "no/such/folder/d.plist", d));
}

TEST(PropertyListXml, NonFiniteRealsAreKeptForTheReaderToJudge)
{
    PlistValue d = PlistValue::dictionary();
    d.set("nan", PlistValue::real(std::nan("")));
    d.set("inf", PlistValue::real(INFINITY));
    d.set("-inf", PlistValue::real(-INFINITY));
    const auto back = sys::parsePropertyList(sys::formatPropertyList(d));
    ASSERT_TRUE(back);
    // NaN is unequal to itself, so comparing the whole dictionary as the test above does could not
    // work; each entry is judged alone.
    EXPECT_TRUE(std::isnan(back->find("nan")->asReal()));
    EXPECT_EQ(back->find("inf")->asReal(), INFINITY);
    EXPECT_EQ(back->find("-inf")->asReal(), -INFINITY);
}

TEST(PropertyListXml, DatesOfEveryYearReadBackAsWritten)
{
    // Early years need their leading zeros to read back, and the second before 1970 is a negative
    // count, where rounding the wrong way would shift the date.
    for (const std::string date : {"0001-01-01T00:00:00Z", "0999-12-31T23:59:59Z", "1970-01-01T00:00:00Z",
                                   "1969-12-31T23:59:59Z", "9999-12-31T23:59:59Z"})
    {
        SCOPED_TRACE(date);
        const auto first = sys::parsePropertyList("<plist><date>" + date + "</date></plist>");
        ASSERT_TRUE(first);
        const std::string written = sys::formatPropertyList(*first);
        EXPECT_NE(written.find("<date>" + date + "</date>"), std::string::npos) << written;
        const auto again = sys::parsePropertyList(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->asDate(), first->asDate());
        // Comparing the text as well shows that repeated saving does not make a date drift.
        EXPECT_EQ(sys::formatPropertyList(*again), written);
    }
    // Beyond the years four digits hold, a date is written as the nearest one that reads.
    for (const double far : {-1e15, 1e15, double(INFINITY)})
        EXPECT_TRUE(sys::parsePropertyList(sys::formatPropertyList(PlistValue::date(far)))) << far;
}

TEST(PropertyListXml, RealsBeyondADoubleReadAsTheNearestValue)
{
    // The exponent alone does not decide: 0.01e311 is 1e309 and too large, while 0.0001e-320 is
    // 1e-324, less than half the smallest double, and becomes zero.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"1e400", INFINITY},    {"-1e400", -INFINITY}, {"12.5e308", INFINITY},
        {"0.01e311", INFINITY}, {"1e-400", 0.0},       {"-1e-400", -0.0},
        {"0.0001e-320", 0.0},   {"1e308", 1e308},      {"4.9e-324", 4.9e-324},
    };
    for (const auto& c : cases)
    {
        const auto v = sys::parsePropertyList(std::string("<plist><real>") + c.text + "</real></plist>");
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->asReal(), c.value) << c.text;
        // Needed because 0.0 and -0.0 compare equal, so the check above would miss a lost minus
        // sign.
        EXPECT_EQ(std::signbit(v->asReal()), std::signbit(c.value)) << c.text;
    }
}

TEST(PropertyListXml, DocumentsOfOtherWritersRead)
{
    // Covers what our own writer need not produce: a DOCTYPE, comments, blanks and a plus sign
    // around an integer, CDATA, numeric character references and a repeated key.
    const char* doc = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- written elsewhere -->
<dict>
  <key>a</key> <integer> +12 </integer>
  <key>b</key><real>-1.5E3</real>
  <key>c</key><string><![CDATA[<raw>]]></string>
  <key>d</key><string>&#x41;&amp;&lt;</string>
  <key>e</key><date>2026-12-19T07:00:00Z</date>
  <key>f</key><real>12</real>
  <key>a</key><integer>13</integer>
</dict>
</plist>)";
    const auto v = sys::parsePropertyList(doc);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->find("a")->asInteger(), 13); // the last of two equal keys
    EXPECT_EQ(v->find("b")->asReal(), -1500.0);
    EXPECT_EQ(v->find("c")->asString(), "<raw>");
    EXPECT_EQ(v->find("d")->asString(), "A&<");
    EXPECT_EQ(v->find("e")->asDate(), 1797663600.0);
    // The element decides the kind, not the digits: 12 inside a real element stays a real.
    EXPECT_EQ(v->find("f")->kind(), PlistValue::Kind::Real);
}

TEST(PropertyListXml, AnythingElseIsRefused)
{
    // A hundred nested arrays, all closed properly, so depth is the only reason left to refuse the
    // document.
    std::string deep = "<plist>";
    for (int i = 0; i < 100; ++i)
        deep += "<array>";
    for (int i = 0; i < 100; ++i)
        deep += "</array>";
    deep += "</plist>";
    // The reader gives no value at all instead of a partial one: one bad number or one unknown
    // element anywhere refuses the whole document.
    const char* refused[] = {
        "",
        "plain text",
        "<plist><dict><key>a</key><integer>1</integer></dict>",   // cut short
        "<notplist><dict/></notplist>",                           // another root
        "<plist><dict/><dict/></plist>",                          // two values
        "<plist></plist>",                                        // none
        "<plist><dict><key>a</key></dict></plist>",               // a key without value
        "<plist><dict><integer>1</integer></dict></plist>",       // a value without key
        "<plist><integer>12abc</integer></plist>",                // not a number
        "<plist><integer>99999999999999999999</integer></plist>", // beyond 64 bits
        "<plist><integer></integer></plist>",
        "<plist><real>1.5.5</real></plist>",
        "<plist><real>--1</real></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><date>999-12-31T23:59:59Z</date></plist>", // a year of three digits
        "<plist><date>-999-12-31T23:59:59Z</date></plist>",
        "<plist><date>1970-+1-01T00:00:00Z</date></plist>",
        "<plist><data>AAEC</data></plist>", // not a kind we hold
        "<plist><dict><key>a</key><widget/></dict></plist>",
    };
    for (const char* doc : refused)
        EXPECT_FALSE(sys::parsePropertyList(doc)) << doc;
    EXPECT_FALSE(sys::parsePropertyList(deep));
    // The counterpart to the deep document: nesting as such is accepted.
    EXPECT_TRUE(sys::parsePropertyList("<plist><array><array/></array></plist>"));
}

} // namespace
