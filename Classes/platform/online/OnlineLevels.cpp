/*
 * Takes an open request for an online level and carries it to a level fading in or an editor copy.
 * The cache is tried first: an unpacked level opens at once, a stored package is unpacked, and
 * otherwise a download starts, whose result comes back through requestFinished or requestFailed.
 * The game's online fields are shared with later openers, so each open carries a snapshot that is
 * written back before its result is used. Requests with other tags go to registered handlers, and
 * dialogs and log paths are kept by request id.
 */
#include "platform/online/OnlineLevels.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/online/LevelCache.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "sys/Settings.h"
#include "world/LevelFile.h"
#include "world/LevelLoadingAssets.h"
#include "world/LevelPackage.h"
#include "xt/base/AsciiCase.h"
#include "xt/base/Log.h"

namespace
{

constexpr int32_t kFadeLoadLevel = 2;
constexpr int32_t kFadeEditSlot = 3;

// What the log names a request by: its address past the server's host and
// short of its query, so neither a user and password in the address nor a
// token in the query are written.
std::string requestPath(std::string_view url)
{
    if (url.empty())
        return "(no address)";
    // The query goes first, so that a slash or "://" inside it can't be taken for part of the
    // address.
    url = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = url.find("://");
    const size_t path = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    return path == std::string_view::npos ? "/" : std::string(url.substr(path));
}

} // namespace

OnlineSettings onlineSettingsFromConfig()
{
    OnlineSettings s;
    s.levelsServerUrl = sys::setting("levels_server_url", "");
    s.uploadServerUrl = sys::setting("upload_server_url", "");
    s.packagePassword = sys::levelPackagePassword();
    return s;
}

std::string serverFileUrl(std::string_view base, std::string_view name)
{
    if (base.empty())
        return {};
    std::string url(base);
    if (url.back() != '/')
        url += '/';
    return url + std::string(name);
}

OnlineLevelService::OnlineLevelService(GameData& g, sys::HttpClient& http, OnlineSettings settings)
    : m_g(g), m_http(http), m_settings(std::move(settings))
{
}

OnlineLevelService::~OnlineLevelService()
{
    // The client reports to this object, so its requests are withdrawn before it goes. No result
    // will then come to dismiss the open dialogs, hence the loop.
    m_http.cancelAll(*this);
    for (const auto& [request, dialog] : m_waitDialogs)
        m_g.dismissWaitAlert(dialog);
}

// Snapshots the game's fields as the opener set them; opens stays empty for openOnlineLevel to
// fill in.
OnlineLevelService::Open OnlineLevelService::takeOpen(const GameData& g, int32_t id, bool edit) const
{
    return Open{id, edit, g.online_ids, g.online_name, g.menu_levels_tab, g.online_unofficial_level, {}};
}

void OnlineLevelService::restoreOpen(const Open& open)
{
    m_g.online_id = open.id;
    m_g.online_edit = open.edit;
    m_g.online_ids = open.code;
    m_g.online_name = open.name;
    m_g.menu_levels_tab = open.tab;
    m_g.online_unofficial_level = open.unofficial;
}

void OnlineLevelService::openOnlineLevel(GameData& g, EngineContext& ctx, int32_t id, bool edit)
{
    Open open = takeOpen(g, id, edit);
    // The number is raised before the watcher hears it, so the watcher gets the very number that
    // openComing later accepts.
    open.opens = {++m_opens};
    if (m_watcher)
        m_watcher(id, m_opens);
    if (m_running)
    {
        // The download's completion runs on what its own opener asked for;
        // this one waits its turn, unless it asks for the very same thing.
        if (m_running->open.id == id && m_running->open.edit == edit)
        {
            // The newest ask wins even when it is for the running level: with 5 downloading and 7
            // waiting, asking for 5 again drops 7, and openComing turns false for 7's opens.
            m_waiting.reset();
            m_running->open.opens.push_back(m_opens);
            return;
        }
        // The newest waits; asking again for the level that waits serves
        // the earlier asks too.
        if (m_waiting && m_waiting->first.id == id && m_waiting->first.edit == edit)
            open.opens.insert(open.opens.begin(), m_waiting->first.opens.begin(),
                              m_waiting->first.opens.end());
        // Replaces whatever waited. If open 2 waits for level 7 and open 3 asks for level 7 too,
        // the entry holds opens 2 and 3 with the code and name of the newer ask.
        m_waiting = std::make_pair(open, &ctx);
        return;
    }
    openNow(ctx, open);
}

