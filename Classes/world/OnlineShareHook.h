#pragma once
// Sharing an own level: uploading it for a code, and passing a code on by
// mail or by a post. The screens (editor menu, user levels) and the frame
// update call these; the platform's online services, which sit above them,
// install the real ones at start-up. An empty hook does nothing. Main thread
// only.

#include <cstdint>
#include <functional>
#include <string>

class GameData;

struct OnlineShareHooks
{
    // The please-wait dialog that covers an upload until its reply.
    std::function<void(GameData&, const std::string& title)> showUploadWait;
    // Uploads the level files of a file number for a save slot; the reply
    // stores the code in the slot.
    std::function<void(GameData&, int32_t fileNumber, int32_t slot)> uploadLevel;
    // someoneElses: a downloaded level passed on rather than the player's own.
    std::function<void(GameData&, const std::string& code, bool someoneElses)> sendShareEmail;
    std::function<void(GameData&, const std::string& code, bool someoneElses)> sendShareTweet;
    // Sets twitter_supported from the share settings as they are now.
    std::function<void(GameData&)> canTweetStatus;
};

OnlineShareHooks& onlineShareHooks();

// Each runs its installed hook, if any.
void sendLevelShareEmail(GameData& g, const std::string& code, bool someoneElses);
void sendLevelShareTweet(GameData& g, const std::string& code, bool someoneElses);
void canTweetStatus(GameData& g);
