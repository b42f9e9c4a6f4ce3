#pragma once
// The online services on the game's real HTTP client beside a whole race:
// frames run as the game's loop runs them, with the network's results
// delivered between them.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/whole_race/WholeRace.h"
#include "platform/Wiring.h"
#include "platform/online/LevelUpload.h"
#include "platform/online/OnlineLevels.h"
#include "state/GameData.h"
#include "state/LevelCode.h"
#include "sys/Alert.h"
#include "sys/HttpClient.h"
#include "sys/Settings.h"
#include "world/OnlineLevelServices.h"

namespace online_test
{

struct Online
{
    explicit Online(GameData& g, const std::string& url)
        : http(sys::makeCurlTransport()), service(g, http, settings(url)), uploader(g, service),
          wiring({&service, &uploader})
    {
    }
    static OnlineSettings settings(const std::string& url)
    {
        OnlineSettings s;
        s.levelsServerUrl = s.uploadServerUrl = url;
        s.packagePassword = sys::levelPackagePassword();
        return s;
    }
    sys::HttpClient http;
    OnlineLevelService service;
    LevelUploader uploader;
    ServiceWiring wiring;
};

// Runs frames with buttons held until done() holds or maxFrames have run.
inline bool runOnline(wholerace::WholeRace& race, Online& online, uint16_t buttons, int32_t maxFrames,
                      const std::function<bool(const GameData&)>& done)
{
    for (int32_t i = 0; i < maxFrames; ++i)
    {
        online.http.deliver();
        if (done(race.game()))
            return true;
        race.frame(buttons);
        if (online.http.pending() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done(race.game());
}

// What typing a code in the code tab does: the level of that code opened
// for a race.
inline void openTypedCode(wholerace::WholeRace& race, const std::string& code)
{
    GameData& g = race.game();
    g.online_unofficial_level = 1;
    g.online_id = decodeLevelCode(code);
    g.online_ids = code;
    g.online_name.clear();
    g.online_edit = false;
    g.menu_levels_tab = 4;
    openOnlineLevel(g, race.engine(), g.online_id, false);
}

inline std::string alertTitle()
{
    const sys::Alert* a = sys::AlertCenter::instance().current();
    return a ? a->title : "";
}

} // namespace online_test