void OnlineLevelService::openNow(EngineContext& ctx, const Open& open)
{
    const LevelCachePaths paths = levelCachePaths(ctx.documentsPath.c_str(), open.id);
    // A level found in the cache leaves the link's flag as it was: only a
    // completed download clears it.
    if (fileExists(paths.dat))
    {
        registerAndOpen(ctx, open, false);
        return;
    }
    if (fileExists(paths.zip))
    {
        if (isZipValid(paths.zip))
        {
            // A package left in the cache is unpacked without the network. If that fails, this
            // open ends with the alert and starts no download.
            if (unpackCachedPackage(paths, m_settings.packagePassword))
                registerAndOpen(ctx, open, true);
            else
                downloadFailedAlert(ctx, false);
            return;
        }
        ::unlink(paths.zip.c_str());
    }
    startDownload(ctx, open);
}

bool OnlineLevelService::openComing(uint64_t open) const
{
    const auto serves = [open](const std::vector<uint64_t>& opens)
    { return std::find(opens.begin(), opens.end(), open) != opens.end(); };
    if ((m_running && serves(m_running->open.opens)) || (m_waiting && serves(m_waiting->first.opens)))
        return true;
    // The fade counts only while it is a level-loading fade for the same file; if another level
    // has been set to load since, the path differs and the open is no longer coming.
    return serves(m_fadingIn.first) && m_g.fade_in && m_g.fade_function == kFadeLoadLevel &&
           m_g.loadlevel_a_file_path == m_fadingIn.second;
}

void OnlineLevelService::startDownload(EngineContext& ctx, const Open& open)
{
    const LevelCachePaths paths = levelCachePaths(ctx.documentsPath.c_str(), open.id);
    sys::HttpRequest request;
    // The package is named by the level's id alone, so id 42 asks for "42.zip" under the server's
    // address.
    request.url = serverFileUrl(m_settings.levelsServerUrl, std::to_string(open.id) + ".zip");
    request.tag = kTagLevelDownload;
    request.context = open.id;
    request.inactivitySeconds = m_settings.downloadInactivitySeconds;
    request.maxReplyBytes = kMaxLevelPackageBytes;
    if (!request.url.empty() && makeFolders(paths.dir))
        request.destination = paths.zip;
    else
        request.url.clear(); // offline, or no cache folder: the failure path at once

    const uint64_t id = send(std::move(request));
    // Set only once send has given the id, which relies on results arriving later through deliver:
    // downloadFinished drops a result whose id isn't the one held here.
    m_running = Running{open, id, &ctx};
    showWaitFor(id, kDownloadWaitTitle);
}

uint64_t OnlineLevelService::send(sys::HttpRequest request)
{
    // Taken before the request is moved away, since its address can't be read afterwards.
    std::string path = requestPath(request.url);
    const uint64_t id = m_http.send(std::move(request), *this);
    m_paths[id] = std::move(path);
    return id;
}

void OnlineLevelService::setReplyHandler(int32_t tag, ReplyHandler handler)
{
    m_handlers[tag] = std::move(handler);
}

void OnlineLevelService::showWaitFor(uint64_t request, const std::string& title)
{
    // A request has at most one dialog; a second call replaces the first instead of leaving it up
    // with nothing to dismiss it.
    dismissWaitOf(request);
    m_waitDialogs[request] = m_g.showWaitAlert(title, "");
}

void OnlineLevelService::dismissWaitOf(uint64_t request)
{
    const auto it = m_waitDialogs.find(request);
    if (it == m_waitDialogs.end())
        return;
    m_g.dismissWaitAlert(it->second);
    m_waitDialogs.erase(it);
}

void OnlineLevelService::requestFinished(const sys::HttpResult& result)
{
    m_paths.erase(result.id);
    dismissWaitOf(result.id);
    // The download's tag is handled here, so a handler set for it is never called. Other tags
    // without a handler, or with an empty one, are dropped.
    if (result.tag == kTagLevelDownload)
        downloadFinished(result, true);
    else if (const auto it = m_handlers.find(result.tag); it != m_handlers.end() && it->second)
        it->second(m_g, result, true);
}

