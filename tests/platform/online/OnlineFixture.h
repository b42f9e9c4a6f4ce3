#pragma once
// A game state with an engine block in fresh folders, the online service on
// an HTTP client, and small level files and packages to serve.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Wiring.h"
#include "platform/online/LevelCache.h"
#include "platform/online/OnlineLevels.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "sys/Alert.h"
#include "sys/HttpClient.h"
#include "sys/Settings.h"
#include "world/LevelFile.h"
#include "world/LevelPackage.h"

namespace online_test
{

inline std::string levelFile(const std::string& name, const std::string& creator = "")
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    if (!name.empty())
        xml += "\t<key>levelName</key>\n\t<string>" + name + "</string>\n";
    if (!creator.empty())
        xml += "\t<key>levelCreator</key>\n\t<string>" + creator + "</string>\n";
    xml += "\t<key>level_theme</key>\n\t<integer>2</integer>\n</dict>\n</plist>\n";
    return xml;
}

inline std::string package(const std::string& level, const std::string& entry = "level_save_3.dat",
                           std::string_view password = sys::kDefaultLevelPackagePassword)
{
    return *makeLevelPackage(entry, level, std::time(nullptr), password);
}

// An own level's files under its file number, as the editor saves them,
// from a level file's text.
inline void writeOwnLevel(const std::string& documents, int32_t fileNumber, const std::string& dat)
{
    const std::string stem = "level_save_" + std::to_string(fileNumber);
    support::TempDataRoots::writeFile(documents, stem + ".dat", dat);
    support::TempDataRoots::writeFile(documents, stem + ".zip", package(dat, stem + ".dat"));
    // A JPEG's first and last marker around some bytes: what the service checks.
    support::TempDataRoots::writeFile(documents, stem + ".jpg",
                                      std::string("\xff\xd8\xff\xe0") + std::string(40, 'j') + "\xff\xd9");
}

// A level file with the values an upload reads.
inline std::string ownLevelFile(const std::string& name, int32_t theme, int32_t difficulty, int32_t weather)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    if (!name.empty())
        xml += "\t<key>levelName</key>\n\t<string>" + name + "</string>\n";
    xml += "\t<key>level_theme</key>\n\t<integer>" + std::to_string(theme) + "</integer>\n";
    xml += "\t<key>levelDifficulty</key>\n\t<integer>" + std::to_string(difficulty) + "</integer>\n";
    xml += "\t<key>levelWeather</key>\n\t<integer>" + std::to_string(weather) + "</integer>\n";
    return xml + "</dict>\n</plist>\n";
}

inline bool exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

class OnlineTest : public support::GameStateTest
{
  protected:
    OnlineTest()
    {
        GameData& g = game();
        g.setStartValues();
        g.les_max_count = kSaveSlotCapacity;
        g.game_state = GameState::MainMenu;
        ctx = &createEngine();
        sys::AlertCenter::instance().clear();
    }

    ~OnlineTest() override
    {
        stopService();
        http.reset();
        sys::AlertCenter::instance().clear();
    }

    // The service goes, and with it what it served.
    void stopService()
    {
        wiring.reset();
        service.reset();
    }

    void startService(std::unique_ptr<sys::HttpTransport> transport, const std::string& levelsUrl,
                      const std::string& uploadUrl = "")
    {
        http = std::make_unique<sys::HttpClient>(std::move(transport));
        OnlineSettings settings;
        settings.levelsServerUrl = levelsUrl;
        settings.uploadServerUrl = uploadUrl;
        settings.packagePassword = std::string(sys::kDefaultLevelPackagePassword);
        settings.downloadInactivitySeconds = inactivitySeconds;
        service = std::make_unique<OnlineLevelService>(game(), *http, settings);
        wiring = std::make_unique<ServiceWiring>(OnlineParts{service.get()});
    }

    // What a typed code (or, with byCode false, a list's card) does before it
    // opens the level.
    void openByCode(const std::string& code, int32_t id, bool edit = false, bool byCode = true)
    {
        GameData& g = game();
        g.online_unofficial_level = byCode ? 1 : 0;
        g.online_id = id;
        g.online_ids = code;
        g.online_name.clear();
        g.online_edit = edit;
        g.menu_levels_tab = byCode ? 4 : 2;
        service->openOnlineLevel(g, *ctx, id, edit);
    }

    LevelCachePaths cache(int32_t id) const { return levelCachePaths(ctx->documentsPath.c_str(), id); }

    // The waiting alerts' titles, oldest first.
    static std::vector<std::string> alertTitles()
    {
        std::vector<std::string> titles;
        sys::AlertCenter& c = sys::AlertCenter::instance();
        while (const sys::Alert* a = c.current())
        {
            titles.push_back(a->title);
            if (a->buttons.empty())
                break; // a please-wait dialog: only its raiser takes it down
            c.answer(0);
        }
        return titles;
    }

    const sys::Alert* currentAlert() const { return sys::AlertCenter::instance().current(); }

    EngineContext* ctx = nullptr;
    int32_t inactivitySeconds = 10;
    std::unique_ptr<sys::HttpClient> http;
    std::unique_ptr<OnlineLevelService> service;
    std::unique_ptr<ServiceWiring> wiring; // before the service goes
};

} // namespace online_test
