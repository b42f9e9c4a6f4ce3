#pragma once
// XML property lists: one value inside <plist version="1.0">, with string,
// integer, real, true/false, date, array and dict elements. Level files are
// kept in this form, so files from other property-list writers read too.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sys/PropertyList.h"

namespace sys
{

// The value of a whole document; nullopt when it is not well-formed XML, has
// no <plist> root with exactly one value, or holds anything else (a <data>
// value, an integer beyond 64 bits, a number that does not parse, nesting
// deeper than 64). Duplicate dictionary keys: the last one wins.
std::optional<PlistValue> parsePropertyList(std::string_view xml);

// The document for a value, dictionary keys in order, one entry per line.
// Reals keep every bit of their double; text that XML cannot hold raw (control
// characters, a carriage return) is written as character references.
std::string formatPropertyList(const PlistValue& value);

// The file parsed; nullopt when it cannot be read, is larger than maxBytes or
// does not parse.
std::optional<PlistValue> readPropertyListFile(const std::string& path, size_t maxBytes);

// The bytes of a regular file of at most maxBytes; nullopt when it cannot be
// read or is larger. Outside files (levels, packages) are read through it, so
// their size is checked before anything is allocated.
std::optional<std::string> readFileBytes(const std::string& path, size_t maxBytes);

// Writes the document atomically (a temporary file renamed over the old one);
// false when any step failed, and then the old file is as it was.
bool writePropertyListFile(const std::string& path, const PlistValue& value);

} // namespace sys
