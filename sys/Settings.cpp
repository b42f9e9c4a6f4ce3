/*
 * Looks a setting up in the environment, then in zandrel.conf, then in the caller's fallback,
 * taking the first that is not empty. The file is read as text and walked line by line by one
 * parser, which serves both the lookup and the warnings, so the two agree on what a line means.
 * The checks only warn: a value that does not fit is still returned, and the code that uses it
 * decides what to do. The only state kept between calls is what was last checked, guarded by
 * mutexes.
 */
#include "sys/Settings.h"

#include "sys/DataFolders.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "xt/base/AsciiCase.h"
#include "xt/base/Log.h"

namespace sys
{
namespace
{

std::string_view trimmed(std::string_view s)
{
    // The newline is not in the set because lines are split at it; the carriage return is, so a
    // file with CRLF line ends reads the same.
    const char* ws = " \t\r";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    // A non-blank character exists here, so find_last_not_of cannot return npos.
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// "player_name" becomes "ZANDREL_PLAYER_NAME". The cast matters: toupper is undefined for a
// negative char.
std::string environmentName(std::string_view key)
{
    std::string name = "ZANDREL_";
    for (const char c : key)
        name += char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

struct ConfLine
{
    enum class Kind
    {
        Nothing, // blank, or a comment
        Setting,
        NotASetting, // no '=', or nothing before it
    } kind = Kind::Nothing;
    // Key and value are views into the parsed text, which must outlive the ConfLine.
    std::string_view key;
    std::string_view value;
};

ConfLine parseLine(std::string_view line)
{
    const std::string_view l = trimmed(line);
    if (l.empty() || l.front() == '#')
        return {};
    // Only the first '=' splits, so "a = b=c" has the value "b=c". A '#' after the start of the
    // line belongs to the value.
    const size_t eq = l.find('=');
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : trimmed(l.substr(0, eq));
    // A line without '=' also ends here, so eq + 1 below is only computed from a real position.
    if (key.empty())
        return {ConfLine::Kind::NotASetting, {}, {}};
    return {ConfLine::Kind::Setting, key, trimmed(l.substr(eq + 1))};
}

// Calls each(number, line) for the file's lines, counted from 1.
template <typename Each> void forEachLine(std::string_view text, Each each)
{
    // Blank and comment lines are counted too, so the numbers match an editor's. A newline at the
    // very end starts no further line: "a=1\n" gives one call.
    int number = 0;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        each(++number, parseLine(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

// The scan does not stop at a match, so a later line replaces an earlier one. "key =" gives an
// empty string, not nullopt; setting() treats the two alike, readSetting() does not.
std::optional<std::string> valueIn(std::string_view text, std::string_view key)
{
    std::optional<std::string> value;
    forEachLine(text,
                [&](int, const ConfLine& line)
                {
                    if (line.kind == ConfLine::Kind::Setting && line.key == key)
                        value = std::string(line.value);
                });
    return value;
}

// Fails only when the file does not open; an empty file is a success with empty text.
bool readText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool isSwitch(std::string_view value)
{
    return settingSwitch(value).has_value();
}

// The device table's classes (platform/DeviceClass.h).
bool isDeviceClass(std::string_view value)
{
    // The whole text must be the number: "7" fits, while "7a" stops early and "+7" does not parse,
    // as from_chars takes no plus sign.
    int number = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    return ec == std::errc() && end == value.data() + value.size() && number >= 0 && number <= 19;
}

// The transport speaks HTTP and HTTPS only; an address without a scheme is
// taken as HTTP.
bool isHttpAddress(std::string_view value)
{
    const std::string v = xt::asciiLower(value);
    return v.find("://") == std::string::npos || v.starts_with("http://") || v.starts_with("https://");
}

bool hasOnePlaceholder(std::string_view value)
{
    const size_t first = value.find("%s");
    // The second search starts after the first "%s"; at the end of the text it finds nothing,
    // which is the case that fits.
    return first != std::string_view::npos && value.find("%s", first + 2) == std::string_view::npos;
}

// Every key the game reads, with what it takes when not every value will do.
struct KnownSetting
{
    std::string_view key;
    // Null when every value will do; takes is then null too and must not be printed.
    bool (*fits)(std::string_view value);
    const char* takes; // and what a value that does not fit leaves
};

// A key missing here still works through setting(), but its line in the file is reported as no
// setting of the game. Keys are compared exactly, so they stay in lower case.
constexpr KnownSetting kKnownSettings[] = {
    {"device_class", isDeviceClass, "a class from 0 to 19; with this value the detected class is used"},
    {"fullscreen", isSwitch, "1, true, yes or on, or 0, false, no or off; this value means off"},
    {"level_package_password", nullptr, nullptr},
    {"levels_server_url", isHttpAddress, "an http:// or https:// address; nothing downloads from this one"},
    {"player_name", nullptr, nullptr},
    {"share_post_url", hasOnePlaceholder,
     "a share page's address with one %s; with this one no post is offered"},
    {"upload_server_url", isHttpAddress, "an http:// or https:// address; nothing uploads to this one"},
    {"web_site_url", nullptr, nullptr},
};

const KnownSetting* knownSetting(std::string_view key)
{
    for (const KnownSetting& known : kKnownSettings)
        if (known.key == key)
            return &known;
    return nullptr;
}

// Values may be secrets: no warning quotes one.
void warnOfUnfitValue(const std::string& where, const KnownSetting& known)
{
    // The key is a string_view with no promised terminator, hence the explicit length.
    xt::logPrintf("[WARN] %s: %.*s takes %s\n", where.c_str(), int(known.key.size()), known.key.data(),
                  known.takes);
}

// One warning for each line the game cannot use. setting() reads the file on
// every call, so a text is checked once, and again only once it has changed.
void warnOfUnusableLines(const std::string& path, const std::string& text)
{
    // Held through the logging as well, so two threads reading the same new text do not both warn.
    static std::mutex mutex;
    static std::string checkedPath;
    static std::string checkedText;
    std::lock_guard<std::mutex> lock(mutex);
    if (path == checkedPath && text == checkedText)
        return;
    // Only the latest text is remembered, so going back to an earlier faulty one warns again.
    checkedPath = path;
    checkedText = text;
    forEachLine(text,
                [&](int number, const ConfLine& line)
                {
                    if (line.kind == ConfLine::Kind::NotASetting)
                    {
                        xt::logPrintf("[WARN] %s line %d is not a \"key = value\" line; it is ignored\n",
                                      path.c_str(), number);
                        return;
                    }
                    if (line.kind != ConfLine::Kind::Setting)
                        return;
                    const KnownSetting* known = knownSetting(line.key);
                    if (!known)
                        xt::logPrintf(
                            "[WARN] %s line %d: \"%.*s\" is not a setting of the game; it is ignored\n",
                            path.c_str(), number, int(line.key.size()), line.key.data());
                    else if (known->fits && !line.value.empty() && !known->fits(line.value))
                        warnOfUnfitValue(path + " line " + std::to_string(number), *known);
                });
}

// What the environment variable name gives key (none when unset or empty),
// checked as a line of the file is: once for each value it takes.
void warnOfAnUnfitEnvironmentValue(const std::string& name, std::string_view key, const char* value)
{
    const KnownSetting* known = knownSetting(key);
    if (!known || !known->fits)
        return;
    static std::mutex mutex;
    static std::map<std::string, std::string> checked; // the value each name had when last read
    std::lock_guard<std::mutex> lock(mutex);
    // Forgetting an unset variable means that the same unfit value warns again when it is set
    // anew.
    if (!value || value[0] == '\0')
    {
        checked.erase(name);
        return;
    }
    // first is true for a name not seen before, which goes straight on to the check; otherwise
    // only a changed value does.
    const auto [at, first] = checked.try_emplace(name, value);
    if (!first && at->second == value)
        return;
    at->second = value;
    if (!known->fits(value))
        warnOfUnfitValue("Environment variable " + name, *known);
}

} // namespace

std::optional<std::string> readSetting(const std::string& confPath, std::string_view key)
{
    std::string text;
    if (!readText(confPath, text))
        return std::nullopt;
    return valueIn(text, key);
}

std::string setting(std::string_view key, std::string_view fallback)
{
    const std::string name = environmentName(key);
    const char* env = std::getenv(name.c_str());
    warnOfAnUnfitEnvironmentValue(name, key, env);
    if (env && env[0] != '\0')
        return env;
    // The file name is appended directly, so the folder has to end with its separator.
    const std::string folder = dataFolders().settings;
    if (folder.empty())
        return std::string(fallback);
    const std::string path = folder + "zandrel.conf";
    std::string text;
    if (!readText(path, text))
        return std::string(fallback);
    // Checks every line, not just the one for key, so one lookup reports all the file's problems.
    warnOfUnusableLines(path, text);
    if (auto v = valueIn(text, key); v && !v->empty())
        return *v;
    return std::string(fallback);
}

std::optional<bool> settingSwitch(std::string_view value)
{
    // Nothing is trimmed here: values from the file arrive trimmed, but " on" from the environment
    // matches neither list.
    const std::string v = xt::asciiLower(value);
    if (v == "1" || v == "true" || v == "yes" || v == "on")
        return true;
    if (v == "0" || v == "false" || v == "no" || v == "off")
        return false;
    return std::nullopt;
}

std::string levelPackagePassword()
{
    return setting("level_package_password", kDefaultLevelPackagePassword);
}

} // namespace sys
