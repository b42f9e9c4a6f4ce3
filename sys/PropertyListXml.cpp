#include "sys/PropertyListXml.h"

#include "sys/AtomicFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace sys
{
namespace
{

constexpr int kMaxDepth = 64;

std::string_view trimmed(std::string_view s)
{
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::optional<int64_t> parseInteger(std::string_view s)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Whether a decimal number out of a double's range is out at the top: its
// first significant digit stands at a power of ten of 0 or more (the bottom
// of the range is far below 1).
bool beyondTheTop(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == '0')
        ++i;
    int64_t power = -1;
    const size_t integerStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i > integerStart)
        power = int64_t(i - integerStart) - 1;
    else if (i < s.size() && s[i] == '.')
    {
        const size_t fraction = ++i;
        while (i < s.size() && s[i] == '0')
            ++i;
        power = -int64_t(i - fraction) - 1;
    }
    while (i < s.size() && s[i] != 'e' && s[i] != 'E')
        ++i;
    int64_t exponent = 0;
    if (i < s.size())
    {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), int64_t(1) << 40);
        if (negative)
            exponent = -exponent;
    }
    return power + exponent >= 0;
}

std::optional<double> parseReal(std::string_view s)
{
    s = trimmed(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
    {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() == '+' || s.front() == '-')
        return std::nullopt;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if ((ec != std::errc() && ec != std::errc::result_out_of_range) || end != s.data() + s.size())
        return std::nullopt;
    // Out of range gives the nearest value, as strtod would: an infinity
    // beyond the largest double, zero below the smallest.
    if (ec == std::errc::result_out_of_range)
        v = beyondTheTop(s) ? HUGE_VAL : 0.0;
    return negative ? -v : v;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The proleptic Gregorian date of a day counted from 1970-01-01.
void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// The dates a property list can hold: years 0000 to 9999.
const double kFirstDate = double(daysFromCivil(0, 1, 1) * 86400);
const double kLastDate = double(daysFromCivil(9999, 12, 31) * 86400 + 86399);

// n decimal digits at s, or -1.
int digitsAt(std::string_view s, size_t at, size_t n)
{
    int v = 0;
    for (size_t i = at; i < at + n; ++i)
    {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "YYYY-MM-DDTHH:MM:SSZ", the only form property lists write.
std::optional<double> parseDate(std::string_view s)
{
    s = trimmed(s);
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != 'Z')
        return std::nullopt;
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    const int h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), se = digitsAt(s, 17, 2);
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 ||
        se > 60)
        return std::nullopt;
    return double(daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se);
}

bool isValueElement(const pugi::xml_node& n)
{
    return n.type() == pugi::node_element;
}

std::optional<PlistValue> parseValue(const pugi::xml_node& n, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    const std::string_view name = n.name();
    if (name == "string")
        return PlistValue::string(n.text().get());
    if (name == "integer")
    {
        if (auto v = parseInteger(n.text().get()))
            return PlistValue::integer(*v);
        return std::nullopt;
    }
    if (name == "real")
    {
        if (auto v = parseReal(n.text().get()))
            return PlistValue::real(*v);
        return std::nullopt;
    }
    if (name == "true" || name == "false")
        return PlistValue::boolean(name == "true");
    if (name == "date")
    {
        if (auto v = parseDate(n.text().get()))
            return PlistValue::date(*v);
        return std::nullopt;
    }
    if (name == "array")
    {
        PlistValue out = PlistValue::array();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        {
            if (!isValueElement(c))
                continue;
            auto v = parseValue(c, depth + 1);
            if (!v)
                return std::nullopt;
            out.append(std::move(*v));
        }
        return out;
    }
    if (name == "dict")
    {
        // Keys mostly come sorted, so each lands at the end in constant time.
        PlistValue::Dictionary entries;
        pugi::xml_node c = n.first_child();
        for (;; c = c.next_sibling())
        {
            while (c && !isValueElement(c))
                c = c.next_sibling();
            if (!c)
                break;
            if (std::string_view(c.name()) != "key")
                return std::nullopt;
            const char* key = c.text().get();
            c = c.next_sibling();
            while (c && !isValueElement(c))
                c = c.next_sibling();
            if (!c)
                return std::nullopt;
            auto v = parseValue(c, depth + 1);
            if (!v)
                return std::nullopt;
            entries.insert_or_assign(entries.end(), key, std::move(*v));
        }
        return PlistValue::dictionary(std::move(entries));
    }
    return std::nullopt;
}

void appendEscaped(std::string& out, std::string_view text)
{
    for (const char ch : text)
    {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            if (c < 0x20 && ch != '\t' && ch != '\n')
            {
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#%u;", unsigned(c));
                out += ref;
            }
            else
                out += ch;
        }
    }
}

