#pragma once
// A property-list value: a string, an integer, a real, a bool, a date, an
// array or a dictionary, held by value. The game keeps its downloaded and
// online level entries in these dictionaries.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sys
{

// A date as seconds since 1970-01-01 00:00 UTC.
struct PlistDate
{
    double seconds = 0.0;
    bool operator==(const PlistDate&) const = default;
};

class PlistValue
{
  public:
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue, std::less<>>;

    enum class Kind
    {
        None,
        String,
        Integer,
        Real,
        Bool,
        Date,
        Array,
        Dictionary,
    };

    PlistValue() = default;
    static PlistValue string(std::string_view text) { return PlistValue(std::string(text)); }
    static PlistValue integer(int64_t v) { return PlistValue(v); }
    static PlistValue real(double v) { return PlistValue(v); }
    static PlistValue boolean(bool v) { return PlistValue(v); }
    static PlistValue date(double secondsSince1970) { return PlistValue(PlistDate{secondsSince1970}); }
    static PlistValue array() { return PlistValue(Array{}); }
    static PlistValue dictionary() { return PlistValue(Dictionary{}); }
    static PlistValue dictionary(Dictionary entries) { return PlistValue(std::move(entries)); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }

    // The value read as the named kind: a number reads as any number kind (a
    // real as an integer truncates toward zero, saturating); anything else
    // gives the empty string, 0 or false.
    std::string_view asString() const;
    int64_t asInteger() const;
    double asReal() const;
    bool asBool() const;
    // Seconds since 1970 of a date; 0 for anything else.
    double asDate() const;

    // Arrays.
    size_t size() const;                  // elements of an array, entries of a dictionary, else 0
    const PlistValue& at(size_t i) const; // a None value when out of range or not an array
    void append(PlistValue v);            // turns a non-array into an empty array first

    // Dictionaries. `find` gives null when the key or the dictionary is missing;
    // `set` turns a non-dictionary into an empty dictionary first.
    const PlistValue* find(std::string_view key) const;
    void set(std::string_view key, PlistValue v);
    const Dictionary* dictionaryEntries() const { return std::get_if<Dictionary>(&m_value); }
    const Array* arrayElements() const { return std::get_if<Array>(&m_value); }

    bool operator==(const PlistValue&) const = default;

  private:
    using Storage =
        std::variant<std::monostate, std::string, int64_t, double, bool, PlistDate, Array, Dictionary>;
    template <typename T> explicit PlistValue(T v) : m_value(std::move(v)) {}

    Storage m_value;
};

} // namespace sys
