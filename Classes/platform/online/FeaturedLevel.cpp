/*
 * Asks the levels server for the featured level and turns the reply into the code and name kept in
 * the game state. A request first shows the downloading status, then sends; the reply comes back
 * through the handler registered with the service for this tag. Only the newest request's reply is
 * parsed and applied, and a failed transfer or an unreadable reply both end in the failed status.
 */
#include "platform/online/FeaturedLevel.h"

#include <cctype>

#include "platform/online/OnlineLevels.h"
#include "state/GameData.h"
#include "xt/base/AsciiCase.h"
#include "xt/base/Log.h"

namespace
{

constexpr std::string_view kPrefix = "featured:";
constexpr size_t kCodeStart = 10;
constexpr size_t kMinCodeLength = 4;
constexpr int32_t kFeaturedTimeoutSeconds = 5;

// Cut to at most max bytes without splitting a UTF-8 character.
void cutUtf8(std::string& s, size_t max)
{
    if (s.size() <= max)
        return;
    // s[end] is the first byte to be dropped. While it is a continuation byte the cut lies inside
    // a character, so it moves back to that character's lead byte: with max 64 and a three-byte
    // character at 62 to 64, the text is cut to 62 bytes.
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    s.resize(end);
}

} // namespace

std::optional<FeaturedLevelReply> parseFeaturedReply(std::string_view text)
{
    if (text.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    const size_t comma = text.find(',');
    // In "featured: ABCD, Name" the code starts at 10 and the comma is at 14, the earliest place
    // accepted.
    if (comma == std::string_view::npos || comma < kCodeStart + kMinCodeLength)
        return std::nullopt;
    // Keeps the substr for the name in range, as it throws when it starts past the end. A start
    // exactly at the end passes and gives an empty name, refused below.
    if (comma + 2 > text.size())
        return std::nullopt;
    FeaturedLevelReply reply;
    reply.code.assign(text.substr(kCodeStart, comma - kCodeStart));
    const std::string_view name = text.substr(comma + 2);
    for (size_t i = 0; i < name.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F)
            continue; // line breaks, NUL, ESC and the other controls
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F)
        {
            ++i; // U+0080 to U+009F, the same controls in their UTF-8 form
            continue;
        }
        reply.name.push_back(name[i]);
    }
    // Cut after the filtering, so dropped control bytes don't use up the name's limit.
    cutUtf8(reply.name, kFeaturedNameMaxBytes);
    if (reply.name.empty())
        return std::nullopt;
    return reply;
}

void applyFeaturedReply(GameData& g, std::string_view text, bool failed)
{
    const std::optional<FeaturedLevelReply> reply = failed ? std::nullopt : parseFeaturedReply(text);
    if (!reply)
    {
        g.featured_ids.clear();
        g.featured_name = kFeaturedFailed;
        return;
    }
    g.featured_ids = reply->code;
    g.featured_name = reply->name;
    // Codes that differ only in ASCII case count as the same level, so they raise no badge.
    g.new_featured_level_ready = xt::asciiLower(g.featured_ids) != xt::asciiLower(g.lastFeaturedLevelCode);
}

FeaturedLevel::FeaturedLevel(OnlineLevelService& service) : m_service(service)
{
    // The handler captures this, which is why the destructor has to take it out again and why the
    // service must outlive this object.
    m_service.setReplyHandler(kTagFeaturedLevel,
                              [this](GameData& g, const sys::HttpResult& result, bool ok)
                              {
                                  if (result.id != m_latest)
                                      return; // a newer request has replaced it
                                  g.ui_alert_action = -1;
                                  applyFeaturedReply(g, result.text, !ok);
                              });
}

FeaturedLevel::~FeaturedLevel()
{
    m_service.setReplyHandler(kTagFeaturedLevel, nullptr);
}

void FeaturedLevel::request(GameData& g)
{
    xt::logPrintf("[DEBUG] download_featured_level_code\n");
    g.featured_ids.clear();
    g.featured_name = kFeaturedDownloading;
    sys::HttpRequest request;
    request.url = serverFileUrl(m_service.settings().levelsServerUrl, "featured.txt");
    request.tag = kTagFeaturedLevel;
    request.inactivitySeconds = kFeaturedTimeoutSeconds;
    request.maxReplyBytes = 64 * 1024;
    // The handler compares against this id, so a second request makes the first one's reply stale
    // even if it arrives last.
    m_latest = m_service.send(std::move(request));
}