void appendReal(std::string& out, double v)
{
    if (std::isnan(v))
    {
        out += "nan";
        return;
    }
    if (std::isinf(v))
    {
        out += v > 0 ? "+infinity" : "-infinity";
        return;
    }
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? end : buf);
}

// Years always as four digits, so that every date reads back as written; a
// date beyond the years a property list holds is written as the nearest one.
void appendDate(std::string& out, double seconds)
{
    const double clamped =
        std::clamp(std::isfinite(seconds) ? std::floor(seconds) : 0.0, kFirstDate, kLastDate);
    const int64_t t = int64_t(clamped);
    const int64_t days = (t >= 0 ? t : t - 86399) / 86400;
    const int64_t inDay = t - days * 86400;
    int64_t y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", int(y), int(m), int(d),
                  int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60));
    out += buf;
}

void appendValue(std::string& out, const PlistValue& v, int indent)
{
    out.append(size_t(indent), '\t');
    switch (v.kind())
    {
    case PlistValue::Kind::None:
    case PlistValue::Kind::String:
        out += "<string>";
        appendEscaped(out, v.asString());
        out += "</string>\n";
        break;
    case PlistValue::Kind::Integer:
        out += "<integer>";
        out += std::to_string(v.asInteger());
        out += "</integer>\n";
        break;
    case PlistValue::Kind::Real:
        out += "<real>";
        appendReal(out, v.asReal());
        out += "</real>\n";
        break;
    case PlistValue::Kind::Bool:
        out += v.asBool() ? "<true/>\n" : "<false/>\n";
        break;
    case PlistValue::Kind::Date:
        out += "<date>";
        appendDate(out, v.asDate());
        out += "</date>\n";
        break;
    case PlistValue::Kind::Array:
        out += "<array>\n";
        for (const PlistValue& e : *v.arrayElements())
            appendValue(out, e, indent + 1);
        out.append(size_t(indent), '\t');
        out += "</array>\n";
        break;
    case PlistValue::Kind::Dictionary:
        out += "<dict>\n";
        for (const auto& [key, e] : *v.dictionaryEntries())
        {
            out.append(size_t(indent + 1), '\t');
            out += "<key>";
            appendEscaped(out, key);
            out += "</key>\n";
            appendValue(out, e, indent + 1);
        }
        out.append(size_t(indent), '\t');
        out += "</dict>\n";
        break;
    }
}

} // namespace

std::optional<PlistValue> parsePropertyList(std::string_view xml)
{
    pugi::xml_document doc;
    // Without parse_ws_pcdata_single a string of only spaces would read empty.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    if (!doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "plist")
        return std::nullopt;
    pugi::xml_node value;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
    {
        if (!isValueElement(c))
            continue;
        if (value)
            return std::nullopt;
        value = c;
    }
    if (!value)
        return std::nullopt;
    return parseValue(value, 0);
}

std::string formatPropertyList(const PlistValue& value)
{
    std::string out;
    out.reserve(256);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
    appendValue(out, value, 0);
    out += "</plist>\n";
    return out;
}

std::optional<std::string> readFileBytes(const std::string& path, size_t maxBytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    struct stat st;
    std::string bytes;
    bool ok = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= maxBytes;
    if (ok)
    {
        bytes.resize(size_t(st.st_size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fgetc(f) == EOF;
    }
    std::fclose(f);
    if (!ok)
        return std::nullopt;
    return bytes;
}

std::optional<PlistValue> readPropertyListFile(const std::string& path, size_t maxBytes)
{
    const std::optional<std::string> bytes = readFileBytes(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

bool writePropertyListFile(const std::string& path, const PlistValue& value)
{
    const std::string text = formatPropertyList(value);
    return writeFileAtomically(path, text.data(), text.size());
}

} // namespace sys
