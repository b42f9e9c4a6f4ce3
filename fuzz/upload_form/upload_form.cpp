// Any bytes as the level file of a save slot that the player shares, and,
// after the last NUL byte when there is one, the player's name from the
// settings (the leaderboard service then being there). The uploader reads
// the slot and builds its form; the form's body is then read back apart, as
// the level service reads it.
//
// The body splits at its boundary into exactly the service's twelve parts,
// in order. No text value holds a CR or LF. The name is the level's name
// without them ("level_save_<n>" when nothing of it is left), the theme,
// difficulty and weather are the level's numbers, the player's name (or
// "NO GC") is sent as alias and id, and the two files go up byte for byte
// under their names and types.

#include "fuzz/support/TempFolder.h"
#include "platform/online/LevelUpload.h"
#include "platform/online/OnlineLevels.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/AppVersion.h"
#include "sys/DataFolders.h"
#include "sys/HttpClient.h"
#include "sys/PropertyListXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr int32_t kFileNumber = 7;
// A package whose bytes hold the form's usual boundary, so that the form must
// choose another.
const std::string kPackage =
    std::string("PK\x03\x04\r\n--") + kUploadBoundary + "--\r\n" + std::string(40, 'z');
const std::string kThumbnail = std::string("\xff\xd8\xff\xe0") + std::string(40, 'j') + "\xff\xd9";

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void writeAll(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    check(bool(out));
}

// Keeps what each started request carried; never completes one.
struct Recorder final : sys::HttpTransport
{
    std::vector<sys::HttpRequest> sent;
    bool start(uint64_t, const sys::HttpRequest& r, sys::HttpTransferSink&) override
    {
        sent.push_back(r);
        return true;
    }
    void poll(std::vector<sys::HttpTransferEnd>&) override {}
    void cancel(uint64_t) override {}
};

struct Part
{
    std::string name;
    std::optional<std::string> fileName;
    std::string type;
    std::string value;
};

std::string quotedAfter(std::string_view header, std::string_view key)
{
    const size_t at = header.find(key);
    check(at != std::string_view::npos);
    const size_t from = at + key.size();
    const size_t end = header.find('"', from);
    check(end != std::string_view::npos);
    return std::string(header.substr(from, end - from));
}

// The form's parts, read the way a multipart reader reads them.
std::vector<Part> partsOf(const std::string& contentType, const std::string& body)
{
    const std::string_view lead = "multipart/form-data; charset=utf-8; boundary=";
    check(contentType.substr(0, lead.size()) == lead);
    const std::string boundary = contentType.substr(lead.size());
    const std::string delimiter = "\r\n--" + boundary;
    const std::string all = "\r\n" + body;
    std::vector<Part> parts;
    size_t at = 0;
    check(all.compare(0, delimiter.size(), delimiter) == 0);
    at = delimiter.size();
    for (;;)
    {
        if (all.compare(at, 4, "--\r\n") == 0)
        {
            check(at + 4 == all.size());
            return parts;
        }
        check(all.compare(at, 2, "\r\n") == 0);
        at += 2;
        const size_t next = all.find(delimiter, at);
        check(next != std::string::npos);
        const std::string_view whole = std::string_view(all).substr(at, next - at);
        const size_t split = whole.find("\r\n\r\n");
        check(split != std::string_view::npos);
        const std::string_view headers = whole.substr(0, split);
        Part p;
        p.value = std::string(whole.substr(split + 4));
        const std::string_view disposition = "Content-Disposition: form-data; name=\"";
        check(headers.substr(0, disposition.size()) == disposition);
        p.name = quotedAfter(headers, disposition);
        if (headers.find("; filename=\"") != std::string_view::npos)
        {
            p.fileName = quotedAfter(headers, "; filename=\"");
            const size_t type = headers.find("\r\nContent-Type: ");
            check(type != std::string_view::npos);
            p.type = std::string(headers.substr(type + 16));
        }
        parts.push_back(p);
        at = next + delimiter.size();
    }
}

std::string withoutLineBreaks(std::string s)
{
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
}

struct Setup
{
    EngineContext* ctx = nullptr;
    std::string documents;
    sys::HttpClient* http = nullptr;
    Recorder* recorder = nullptr;
    OnlineLevelService* service = nullptr;
    LevelUploader* uploader = nullptr;
};