void OnlineLevelService::logFailure(const sys::HttpResult& result)
{
    const bool upload = result.tag == kTagLevelUpload;
    // Only the upload tag is judged by the upload server; every other tag counts as a request to
    // the levels server.
    const std::string& server = upload ? m_settings.uploadServerUrl : m_settings.levelsServerUrl;
    const auto sent = m_paths.find(result.id);
    const std::string path = sent == m_paths.end() ? requestPath({}) : sent->second;
    if (!server.empty())
    {
        // featured.txt is optional: a service without one is not failing.
        if (result.tag == kTagFeaturedLevel && result.status == 404)
        {
            if (!std::exchange(m_saidNoFeaturedLevel, true))
                xt::logPrintf("[INFO] The level service offers no featured level (%s: %s)\n", path.c_str(),
                              result.error.c_str());
            return;
        }
        xt::logPrintf("[WARN] online request %d for %s failed: %s\n", int(result.tag), path.c_str(),
                      result.error.c_str());
        return;
    }
    // A reference, so that setting it below marks the flag of the server concerned and leaves the
    // other's message still to be said.
    bool& said = upload ? m_saidNoUploadServer : m_saidNoLevelsServer;
    if (said)
        return;
    said = true;
    if (upload)
        xt::logPrintf("[INFO] Level upload is off: no upload service is set (setting upload_server_url)\n");
    else
        xt::logPrintf(
            "[INFO] The online features are off: no level service is set (setting levels_server_url)\n");
}

void OnlineLevelService::requestFailed(const sys::HttpResult& result)
{
    // Has to run before the erase, because it looks up the request's path in m_paths.
    logFailure(result);
    m_paths.erase(result.id);
    dismissWaitOf(result.id);
    if (result.tag == kTagLevelDownload)
        downloadFinished(result, false);
    else if (const auto it = m_handlers.find(result.tag); it != m_handlers.end() && it->second)
        it->second(m_g, result, false);
}

void OnlineLevelService::downloadFinished(const sys::HttpResult& result, bool ok)
{
    if (!m_running || m_running->request != result.id)
        return; // not the download this service is waiting for
    // Copied out and cleared first: the steps below need what the opener asked for, and
    // runWaitingOpen does nothing while m_running is set.
    const Running running = *m_running;
    m_running.reset();
    // A later opener may have changed these fields while the download ran, and the alerts and the
    // level list below read them.
    restoreOpen(running.open);
    EngineContext& ctx = *running.ctx;
    const LevelCachePaths paths = levelCachePaths(ctx.documentsPath.c_str(), running.open.id);

    // The server has no level under that id: the answer is no package, not
    // a network fault, so the player is told to check the code.
    const bool noSuchLevel = !ok && (result.status == 404 || result.status == 410);
    if (!ok && !noSuchLevel)
    {
        // The client left nothing behind; an empty folder goes too. A link
        // or featured level keeps its flag, so that a later invalid package
        // still returns the player to the lists.
        ::rmdir(paths.dir.c_str());
        m_g.ui_alert_action = -1;
        m_g.showAlertDialogue("Error Downloading Level",
                              "Make sure your connection is ok, and try again later.");
    }
    else if (noSuchLevel || !isZipValid(paths.zip))
    {
        // Not a package (an error page, say): nothing of it stays.
        removeCachedLevel(paths);
        // The flag is passed by value and decides whether the player goes back to the lists, where
        // it is then cleared.
        downloadFailedAlert(ctx, m_g.run_online);
    }
    else
    {
        m_g.run_online = false;
        if (unpackCachedPackage(paths, m_settings.packagePassword))
            registerAndOpen(ctx, running.open, true);
        else
            downloadFailedAlert(ctx, false);
    }
    // Last, because it writes the waiting open's fields over those of the one just finished. It
    // runs after a failure as well.
    runWaitingOpen();
}

void OnlineLevelService::runWaitingOpen()
{
    if (!m_waiting || m_running)
        return;
    // A copy, so it outlives the reset; openNow may set m_running again, but m_waiting must
    // already be empty by then.
    const auto [open, ctx] = *m_waiting;
    m_waiting.reset();
    restoreOpen(open);
    openNow(*ctx, open);
}

void OnlineLevelService::registerAndOpen(EngineContext& ctx, const Open& open, bool unpacked)
{
    const LevelCachePaths paths = levelCachePaths(ctx.documentsPath.c_str(), open.id);
    // registerLevel reads the id, code, tab and name from the game's fields, so they have to be
    // this open's first.
    restoreOpen(open);
    registerLevel(paths.dat);
    if (open.edit)
        copyForEditing(ctx, open, paths.dat, unpacked);
    else
        play(open, paths.dat);
}

