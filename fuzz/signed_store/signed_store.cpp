// Any bytes as the signed store's file. The first byte chooses: bit 0 set,
// the rest is the file as it stands, written by nobody who knows the secret,
// so not one value in it may read as valid. Bit 0 clear: the rest describes
// values (kind, key, value) that a store signs and writes; then one byte of
// the file, at the position the next two bytes give, is changed by the mask
// the fourth byte gives (0 changes nothing), and the file is read again.
//
// Untouched, every value reads back valid and equal to what was set. Changed,
// no value reads valid unless it is one that was set, with the value set, and
// the entry whose bytes were changed reads as invalid. A file that does not
// read is kept aside as it was.

#include "fuzz/support/TempFolder.h"
#include "sys/SignedStore.h"

#include <unistd.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace
{

constexpr std::string_view kSecret = "a secret only this installation knows";

enum Kind : uint8_t
{
    Integer,
    Float,
    Bool,
    String,
};

struct Value
{
    Kind kind = Integer;
    int32_t i = 0;
    float f = 0;
    bool b = false;
    std::string s;
};

// Takes n bytes from the input, or fewer at its end.
std::string_view take(std::string_view& in, size_t n)
{
    const std::string_view part = in.substr(0, n);
    in.remove_prefix(part.size());
    return part;
}

uint32_t u32(std::string_view bytes)
{
    uint32_t v = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i)
        v |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    return v;
}

// Whether the store reads key as this value, valid.
bool readsAs(const sys::SignedStore& store, const std::string& key, const Value& v)
{
    bool valid = false;
    switch (v.kind)
    {
    case Integer:
        return store.getInteger(key, &valid) == v.i && valid;
    case Float:
    {
        const float got = store.getFloat(key, &valid);
        return valid && std::memcmp(&got, &v.f, sizeof got) == 0;
    }
    case Bool:
        return store.getBool(key, &valid) == v.b && valid;
    case String:
    {
        const auto got = store.getString(key, &valid);
        return valid && got && *got == v.s;
    }
    }
    return false;
}

bool readsValid(const sys::SignedStore& store, const std::string& key)
{
    bool number = false;
    bool text = false;
    store.getInteger(key, &number);
    store.getString(key, &text);
    return number || text;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    assert(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::makeTempFolder("store") + "/user_defaults.kv";
    if (size == 0)
        return 0;
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    ::unlink(path.c_str());
    const std::string keptAside = path + ".unreadable";
    ::unlink(keptAside.c_str());

    if (data[0] & 1)
    {
        writeAll(path, in);
        sys::SignedStore store(path);
        store.setSecret(kSecret);
        for (const std::string& key : store.keys())
            assert(!readsValid(store, key));
        // A file that does not read is set aside whole, never lost.
        if (std::filesystem::exists(keptAside))
            assert(readAll(keptAside) == in);
        return 0;
    }

    const uint32_t where = u32(take(in, 2));
    const std::string_view maskByte = take(in, 1);
    const uint8_t mask = maskByte.empty() ? 0 : uint8_t(maskByte[0]);
    std::map<std::string, Value> set;
    {
        sys::SignedStore store(path);
        store.setSecret(kSecret);
        while (!in.empty())
        {
            const uint8_t head = uint8_t(take(in, 1)[0]);
            const std::string key(take(in, head >> 2));
            Value v;
            v.kind = Kind(head & 3);
            switch (v.kind)
            {
            case Integer:
                v.i = int32_t(u32(take(in, 4)));
                store.setInteger(key, v.i);
                break;
            case Float:
            {
                const uint32_t bits = u32(take(in, 4));
                std::memcpy(&v.f, &bits, sizeof bits);
                store.setFloat(key, v.f);
                break;
            }
            case Bool:
                v.b = (u32(take(in, 1)) & 1) != 0;
                store.setBool(key, v.b);
                break;
            case String:
                v.s = std::string(take(in, u32(take(in, 1))));
                store.setString(key, v.s);
                break;
            }
            set[key] = v;
        }
        assert(store.synchronize() || set.empty());
    }

    // Where each entry's bytes lie: magic, format, count, then per key in
    // order its length, the key, the kind, the value's length, the value and
    // the 32-byte signature.
    std::string file = readAll(path);
    std::map<std::string, std::pair<size_t, size_t>> span;
    size_t at = 12;
    for (const auto& [key, v] : set)
    {
        const size_t value = v.kind == String ? v.s.size() : (v.kind == Bool ? 1 : 4);
        const size_t end = at + 4 + key.size() + 1 + 4 + value + 32;
        span[key] = {at, end};
        at = end;
    }
    assert(set.empty() || at == file.size());

    const bool changed = mask != 0 && !file.empty();
    const size_t pos = file.empty() ? 0 : where % file.size();
    if (changed)
    {
        file[pos] = char(uint8_t(file[pos]) ^ mask);
        writeAll(path, file);
    }

    sys::SignedStore store(path);
    store.setSecret(kSecret);
    for (const std::string& key : store.keys())
        if (readsValid(store, key))
            assert(set.count(key) && readsAs(store, key, set.at(key)));
    for (const auto& [key, v] : set)
    {
        const bool hit = changed && pos >= span[key].first && pos < span[key].second;
        if (!changed)
            assert(readsAs(store, key, v));
        if (hit)
            assert(!readsValid(store, key));
    }
    return 0;
}
