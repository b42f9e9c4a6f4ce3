/*
 * Turns a level code into a mail or a web post and starts the desktop program that sends it. The
 * free functions only build strings, while LevelSharing adds the settings, the clipboard and the
 * alert. canTweetStatus has to run before a mail or post can carry configured addresses, because
 * it fills m_settings from the source. It also sets twitter_supported, which sendLevelShareTweet
 * checks before it does anything.
 */
#include "platform/online/Sharing.h"

#include <cctype>

#include "state/GameData.h"
#include "sys/DesktopShell.h"
#include "sys/Settings.h"
#include "xt/base/Log.h"

namespace
{

constexpr std::string_view kMailProgram = "xdg-email";
constexpr std::string_view kOpenProgram = "xdg-open";

// Counts matches that do not overlap, since each search resumes behind the last match. The sought
// text must not be empty, or the search would stay at one position forever.
size_t countOf(std::string_view text, std::string_view what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace

SharingSettings sharingSettingsFromConfig()
{
    return {sys::setting("web_site_url", ""), sys::setting("share_post_url", "")};
}

std::string percentEncoded(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text)
    {
        // A plain char may be negative, which std::isalnum does not accept and which would make
        // the shift below index outside hex. Byte 0xE9 gives 14 and 9, so "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += ch;
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string levelLink(std::string_view code)
{
    return "zandrel://" + percentEncoded(code);
}

ShareMail shareMail(std::string_view code, bool someoneElses, std::string_view webSiteUrl)
{
    ShareMail mail;
    mail.subject = someoneElses ? "Can you beat this level in Zandrel?" : "Can you beat my level in Zandrel?";
    mail.body = "Hello my friend!\n\n";
    mail.body +=
        std::string("I just ") + (someoneElses ? "played" : "created") + " great level in Zandrel!\n";
    mail.body += "Do you think you have what it takes to finish it?\n";
    mail.body += "Check it out now by clicking the link:\n" + levelLink(code) + "\n\n";
    mail.body += "You need to have Zandrel installed on this device.\n";
    if (!webSiteUrl.empty())
        mail.body += "Don't have Zandrel yet? Download it on " + std::string(webSiteUrl) + ".\n";
    return mail;
}

std::string sharePostText(std::string_view code, bool someoneElses)
{
    const char* lead = someoneElses ? "I really like this Zandrel level! Try it! Level code:"
                                    : "Can you beat my Zandrel level? Check it out! Level code:";
    return std::string(lead) + " " + std::string(code) + " #zandrel #ios #game";
}

std::string sharePostAddress(std::string_view pattern, std::string_view text, std::string_view webSiteUrl)
{
    // An empty pattern has no "%s" either, so an unset post address ends here too.
    if (countOf(pattern, "%s") != 1)
        return {};
    // The site is joined before encoding, so the space between them and the slashes of the site
    // are escaped as well.
    std::string full(text);
    if (!webSiteUrl.empty())
        full += " " + std::string(webSiteUrl);
    const size_t at = pattern.find("%s");
    // The pattern's own parts stay unencoded, and at + 2 steps over the "%s": "p?t=%s&k=1" with
    // the text "a b" gives "p?t=a%20b&k=1".
    return std::string(pattern.substr(0, at)) + percentEncoded(full) + std::string(pattern.substr(at + 2));
}

LevelSharing::LevelSharing(GameData& g, SettingsSource settings) : m_g(g), m_source(std::move(settings)) {}

LevelSharing::~LevelSharing() = default;

void LevelSharing::canTweetStatus()
{
    if (m_source)
        m_settings = m_source();
    // A trial address without text is non-empty only if the pattern has exactly one "%s" and
    // something around it.
    m_g.twitter_supported = !sharePostAddress(m_settings.postUrl, "", "").empty();
}

void LevelSharing::sendLevelShareEmail(const std::string& code, bool someoneElses)
{
    sys::DesktopShell& shell = sys::desktopShell();
    // Copied before the mail is tried, because the alert below tells the user that the code can
    // still be used.
    shell.copyToClipboard(code);
    const ShareMail mail = shareMail(code, someoneElses, m_settings.webSiteUrl);
    if (shell.hasProgram(kMailProgram) &&
        shell.startProgram(
            {std::string(kMailProgram), "--utf8", "--subject", mail.subject, "--body", mail.body}))
        return;
    m_g.ui_alert_action = -1;
    m_g.showAlertDialogue(
        "No email account configured",
        "Can't send sharing email.\nYou can still use the code to share the level with your friends.");
}

void LevelSharing::sendLevelShareTweet(const std::string& code, bool someoneElses)
{
    // Any code that is not four bytes long is dropped here, before it reaches the clipboard.
    if (code.size() != 4 || !m_g.twitter_supported)
        return;
    sys::DesktopShell& shell = sys::desktopShell();
    shell.copyToClipboard(code);
    const std::string address =
        sharePostAddress(m_settings.postUrl, sharePostText(code, someoneElses), m_settings.webSiteUrl);
    // A failure is only logged; unlike the mail, the post shows no alert.
    if (address.empty() || !shell.startProgram({std::string(kOpenProgram), address}))
        xt::logPrintf("[WARN] the share page could not be opened\n");
}
