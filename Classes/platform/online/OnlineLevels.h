#pragma once
// Opening user levels of the online level service: from the download cache
// at once, or by fetching the level's package from the levels server behind a
// please-wait dialog, then playing it or copying it into a save slot for the
// editor. The service is the receiver of every online request the game makes
// and dispatches the results on their tags; other online features (featured
// level, upload) add their own tags through setReplyHandler.
//
// One download runs at a time. An open that arrives meanwhile waits for it
// (the newest one, if several do) and runs once it is over. A download keeps
// what its opener asked for (id, code, name, edit, list tab), so its
// completion never reads fields that a later opener has changed. Main thread
// only; results arrive from HttpClient::deliver between frames.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/HttpClient.h"

class GameData;
struct EngineContext;

// The request tags.
inline constexpr int32_t kTagLevelDownload = 2;
inline constexpr int32_t kTagFeaturedLevel = 3;
inline constexpr int32_t kTagLevelUpload = 10;

inline constexpr const char* kDownloadWaitTitle = "Downloading Level\nPlease Wait...";

struct OnlineSettings
{
    std::string levelsServerUrl; // empty: offline, every request fails at once
    std::string uploadServerUrl;
    std::string packagePassword;
    int32_t downloadInactivitySeconds = 10;
};
// From the settings "levels_server_url", "upload_server_url" and the package password.
OnlineSettings onlineSettingsFromConfig();

// A file name under a server's address: "http://host/levels" and
// "http://host/levels/" both give "http://host/levels/<name>". An empty
// address gives the empty text (offline).
std::string serverFileUrl(std::string_view base, std::string_view name);

class OnlineLevelService final : public sys::HttpReceiver
{
  public:
    using ReplyHandler = std::function<void(GameData&, const sys::HttpResult&, bool ok)>;

    OnlineLevelService(GameData& g, sys::HttpClient& http, OnlineSettings settings);
    ~OnlineLevelService() override;
    OnlineLevelService(const OnlineLevelService&) = delete;
    OnlineLevelService& operator=(const OnlineLevelService&) = delete;

    // Opens the level: the opener has set online_id, online_ids,
    // online_name, online_edit, online_unofficial_level and menu_levels_tab.
    void openOnlineLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit);

    // Sends a request on the service's behalf; its result goes to the
    // handler of its tag. For the featured level and the upload.
    uint64_t send(sys::HttpRequest request);
    void setReplyHandler(int32_t tag, ReplyHandler handler);

    // A please-wait dialog raised for a request; dismissed by the result of
    // that request alone, with ui_alert_action cleared first.
    void showWaitFor(uint64_t request, const std::string& title);

    bool downloading() const { return m_running.has_value(); }
    // Each openOnlineLevel is an open of its own, numbered from 1; the
    // watcher hears of each as it is asked for, with the level's id.
    using OpenWatcher = std::function<void(int32_t id, uint64_t open)>;
    void watchOpens(OpenWatcher watcher) { m_watcher = std::move(watcher); }
    // Whether that open's level is still to come: its download runs, it
    // waits for the download under way, or its level is here and the fade
    // that loads it has not ended. Once it has loaded or failed, never again.
    bool openComing(uint64_t open) const;
    const OnlineSettings& settings() const { return m_settings; }

    void requestFinished(const sys::HttpResult& result) override;
    void requestFailed(const sys::HttpResult& result) override;

  private:
    // What an opener asked for.
    struct Open
    {
        int32_t id = 0;
        bool edit = false;
        std::string code; // online_ids
        std::string name; // online_name
        int32_t tab = 0;
        int32_t unofficial = 0;
        // The opens this one serves: its own, and those of the same level
        // asked for while its download ran.
        std::vector<uint64_t> opens;
    };
    struct Running
    {
        Open open;
        uint64_t request = 0;
        EngineContext* ctx = nullptr;
    };

    Open takeOpen(const GameData& g, int32_t id, bool edit) const;
    void restoreOpen(const Open& open);
    // The open's turn: from the cache, or a download.
    void openNow(EngineContext& ctx, const Open& open);
    void startDownload(EngineContext& ctx, const Open& open);
    // A failed request is warned of, naming its path; one that could not go
    // for want of a server is the offline state, and a service without a
    // featured level answers 404 for it: each said once.
    void logFailure(const sys::HttpResult& result);
    void downloadFinished(const sys::HttpResult& result, bool ok);
    // After a download ends: the open that waited, if any.
    void runWaitingOpen();
    void dismissWaitOf(uint64_t request);

    // The level is in the cache as a level file: list it, then play or edit.
    void registerAndOpen(EngineContext& ctx, const Open& open, bool unpacked);
    void registerLevel(const std::string& dat);
    void play(const Open& open, const std::string& dat);
    void copyForEditing(EngineContext& ctx, const Open& open, const std::string& dat, bool unpacked);
    void downloadFailedAlert(EngineContext& ctx, bool returnToLists);

    GameData& m_g;
    sys::HttpClient& m_http;
    OnlineSettings m_settings;
    std::optional<Running> m_running;
    std::optional<std::pair<Open, EngineContext*>> m_waiting;
    // The level play() started fading in, by its opens and file.
    std::pair<std::vector<uint64_t>, std::string> m_fadingIn;
    uint64_t m_opens = 0;
    OpenWatcher m_watcher;
    std::map<uint64_t, uint64_t> m_waitDialogs; // request -> dialog
    std::map<int32_t, ReplyHandler> m_handlers;
    std::map<uint64_t, std::string> m_paths; // request -> the path the log names it by
    // Offline is the normal state: each missing server is said once, not
    // warned of at every request.
    bool m_saidNoLevelsServer = false;
    bool m_saidNoUploadServer = false;
    bool m_saidNoFeaturedLevel = false;
};
