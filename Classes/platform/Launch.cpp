/*
 * Turns the command line into launch options, and the options into the first values of the game
 * state. A link's text goes through one chain: linkHost cuts out the host, linkRefusal judges it,
 * and a code exists exactly when there is no reason to refuse. didFinishLaunching comes last,
 * since it works from the machine name and chosen class that launchOptions gathers.
 */
#include "platform/Launch.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "state/GameData.h"
#include "state/LevelCode.h"
#include "sys/Settings.h"
#include "xt/base/AsciiCase.h"
#include "xt/base/Log.h"

namespace
{

bool isCodeCharacter(char c)
{
    return levelCodeAlphabet.find(c) != std::string_view::npos;
}

std::string machineIdentifier()
{
    utsname names{};
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

} // namespace

std::string printableText(std::string_view text, size_t longest)
{
    std::string out;
    // The cast matters where char is signed: bytes from 0x80 up would be negative, fall below 0x20
    // and turn into '?'. With the default limit, 100 characters come out as 80 and three dots.
    for (const char c : text.substr(0, longest))
        out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    if (text.size() > longest)
        out += "...";
    return out;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    // Reading goes on after a mistake, so a second link leaves the first in place, and error tells
    // of the last mistake.
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help")
            line.help = true;
        else if (arg.find("://") == std::string_view::npos)
            line.error = "not a level link: " + std::string(arg);
        else if (!line.link.empty())
            line.error = "only one level link is taken";
        else
            line.link = arg;
    }
    return line;
}

std::string linkHost(std::string_view url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    rest = rest.substr(0, rest.find(':'));
    return xt::asciiLower(rest);
}

std::string levelLinkCode(std::string_view url)
{
    std::string host = linkHost(url);
    return linkRefusal(url).empty() ? host : std::string();
}

std::string linkRefusal(std::string_view url)
{
    if (url.find("://") == std::string_view::npos)
        return "it is not a link (no \"://\")";
    const std::string host = linkHost(url);
    if (host.empty())
        return "it names no level code";
    // Characters are judged before length, so a host that fails both tests is refused for its
    // characters. The length message below can then print the host bare.
    if (!std::all_of(host.begin(), host.end(), isCodeCharacter))
        return "its level code \"" + printableText(host) +
               "\" holds a character no level code has (codes use a-z without l, and 2-9)";
    if (host.size() < 4)
        return "its level code \"" + host + "\" is shorter than 4 characters";
    return {};
}

std::string linkRefusalSentence(std::string_view url)
{
    const std::string why = linkRefusal(url);
    if (why.empty())
        return why;
    return "The level link \"" + printableText(url) + "\" is not opened: " + why;
}

std::string linkRefusalLine(std::string_view url)
{
    const std::string sentence = linkRefusalSentence(url);
    return sentence.empty() ? sentence : "[WARN] " + sentence + "\n";
}

bool settingIsOn(std::string_view value)
{
    return sys::settingSwitch(value).value_or(false);
}

LaunchOptions launchOptions(std::string url)
{
    LaunchOptions o;
    o.url = std::move(url);
    o.machine = machineIdentifier();
    // A value that is no class leaves the detected one; sys::setting has
    // warned of it, naming the variable or the file's line it came from.
    const std::string chosen = sys::setting("device_class", "");
    int32_t number = -1;
    const auto [end, ec] = std::from_chars(chosen.data(), chosen.data() + chosen.size(), number);
    DeviceClass ignored;
    // The whole text has to be a number: "7x" parses as 7, but end then stops at the x and the
    // setting is dropped. Only the lookup's result counts here; didFinishLaunching looks the class
    // up again.
    if (!chosen.empty() && ec == std::errc() && end == chosen.data() + chosen.size() &&
        deviceClassByNumber(number, &ignored))
        o.deviceClass = number;
    return o;
}

DeviceClass didFinishLaunching(GameData& g, const LaunchOptions& options)
{
    g.gameStarted = false;
    g.run_online = false;
    g.run_online_id = -1;
    g.run_online_code.clear();

    // The link is only remembered here; the second start-up frame opens it.
    // One that is no level link starts the game as it would start without.
    if (!options.url.empty())
        if (const std::string refused = linkRefusalLine(options.url); !refused.empty())
            xt::logPrintf("%s", refused.c_str());
    // An empty url also comes through here and yields no code, so the run_online fields keep the
    // values set above.
    const std::string host = levelLinkCode(options.url);
    if (!host.empty())
    {
        g.run_online = true;
        g.run_online_id = decodeLevelCode(host);
        g.run_online_code = host;
    }

    g.iRetina = false;
    g.gc_available = false;
    g.gc_authenticated = false;
    g.iPad = options.tablet;

    DeviceClass device = classifyDevice(options.machine);
    // A chosen class replaces the detected one before any flag is copied, so the log line and the
    // flags agree.
    if (options.deviceClass)
        deviceClassByNumber(*options.deviceClass, &device);
    xt::logPrintf("Detected device = %s\n", device.name);

    g.video_sharing_enabled = device.video_sharing_enabled;
    g.iRetina = device.iRetina;
    g.shadows_on = device.shadows_on;
    g.msaa_on = device.msaa_on;
    g.shadowmaps_on = false;
    g.deviceIsIphone4S = device.deviceIsIphone4S;

    // The window opens in landscape-right.
    g.flip_screen = true;
    // The leaderboard service signs in once it is installed (app/main.cpp);
    // the video service needs no client identifier: the desktop's records nothing.
    return device;
}
