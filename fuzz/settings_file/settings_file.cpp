// Any bytes as the settings file "zandrel.conf". The first byte chooses:
// bit 0 set, the rest is the file as it stands and the key asked for is the
// one the next byte names from a short list; clear, the rest describes
// settings (a key and a value each, with the spaces, tabs, comment lines,
// blank lines and line endings around them that people write), and the file
// is written from them.
//
// A value read never holds a line break and has no space, tab or CR at its
// ends. A setting written reads back as the last value written for its key,
// whatever surrounds it; a key never written reads as nothing. The game's
// own read of the file (which also warns of each line it cannot use) gives
// the same value.

#include "fuzz/support/TempFolder.h"
#include "sys/Settings.h"

#include <sys/stat.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace
{

constexpr std::string_view kKeys[] = {
    "levels_server_url", "upload_server_url", "player_name", "level_package_password", "device_class",
    "share_post_url",    "web_site_url",      "a",           "levels_server_url2",     "never_written"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

void writeAll(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    assert(out);
}

// The characters a value may hold inside: anything but a line break or NUL.
bool valueCharacter(char c)
{
    return c != '\n' && c != '\r' && c != '\0';
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The file the game itself reads: the settings folder is the run's own.
std::string gameSettingsFile()
{
    const std::string home = fuzz::makeTempFolder("settings");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    [[maybe_unused]] const int made = mkdir((home + "/zandrel").c_str(), 0700);
    assert(made == 0);
    return home + "/zandrel/zandrel.conf";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = gameSettingsFile();
    if (size < 2)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

    if (data[0] & 1)
    {
        writeAll(path, rest);
        const std::string_view key = kKeys[data[1] % kKeyCount];
        const std::optional<std::string> v = sys::readSetting(path, key);
        if (v)
        {
            assert(v->find('\n') == std::string::npos);
            assert(v->empty() || (!blank(v->front()) && !blank(v->back())));
        }
        // The game's read, which checks every line of the file as well,
        // agrees with it; an empty value leaves the fallback.
        [[maybe_unused]] const std::string game = sys::setting(key, "(fallback)");
        assert(game == (v && !v->empty() ? *v : std::string("(fallback)")));
        return 0;
    }

    // Each setting: a byte for the key and its surroundings, then a value of
    // up to the next NUL, kept to the characters a one-line value has.
    std::map<std::string_view, std::string> last;
    std::string file;
    const char* ends[] = {"\n", "\r\n"};
    size_t at = 0;
    uint8_t style = data[1];
    while (at < rest.size())
    {
        const uint8_t pick = uint8_t(rest[at++]);
        const size_t nul = rest.find('\0', at);
        std::string value(rest.substr(at, nul == std::string_view::npos ? std::string_view::npos : nul - at));
        at = nul == std::string_view::npos ? rest.size() : nul + 1;
        std::erase_if(value, [](char c) { return !valueCharacter(c); });
        while (!value.empty() && blank(value.front()))
            value.erase(value.begin());
        while (!value.empty() && blank(value.back()))
            value.pop_back();

        const std::string_view key = kKeys[pick % (kKeyCount - 1)];
        const char* end = ends[(pick >> 7) & 1];
        if (style & 1)
            file += std::string("# ") + std::string(key) + " = commented out" + end;
        if (style & 2)
            file += end;
        file += (pick & 8) ? " \t" : "";
        file += key;
        file += (pick & 16) ? " = " : "=";
        file += (pick & 32) ? "\t" : "";
        file += value;
        file += (pick & 64) ? " \t" : "";
        file += end;
        last[key] = value;
        style = uint8_t(style >> 2 | style << 6);
    }
    writeAll(path, file);
    for (const std::string_view key : kKeys)
    {
        const std::optional<std::string> v = sys::readSetting(path, key);
        const auto it = last.find(key);
        if (it == last.end())
            assert(!v);
        else
            assert(v && *v == it->second);
    }
    return 0;
}
