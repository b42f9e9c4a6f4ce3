#pragma once
// Settings that every copy of the game shares but that are not compiled in:
// "key = value" lines of "zandrel.conf" in the settings folder ('#' begins a
// comment line), each of which an environment variable "ZANDREL_<KEY>" (the
// key upper-cased) overrides. Values may be secrets: nothing here logs them.

#include <optional>
#include <string>
#include <string_view>

namespace sys
{

// The value of key in the conf file at confPath, or nullopt when the file or
// the key is missing. The last line with the key wins; spaces around the key
// and the value are dropped.
std::optional<std::string> readSetting(const std::string& confPath, std::string_view key);

// The setting from the environment, else from "<settings folder>zandrel.conf",
// else the fallback. Read afresh on every call. Each line of the file that is
// not "key = value", names no setting of the game, or gives a known one a
// value it cannot take, is warned of once, by its line number; an
// environment variable with a value its setting cannot take, once by its
// name, and again only once its value has changed.
std::string setting(std::string_view key, std::string_view fallback);

// A switch's text: "1", "true", "yes" or "on" is on, "0", "false", "no" or
// "off" is off (any case); anything else is neither.
std::optional<bool> settingSwitch(std::string_view value);

// The password of level packages ("level_package_password"). The online
// level service opens packages with it, so every installation must agree on
// it; the default is the shared one.
inline constexpr std::string_view kDefaultLevelPackagePassword = "q7kz3v9mx4tb6w";
std::string levelPackagePassword();

} // namespace sys