void OnlineLevelService::registerLevel(const std::string& dat)
{
    std::string name = loadLevelName(dat);
    // The name stored in the level file wins; the opener's name stands in only when the file has
    // none.
    if (name.empty())
        name = m_g.online_name;
    DownloadedLevelEntry entry = sys::PlistValue::dictionary();
    entry.set("id", sys::PlistValue::integer(m_g.online_id));
    entry.set("ids", sys::PlistValue::string(m_g.online_ids));
    entry.set("difficulty", sys::PlistValue::integer(m_g.menu_levels_tab));
    entry.set("name", sys::PlistValue::string(name));
    m_g.actual_level_name = name;
    // A full list costs only the entry: the level is still played or copied afterwards.
    if (!m_g.addLevelToDownloadedList(entry, true))
        xt::logPrintf("[WARN] the downloaded-level list is full; the level is not listed\n");
    saveUserPrefs(m_g);
}

void OnlineLevelService::play(const Open& open, const std::string& dat)
{
    m_g.online_level = 1;
    m_g.online_level_id = open.id;
    m_g.actual_luid = open.id;
    m_g.loadlevel_a_file_path = dat;
    m_g.loadlevel_a_init_pos = true;
    m_g.loadlevel_a_add_dynamic_elements = true;
    m_g.editlevel_creator = loadLevelCreator(dat);
    // A level that names no creator is credited to its code in capitals, so "ab12" shows as
    // "AB12".
    if (m_g.editlevel_creator.empty())
        m_g.editlevel_creator = xt::asciiUpper(open.code);
    m_g.editlevel_editor = loadLevelEditor(dat);
    m_g.le_reshare_code = xt::asciiUpper(open.code);
    m_g.fadeIn(kFadeLoadLevel);
    // Remembers the opens and the file for openComing, which compares this path with the one the
    // game is set to load.
    m_fadingIn = {open.opens, dat};
}

void OnlineLevelService::copyForEditing(EngineContext& ctx, const Open& open, const std::string& dat,
                                        bool unpacked)
{
    // The slot and the file number are separate: the slot is the place in the list, the number
    // names the file, and setSaveSlotFileId ties them together below.
    const int32_t slot = m_g.firstFreeSaveSlot(m_g.les_max_count);
    const int32_t number = m_g.freeSaveFileNumber(m_g.les_max_count);
    if (slot < 0 || number < 0)
        return; // every slot is taken: nothing happens

    // The copy comes first, so a failed one leaves no slot marked used.
    const std::string path =
        std::string(ctx.documentsPath.c_str()) + "level_save_" + std::to_string(number) + ".dat";
    ::unlink(path.c_str());
    if (!copyLevelFile(dat, path))
    {
        // Only a level unpacked just now raises the alert; when one already in the cache can't be
        // copied, the open ends silently.
        if (unpacked)
            downloadFailedAlert(ctx, false);
        return;
    }
    m_g.actual_les = slot;
    m_g.setSaveSlotFileId(slot, number);
    m_g.save_slots_count += 1;
    m_g.editlevel_creator = loadLevelCreator(path);
    if (m_g.editlevel_creator.empty())
        m_g.editlevel_creator = xt::asciiUpper(open.code);
    // Written into the copy, so that a creator taken from the code stays with the saved file.
    saveLevelCreator(m_g.editlevel_creator, path);
    saveUserPrefs(m_g);
    // This field counts from 1 while actual_les counts from 0: slot 0 is stored as 1.
    m_g.editlevel_slot_id = slot + 1;
    m_g.fadeIn(kFadeEditSlot);
}

void OnlineLevelService::downloadFailedAlert(EngineContext& ctx, bool returnToLists)
{
    m_g.ui_alert_action = -1;
    m_g.showAlertDialogue("Level Download Failed", m_g.online_unofficial_level == 1
                                                       ? "Please, check the code and try again later."
                                                       : "Please, try again later.");
    // Without the return the alert is all that happens, and the current screen, camera and
    // run_online stay as they are.
    if (!returnToLists)
        return;
    m_g.le_cam_pos = m_g.menu_pod_center;
    m_g.physics_debug_menu_on = false;
    m_g.ingame_debug_menu_on = false;
    m_g.le_cam_type = 0;
    m_g.clearParticles();
    // The loader is an optional hook, so it is checked before the call.
    if (levelAssetSteps().loadLevelCards)
        levelAssetSteps().loadLevelCards(ctx, ctx.lowRes != 0);
    // The code's kind picks the list: unofficial levels go back to the user levels, others to the
    // level selection.
    m_g.game_state = m_g.online_unofficial_level == 1 ? GameState::UserLevels : GameState::LevelSelect;
    m_g.run_online = false;
    if (m_g.animator)
        m_g.animator->initAnimations();
}
