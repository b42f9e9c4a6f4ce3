/*
 * Sends one save slot's level to the service as a multipart form and acts on the answer.
 * uploadLevel reads the level file, copies its values into GameData, builds the form through
 * levelUploadForm and hands it to the service; the reply comes back later through the handler that
 * the constructor registers. An empty answer loops back into uploadLevel, while success or failure
 * ends the wait dialog. showWait belongs before uploadLevel, which raises no dialog itself.
 */
#include "platform/online/LevelUpload.h"

#include <cctype>
#include <cmath>

#include "physics/Box2dAdapter.h"
#include "platform/online/OnlineLevels.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "sys/AppVersion.h"
#include "sys/PropertyListXml.h"
#include "sys/Settings.h"
#include "world/LevelFile.h"
#include "world/LevelPackage.h"
#include "xt/base/Log.h"

namespace
{

constexpr int32_t kLowGravityTheme = 5;
// A thumbnail is a small picture; anything near this is not one.
constexpr size_t kMaxThumbnailBytes = size_t(4) << 20;

// Takes out every CR and LF rather than cutting at the first, so "My\r\nLevel" becomes "MyLevel".
std::string oneLine(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// A missing key reads as 0, which lets a damaged or absent level file still fill the form.
int32_t integerOf(const sys::PlistValue& level, std::string_view key)
{
    const sys::PlistValue* v = level.find(key);
    return v ? int32_t(v->asInteger()) : 0;
}

} // namespace

std::vector<sys::HttpFormPart> levelUploadForm(const LevelUploadFields& f, std::string package,
                                               std::string thumbnail)
{
    // A name that is nothing but line breaks goes up as the slot's file name.
    std::string name = oneLine(f.name);
    if (name.empty())
        name = "level_save_" + std::to_string(f.fileNumber);
    std::vector<sys::HttpFormPart> parts;
    // Text parts carry no file name and no content type; only the two file parts below set them.
    const auto text = [&parts](const char* key, std::string value) {
        parts.push_back({key, oneLine(std::move(value)), "", ""});
    };
    text("name", name);
    text("theme", std::to_string(f.theme));
    text("difficulty", std::to_string(f.difficulty));
    text("weather", std::to_string(f.weather));
    text("edit_time", std::to_string(f.editSeconds));
    text("best_time", std::to_string(f.bestTime));
    text("save_slot", std::to_string(f.fileNumber));
    text("gc_alias", f.gcAlias);
    text("gc_id", f.gcId);
    text("game_ver", f.gameVersion);
    parts.push_back(
        {"level_file", std::move(package), levelSaveFileName(f.fileNumber, "zip"), "application/zip"});
    parts.push_back(
        {"level_thumb", std::move(thumbnail), levelSaveFileName(f.fileNumber, "jpg"), "image/jpeg"});
    return parts;
}

LevelUploader::LevelUploader(GameData& g, OnlineLevelService& service) : m_g(g), m_service(service)
{
    // The handler captures this, so the destructor has to take it back, and the service must
    // outlive the uploader.
    m_service.setReplyHandler(kTagLevelUpload, [this](GameData&, const sys::HttpResult& result, bool ok)
                              { replied(result, ok); });
}

LevelUploader::~LevelUploader()
{
    m_service.setReplyHandler(kTagLevelUpload, nullptr);
    dismissWait();
}

void LevelUploader::showWait(const std::string& title)
{
    // Only one dialog id is kept: overwriting it would leave the earlier dialog with nothing to
    // dismiss it.
    dismissWait();
    m_waitDialog = m_g.showWaitAlert(title, "");
}

void LevelUploader::dismissWait()
{
    if (!m_waitDialog)
        return;
    m_g.ui_alert_action = -1;
    m_g.dismissWaitAlert(*m_waitDialog);
    m_waitDialog.reset();
}

void LevelUploader::uploadLevel(EngineContext& ctx, int32_t fileNumber, int32_t slot)
{
    // Kept for a resend from replied, so ctx must stay alive until the outcome is in.
    m_ctx = &ctx;
    // The slot indexes save_slots further down. A bad one still goes through send, so the failure
    // arrives in replied like any other and the dialog is taken down there.
    if (slot < 0 || slot >= kSaveSlotCapacity)
    {
        sys::HttpRequest nowhere;
        nowhere.tag = kTagLevelUpload;
        nowhere.context = slot;
        m_request = m_service.send(std::move(nowhere));
        return; // fails at the next delivery
    }
    const std::string folder = ctx.documentsPath.c_str();
    const std::optional<sys::PlistValue> level =
        sys::readPropertyListFile(folder + levelSaveFileName(fileNumber, "dat"), kMaxLevelFileBytes);
    // file may refer to this empty dictionary, so it has to live as long as file does. With it,
    // theme, difficulty and weather become 0 and the name falls back to the file number's.
    const sys::PlistValue none = sys::PlistValue::dictionary();
    const sys::PlistValue& file = level && level->isDictionary() ? *level : none;

    m_g.level_theme = integerOf(file, "level_theme");
    m_g.levelDifficulty = integerOf(file, "levelDifficulty");
    m_g.levelWeather = integerOf(file, "levelWeather");
    if (m_g.myWorld)
        m_g.myWorld->SetGravity(m_g.level_theme == kLowGravityTheme ? b2Vec2(-3.0f, 0.0f)
                                                                    : b2Vec2(-9.81f, 0.0f));
    const sys::PlistValue* name = file.find("levelName");
    m_g.levelName = name ? std::string(name->asString()) : std::string();

    LevelUploadFields fields;
    fields.name = m_g.levelName;
    fields.theme = m_g.level_theme;
    fields.difficulty = m_g.levelDifficulty;
    fields.weather = m_g.levelWeather;
    // Whole seconds, rounded down: 90.7 goes up as 90.
    fields.editSeconds = int32_t(std::floor(m_g.getSaveSlotEditTime(slot)));
    fields.bestTime = int32_t(m_g.save_slots[slot].creator_best_time);
    fields.fileNumber = fileNumber;
    // Nothing personal leaves the machine unless the player has named himself.
    const std::string player = sys::setting("player_name", "");
    // Otherwise both fields keep their "NO GC" defaults.
    if (m_g.gc_available && !player.empty())
        fields.gcAlias = fields.gcId = player;
    fields.gameVersion = sys::bundleVersion();

    const std::optional<std::string> package =
        sys::readFileBytes(folder + levelSaveFileName(fileNumber, "zip"), kMaxLevelPackageBytes);
    const std::optional<std::string> thumbnail =
        sys::readFileBytes(folder + levelSaveFileName(fileNumber, "jpg"), kMaxThumbnailBytes);

    sys::HttpRequest request;
    request.tag = kTagLevelUpload;
    request.context = slot;
    request.inactivitySeconds = kUploadSecondsLimit;
    request.maxReplyBytes = 4096;
    request.post = true;
    if (package && thumbnail)
    {
        request.url = serverFileUrl(m_service.settings().uploadServerUrl, "zolup");
        request.body = sys::encodeMultipartForm(levelUploadForm(fields, *package, *thumbnail),
                                                kUploadBoundary, &request.contentType);
    }
    else
        xt::logPrintf("[WARN] level %d has no package or thumbnail to upload\n", int(fileNumber));
    // Without a server or the files, the request fails at the next delivery.
    m_request = m_service.send(std::move(request));
}

void LevelUploader::replied(const sys::HttpResult& result, bool ok)
{
    // Only the latest send counts; a reply to any other request leaves the dialog and the slot
    // alone.
    if (result.id != m_request)
        return;
    // Cleared before the resend below, which stores its new id here; clearing later would make
    // that reply go unheard.
    m_request = 0;
    const int32_t slot = int32_t(result.context);
    const UploadReply reply = ok ? parseUploadReply(result.text) : UploadReply{};
    if (reply.kind == UploadReply::Empty)
    {
        // Starting from 0, the first and second empty replies make the count 1 and 2 and send
        // again; the third makes it 3 and falls through to failed.
        m_g.upload_fail_count += 1;
        if (m_g.upload_fail_count < kUploadSendsAtMost && m_ctx)
        {
            // The file number is looked up afresh from the slot, and the files are read again. The
            // dialog is not touched, so it stays up.
            uploadLevel(*m_ctx, m_g.getSaveSlotFileId(slot), slot);
            return;
        }
    }
    // An empty reply with no sends left ends here too, as does the out-of-range slot that
    // uploadLevel passed on.
    if (reply.kind != UploadReply::Success || slot < 0 || slot >= kSaveSlotCapacity)
    {
        failed();
        return;
    }
    dismissWait();
    m_g.updateAchievement("achievement.build_a_level", 100.0f);
    // Set before saveUserPrefs, so that the state being saved already holds the code.
    m_g.setSaveSlotLevelUid(slot, reply.code);
    saveUserPrefs(m_g);
    m_g.le_reshare_code = reply.code;
}

void LevelUploader::failed()
{
    dismissWait();
    // Repeated here because dismissWait returns early, without resetting the action, when no
    // dialog is up.
    m_g.ui_alert_action = -1;
    m_g.showAlertDialogue("Upload Failed", "Make sure your connection is ok, and try again later.");
}
