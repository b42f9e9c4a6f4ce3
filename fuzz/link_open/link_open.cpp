// Any bytes as a level link that reaches the game: while it runs (on the
// main menu) and before it has started. The first byte chooses which; the
// rest is the link.
//
// A link is taken only when its host is four or more characters, every one
// a code character (either case): then the game holds that host in lower
// case, the id it decodes to, and, while running, opens it as a level
// reached by code, once, keeping gameStarted. Any other link changes
// nothing and opens nothing. A plain "zandrel://HOST" link is taken exactly
// when its host qualifies. Opening a level found nowhere on the machine
// starts its download from the level service: exactly one, of "<id>.zip".

#include "fuzz/support/TempFolder.h"
#include "platform/online/LevelLinks.h"
#include "platform/online/OnlineLevels.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/LevelCode.h"
#include "sys/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr int64_t kTop = 2147483647;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool codeCharacter(char c)
{
    return levelCodeAlphabet.find(char(std::tolower(static_cast<unsigned char>(c)))) !=
           std::string_view::npos;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Base 33, the last character least significant, clamped to the top of int32.
int32_t idOf(const std::string& code)
{
    int64_t v = 0;
    for (const char c : code)
    {
        v = v * 33 + int64_t(levelCodeAlphabet.find(c));
        if (v >= kTop)
            return int32_t(kTop);
    }
    return int32_t(v);
}

constexpr const char* kLevelsServer = "http://levels.fuzz";

// The downloads started, none of which ever ends.
std::vector<std::string>& downloads()
{
    static std::vector<std::string> urls;
    return urls;
}

class RecordingTransport final : public sys::HttpTransport
{
  public:
    bool start(uint64_t, const sys::HttpRequest& request, sys::HttpTransferSink&) override
    {
        downloads().push_back(request.url);
        return true;
    }
    void poll(std::vector<sys::HttpTransferEnd>&) override {}
    void cancel(uint64_t) override {}
};

// Fields a link may write, set to values no link gives.
void markFields(GameData& g)
{
    g.run_online = false;
    g.run_online_id = -1;
    g.run_online_code = "-";
    g.online_id = -5;
    g.online_ids = "-";
    g.online_name = "before";
    g.online_edit = true;
    g.online_unofficial_level = 0;
    g.menu_levels_tab = 1;
    g.game_state = GameState::MainMenu;
    g.gameStarted = true;
    g.settings_menu_on = true;
    g.moregames_menu_on = true;
    g.about_on = true;
    downloads().clear();
}

bool untouched(const GameData& g)
{
    return !g.run_online && g.run_online_id == -1 && g.run_online_code == "-" && g.online_id == -5 &&
           g.online_ids == "-" && g.online_name == "before" && g.online_edit &&
           g.online_unofficial_level == 0 && g.menu_levels_tab == 1 && g.game_state == GameState::MainMenu &&
           g.gameStarted && g.settings_menu_on && g.moregames_menu_on && g.about_on && downloads().empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static EngineContext& ctx = []() -> EngineContext&
    {
        EngineContext& made = EngineContext::create();
        made.documentsPath = (fuzz::makeTempFolder("link-open") + "/").c_str();
        return made;
    }();
    static sys::HttpClient http(std::make_unique<RecordingTransport>());

    const bool running = (data[0] & 1) != 0;
    const std::string_view url(reinterpret_cast<const char*>(data + 1), size - 1);
    GameData& g = GameData::instance();
    markFields(g);
    if (running)
    {
        OnlineLevelService online(g, http, OnlineSettings{kLevelsServer, "", "", 10});
        check(handleOpenURL(online, g, ctx, url));
    }
    else
    {
        rememberLaunchLink(g, url);
    }

    // Where a plain link's host is beyond doubt, the rule is checked both ways.
    const std::string_view scheme = "zandrel://";
    const std::string_view host = url.substr(std::min(url.size(), scheme.size()));
    const bool plain =
        url.substr(0, scheme.size()) == scheme && host.find_first_of("/?#@:") == std::string_view::npos;
    const bool qualifies = host.size() >= 4 && std::all_of(host.begin(), host.end(), codeCharacter);
    if (plain)
        check(g.run_online == qualifies);

    if (!g.run_online)
    {
        check(untouched(g));
        return 0;
    }
    // Taken: the code is a host of the link, in lower case.
    const std::string code = g.run_online_code;
    check(code.size() >= 4 &&
          std::all_of(code.begin(), code.end(),
                      [](char c) { return levelCodeAlphabet.find(c) != std::string_view::npos; }));
    const std::string l = lower(url);
    const size_t at = l.find(code);
    check(at != std::string::npos);
    if (plain)
        check(code == lower(host));
    check(g.run_online_id == idOf(code));
    if (!running)
    {
        check(g.online_id == -5 && g.online_ids == "-" && g.menu_levels_tab == 1 && downloads().empty());
        return 0;
    }
    check(g.online_unofficial_level == 1 && g.online_id == g.run_online_id && g.online_ids == code);
    check(g.online_name.empty() && !g.online_edit && g.menu_levels_tab == 4);
    check(!g.settings_menu_on && !g.moregames_menu_on && !g.about_on);
    check(g.game_state == GameState::MainMenu && g.gameStarted);
    check(downloads() == std::vector<std::string>{std::string(kLevelsServer) + "/" +
                                                  std::to_string(g.run_online_id) + ".zip"});
    return 0;
}
