#pragma once
// Passing a level's code on: a mail through the user's mail program
// (xdg-email) with the level link, or a short post through a web share page
// opened in the browser (xdg-open), offered only when the share_post_url
// setting names one. Both also put the code on the clipboard, so it can be
// pasted anywhere. Codes enter every URL percent-encoded.

#include <functional>
#include <string>
#include <string_view>

class GameData;

struct SharingSettings
{
    std::string webSiteUrl; // the game's site, named in the mail and the post
    std::string postUrl;    // a share page with one "%s" for the post's text; empty: no post
};
// From the settings "web_site_url" and "share_post_url".
SharingSettings sharingSettingsFromConfig();

// Every byte but the unreserved ones (letters, digits, "-._~") as %XX.
std::string percentEncoded(std::string_view text);
// "zandrel://" and the code, encoded.
std::string levelLink(std::string_view code);

struct ShareMail
{
    std::string subject;
    std::string body; // plain text
};
ShareMail shareMail(std::string_view code, bool someoneElses, std::string_view webSiteUrl);

// The post's text with the code as passed.
std::string sharePostText(std::string_view code, bool someoneElses);
// The share page's address for a post: its "%s" takes the text (with the web
// site after it, when set), encoded. Empty when the pattern has not exactly
// one "%s".
std::string sharePostAddress(std::string_view pattern, std::string_view text, std::string_view webSiteUrl);

class LevelSharing
{
  public:
    // Where the settings come from: read when wired and again at every
    // canTweetStatus, so a changed setting counts once the game is back.
    using SettingsSource = std::function<SharingSettings()>;
    LevelSharing(GameData& g, SettingsSource settings);
    ~LevelSharing();
    LevelSharing(const LevelSharing&) = delete;
    LevelSharing& operator=(const LevelSharing&) = delete;

    // Reads the settings again; twitter_supported: whether a share page is set.
    void canTweetStatus();

    void sendLevelShareEmail(const std::string& code, bool someoneElses);
    void sendLevelShareTweet(const std::string& code, bool someoneElses);

  private:
    GameData& m_g;
    SettingsSource m_source;
    SharingSettings m_settings;
};
