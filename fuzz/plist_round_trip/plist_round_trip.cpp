// Any bytes as a property list: whatever reads must be written so that it
// reads back to the same values, and writing that again gives the same text.

#include "sys/PropertyListXml.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

// Equal values, a NaN equal to a NaN.
bool same(const sys::PlistValue& a, const sys::PlistValue& b)
{
    using Kind = sys::PlistValue::Kind;
    if (a.kind() != b.kind())
        return false;
    switch (a.kind())
    {
    case Kind::Real:
        return (std::isnan(a.asReal()) && std::isnan(b.asReal())) ||
               (a.asReal() == b.asReal() && std::signbit(a.asReal()) == std::signbit(b.asReal()));
    case Kind::Array:
    {
        const auto& l = *a.arrayElements();
        const auto& r = *b.arrayElements();
        if (l.size() != r.size())
            return false;
        for (size_t i = 0; i < l.size(); ++i)
            if (!same(l[i], r[i]))
                return false;
        return true;
    }
    case Kind::Dictionary:
    {
        const auto& l = *a.dictionaryEntries();
        const auto& r = *b.dictionaryEntries();
        if (l.size() != r.size())
            return false;
        auto j = r.begin();
        for (auto i = l.begin(); i != l.end(); ++i, ++j)
            if (i->first != j->first || !same(i->second, j->second))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 16))
        return 0;
    const auto first = sys::parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first)
        return 0;
    const std::string written = sys::formatPropertyList(*first);
    const auto again = sys::parsePropertyList(written);
    if (!again || !same(*first, *again))
        std::abort();
    if (sys::formatPropertyList(*again) != written)
        std::abort();
    return 0;
}
