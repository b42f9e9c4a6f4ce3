#pragma once
// Sharing an own level with the level service: the level files of a save
// slot's file number go up as a multipart form, and the service answers with
// the level's code, which the slot keeps from then on.
//
// The reply is read strictly: trimmed, it is "success:" and exactly four code
// characters in double quotes, or "empty" in double quotes (the service had
// no level: the form is sent again, three sends in all). Anything else, and
// any failed request, is "Upload Failed". The please-wait dialog raised for an
// upload stays up over its resends and goes with its outcome.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/HttpClient.h"

class GameData;
struct EngineContext;
class OnlineLevelService;

inline constexpr const char* kUploadWaitTitle = "Sharing Level\nPlease Wait...";
inline constexpr const char* kUploadBoundary = "0xKhTmLbOuNdArY";
inline constexpr int32_t kUploadSecondsLimit = 20;
inline constexpr int32_t kUploadSendsAtMost = 3;

// The text fields of the form, as the level file and the slot give them.
struct LevelUploadFields
{
    std::string name;
    int32_t theme = 0;
    int32_t difficulty = 0;
    int32_t weather = 0;
    int32_t editSeconds = 0;
    int32_t bestTime = 0;
    int32_t fileNumber = 0;
    std::string gcAlias = "NO GC";
    std::string gcId = "NO GC";
    std::string gameVersion;
};

// The form's parts in the service's order: the ten text fields (without CR or
// LF, so no value can start a part of its own), then the package and the
// thumbnail under their file names.
std::vector<sys::HttpFormPart> levelUploadForm(const LevelUploadFields& fields, std::string package,
                                               std::string thumbnail);

// What a reply means.
struct UploadReply
{
    enum Kind
    {
        Success,
        Empty,
        Failure,
    } kind = Failure;
    std::string code; // upper case, on success
};
UploadReply parseUploadReply(std::string_view reply);

class LevelUploader
{
  public:
    // Replies come through the service, which receives every online request.
    LevelUploader(GameData& g, OnlineLevelService& service);
    ~LevelUploader();
    LevelUploader(const LevelUploader&) = delete;
    LevelUploader& operator=(const LevelUploader&) = delete;

    // The dialog that covers the next upload.
    void showWait(const std::string& title);
    // Reads the level file of fileNumber in the documents folder and sends
    // the form for slot; the level's theme, difficulty, weather and name
    // become the game's, as on loading it.
    void uploadLevel(EngineContext& ctx, int32_t fileNumber, int32_t slot);

  private:
    void replied(const sys::HttpResult& result, bool ok);
    void failed();
    void dismissWait();

    GameData& m_g;
    OnlineLevelService& m_service;
    std::optional<uint64_t> m_waitDialog;
    uint64_t m_request = 0; // the upload in flight, 0 when none
    EngineContext* m_ctx = nullptr;
};
