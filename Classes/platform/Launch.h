#pragma once
// The launch of the game on the desktop, before the window exists: the level
// link of the command line, the device class and the flags it sets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DeviceClass.h"

class GameData;

// What the launch is given.
struct LaunchOptions
{
    std::string url;                    // the level link ("zandrel://CODE"); empty when none
    std::string machine;                // the hardware model identifier (uname's machine field)
    std::optional<int32_t> deviceClass; // chosen by a setting, for testing
    bool tablet = false;                // the desktop is never the tablet idiom
};

// The command line: nothing, or one level link. Help and mistakes are for
// main to print.
struct CommandLine
{
    std::string link;
    bool help = false;
    std::string error; // empty when the line is fine
};
CommandLine parseCommandLine(int argc, const char* const* argv);
inline constexpr const char* kUsage = "usage: zandrel [zandrel://LEVELCODE]";

// The host of a URL, lower-cased: what comes after "://" up to a path, query
// or fragment, without user or port. Empty when there is none.
std::string linkHost(std::string_view url);
// The level code a link carries: its host when that has 4 or more
// characters, every one of them a code character; else empty.
std::string levelLinkCode(std::string_view url);
// Why a link carries no level code, in a few words; empty when it carries one.
std::string linkRefusal(std::string_view url);
// The sentence for a link refused at launch or handed over by a later start:
// the link and the reason; empty when the link is a level link.
std::string linkRefusalSentence(std::string_view url);
// The same as a warning line of the log.
std::string linkRefusalLine(std::string_view url);
// Outside text fit for one line: control characters become '?' and a text
// longer than longest is cut.
std::string printableText(std::string_view text, size_t longest = 80);

// The machine identifier, and the class a "device_class" setting chooses.
LaunchOptions launchOptions(std::string url);

// Whether a setting's text means on ("1", "true", "yes", "on", any case).
bool settingIsOn(std::string_view value);

// The launch's steps on the game state: the start-up and link fields (a link
// that is not a level link is logged and left, as if none was given), the
// device class (printed as "Detected device = %s") with the flags it sets,
// the landscape-right interface and no leaderboard service. Returns the class.
DeviceClass didFinishLaunching(GameData& g, const LaunchOptions& options);