const Setup& setup()
{
    static const Setup s = []
    {
        Setup s;
        const std::string top = fuzz::makeTempFolder("upload");
        s.documents = top + "/";
        sys::DataFolders folders{s.documents, s.documents, s.documents, s.documents};
        s.ctx = &EngineContext::create();
        s.ctx->useDataFolders(folders);
        writeAll(s.documents + std::string("level_save_7.zip"), kPackage);
        writeAll(s.documents + std::string("level_save_7.jpg"), kThumbnail);

        GameData& g = GameData::instance();
        g.setSaveSlotFileId(0, kFileNumber);
        g.save_slots_count = 1;
        g.addSaveSlotEditTime(0, 95.75f);
        g.setSaveSlotCreatorBestTime(0, 41230.0f);
        auto recorder = std::make_unique<Recorder>();
        s.recorder = recorder.get();
        s.http = new sys::HttpClient(std::move(recorder));
        OnlineSettings settings;
        settings.uploadServerUrl = "http://fuzz/upload";
        s.service = new OnlineLevelService(g, *s.http, settings);
        s.uploader = new LevelUploader(g, *s.service);
        return s;
    }();
    return s;
}

std::string numberOf(const std::optional<sys::PlistValue>& level, std::string_view key)
{
    const sys::PlistValue* v = level && level->isDictionary() ? level->find(key) : nullptr;
    return std::to_string(v ? int32_t(v->asInteger()) : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Setup& s = setup();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t nul = in.rfind('\0');
    const std::string_view levelBytes = in.substr(0, nul);
    const std::string player =
        nul == std::string_view::npos ? std::string() : std::string(in.substr(nul + 1));
    const std::string levelPath = s.documents + std::string("level_save_7.dat");
    writeAll(levelPath, levelBytes);

    GameData& g = GameData::instance();
    g.gc_available = nul != std::string_view::npos;
    ::setenv("ZANDREL_PLAYER_NAME", player.c_str(), 1);
    s.recorder->sent.clear();
    s.uploader->uploadLevel(*s.ctx, kFileNumber, 0);
    check(s.recorder->sent.size() == 1);
    const sys::HttpRequest sent = s.recorder->sent[0];
    s.http->cancelAll(*s.service);

    const std::optional<sys::PlistValue> level = sys::readPropertyListFile(levelPath, size_t(16) << 20);
    const sys::PlistValue* nameValue = level && level->isDictionary() ? level->find("levelName") : nullptr;
    const std::string levelName = nameValue ? std::string(nameValue->asString()) : std::string();
    const std::string sentName = withoutLineBreaks(levelName);
    const std::string who = g.gc_available && !player.empty() ? withoutLineBreaks(player) : "NO GC";

    check(sent.post && sent.url == "http://fuzz/upload/zolup");
    const std::vector<Part> parts = partsOf(sent.contentType, sent.body);
    const std::string expected[][2] = {
        {"name", sentName.empty() ? "level_save_7" : sentName},
        {"theme", numberOf(level, "level_theme")},
        {"difficulty", numberOf(level, "levelDifficulty")},
        {"weather", numberOf(level, "levelWeather")},
        {"edit_time", "95"},
        {"best_time", "41230"},
        {"save_slot", std::to_string(kFileNumber)},
        {"gc_alias", who},
        {"gc_id", who},
        {"game_ver", sys::bundleVersion()},
    };
    check(parts.size() == 12);
    for (size_t i = 0; i < 10; ++i)
    {
        check(parts[i].name == expected[i][0] && !parts[i].fileName);
        check(parts[i].value.find_first_of("\r\n") == std::string::npos);
        check(parts[i].value == expected[i][1]);
    }
    check(parts[10].name == "level_file" && parts[10].fileName == std::string("level_save_7.zip") &&
          parts[10].type == "application/zip" && parts[10].value == kPackage);
    check(parts[11].name == "level_thumb" && parts[11].fileName == std::string("level_save_7.jpg") &&
          parts[11].type == "image/jpeg" && parts[11].value == kThumbnail);
    check(std::to_string(g.level_theme) == expected[1][1] && g.levelName == levelName);
    return 0;
}
