#pragma once
// Today's featured user level: "featured.txt" on the levels server names it
// as "featured: CODE, Name". The game asks at start-up and each time the
// more-games panel opens, shows the name on the panel's card and badges the
// main menu's more-games button while the code differs from the last one the
// player opened.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class GameData;
class OnlineLevelService;

inline constexpr const char* kFeaturedDownloading = "DOWNLOADING..";
inline constexpr const char* kFeaturedFailed = "DOWNLOAD FAILED.";
inline constexpr size_t kFeaturedNameMaxBytes = 64;

struct FeaturedLevelReply
{
    std::string code; // as the server wrote it, at least 4 characters
    std::string name; // without control characters, at most 64 bytes, never empty
};

// Nothing unless the reply begins "featured:", holds the code from index 10
// up to its first comma and a name from the second character past it.
std::optional<FeaturedLevelReply> parseFeaturedReply(std::string_view text);

// The request's outcome in the game state: the code and name, or the failed
// status; failed is a transfer that did not complete.
void applyFeaturedReply(GameData& g, std::string_view text, bool failed);

// Sends the featured request through the online service and handles its
// replies.
class FeaturedLevel
{
  public:
    explicit FeaturedLevel(OnlineLevelService& service);
    ~FeaturedLevel();
    FeaturedLevel(const FeaturedLevel&) = delete;
    FeaturedLevel& operator=(const FeaturedLevel&) = delete;

    void request(GameData& g);

  private:
    OnlineLevelService& m_service;
    uint64_t m_latest = 0; // only the newest request's reply counts
};
