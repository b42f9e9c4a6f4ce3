#include "sys/PropertyList.h"

#include <cmath>

namespace sys
{

std::string_view PlistValue::asString() const
{
    if (const std::string* s = std::get_if<std::string>(&m_value))
        return *s;
    return {};
}

int64_t PlistValue::asInteger() const
{
    switch (kind())
    {
    case Kind::Integer:
        return std::get<int64_t>(m_value);
    case Kind::Bool:
        return std::get<bool>(m_value) ? 1 : 0;
    case Kind::Real:
    {
        double d = std::get<double>(m_value);
        if (std::isnan(d))
            return 0;
        if (d >= 9223372036854775807.0)
            return INT64_MAX;
        if (d <= -9223372036854775808.0)
            return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    default:
        return 0;
    }
}

double PlistValue::asReal() const
{
    switch (kind())
    {
    case Kind::Real:
        return std::get<double>(m_value);
    case Kind::Integer:
        return static_cast<double>(std::get<int64_t>(m_value));
    case Kind::Bool:
        return std::get<bool>(m_value) ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

bool PlistValue::asBool() const
{
    return asReal() != 0.0;
}

double PlistValue::asDate() const
{
    if (const PlistDate* d = std::get_if<PlistDate>(&m_value))
        return d->seconds;
    return 0.0;
}

size_t PlistValue::size() const
{
    if (const Array* a = std::get_if<Array>(&m_value))
        return a->size();
    if (const Dictionary* d = std::get_if<Dictionary>(&m_value))
        return d->size();
    return 0;
}

const PlistValue& PlistValue::at(size_t i) const
{
    static const PlistValue none;
    const Array* a = std::get_if<Array>(&m_value);
    return a && i < a->size() ? (*a)[i] : none;
}

void PlistValue::append(PlistValue v)
{
    if (!std::holds_alternative<Array>(m_value))
        m_value = Array{};
    std::get<Array>(m_value).push_back(std::move(v));
}

const PlistValue* PlistValue::find(std::string_view key) const
{
    const Dictionary* d = std::get_if<Dictionary>(&m_value);
    if (!d)
        return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

void PlistValue::set(std::string_view key, PlistValue v)
{
    if (!std::holds_alternative<Dictionary>(m_value))
        m_value = Dictionary{};
    Dictionary& d = std::get<Dictionary>(m_value);
    auto it = d.find(key);
    if (it == d.end())
        d.emplace(std::string(key), std::move(v));
    else
        it->second = std::move(v);
}

} // namespace sys
