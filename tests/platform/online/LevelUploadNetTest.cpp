// Uploads against the level service itself: what it stores of the form, and
// its "empty" replies answered by resending.

#include <gtest/gtest.h>

#include <cstdlib>

#include "NetHelpers.h"
#include "UploadFixture.h"
#include "state/LevelCode.h"
#include "support/LoopbackServer.h"
#include "sys/AppVersion.h"
#include "sys/PropertyListXml.h"

namespace
{

using namespace online_test;
using support::TempDataRoots;

// Sends own levels over curl to a loopback server and checks both ends: the record the server
// wrote, and the code and alerts left in the game. A test calls start first, writes a level file
// under number 7, then runs shareAndWait. The server works in roots.resources(), where record
// finds the stored level by the slot's code, and posts counts sends in its request log.
class LevelUploadNet : public UploadTest
{
  protected:
    void start(const std::vector<std::string>& serverArgs = {})
    {
        server = std::make_unique<support::LoopbackServer>(roots.resources(), serverArgs);
        // The edit time has a fraction on purpose: 61.9 must reach the record as 61, cut off and
        // not rounded to 62.
        startUploader(sys::makeCurlTransport(), server->url(), server->url(), 61.9f, 38250.0f);
    }
    ~LevelUploadNet() override
    {
        // Derived members are destroyed before inherited ones, so without these resets the server
        // would go while the uploader and http still existed.
        uploader.reset();
        stopService();
        http.reset();
        server.reset();
    }

    void shareAndWait()
    {
        share();
        // A failed ASSERT_TRUE leaves only this helper; the calling test runs on, so it still has
        // to check the code or alert itself.
        ASSERT_TRUE(deliverAll(*http));
    }

    // The stored record of the slot's code.
    std::string record() const
    {
        std::string code = game().getSaveSlotLevelUid(0);
        // The slot keeps its code in upper case, but decodeLevelCode is given lower case here; the
        // number it returns names the server's json file.
        for (char& c : code)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return TempDataRoots::readFile(roots.resources() + std::to_string(decodeLevelCode(code)) + ".json");
    }

    size_t posts() const
    {
        const std::string log = server->requestLog();
        size_t n = 0;
        for (size_t at = log.find("POST /zolup"); at != std::string::npos;
             at = log.find("POST /zolup", at + 1))
            ++n;
        return n;
    }

    std::unique_ptr<support::LoopbackServer> server;
};

TEST_F(LevelUploadNet, TheServiceStoresEveryFieldAsSentAndTheSlotKeepsTheCode)
{
    start();
    const std::string dat = ownLevelFile("Canyon Run", 5, 2, 1);
    writeOwnLevel(ctx->documentsPath.c_str(), 7, dat);
    shareAndWait();

    GameData& g = game();
    const std::string code = g.getSaveSlotLevelUid(0);
    // Fatal, because record() needs this code to find its file.
    ASSERT_EQ(code.size(), 4u) << "no code: " << (currentAlert() ? currentAlert()->title : "");
    EXPECT_EQ(g.le_reshare_code, code);
    EXPECT_EQ(buildAchievement(), 100.0f);
    EXPECT_EQ(currentAlert(), nullptr) << "the wait dialog went with the reply";
    const std::string json = record();
    for (const std::string& field :
         {std::string("\"name\": \"Canyon Run\""), std::string("\"theme\": \"5\""),
          std::string("\"difficulty\": \"2\""), std::string("\"weather\": \"1\""),
          std::string("\"edit_time\": \"61\""), std::string("\"best_time\": \"38250\""),
          std::string("\"save_slot\": \"7\""), std::string("\"gc_alias\": \"NO GC\""),
          std::string("\"gc_id\": \"NO GC\""), "\"game_ver\": \"" + std::string(sys::bundleVersion()) + "\"",
          "\"code\": \"" + code + "\""})
        EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
}

TEST_F(LevelUploadNet, NamesStayOneFieldAndThePlayerNameIsSentOnlyWhenSet)
{
    start();
    struct Case
    {
        const char* name;
        const char* player;
        const char* storedName;
        const char* alias;
    };
    // The first name carries a boundary line and a forged theme of 9; with its line breaks gone it
    // stays one value and the theme is still 3. The second is empty and becomes level_save_7,
    // after file number 7. An empty player name counts as not set.
    const Case cases[] = {
        {"Evil\r\n--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"theme\"\r\n\r\n9", "",
         "Evil--0xKhTmLbOuNdArYContent-Disposition: form-data; name=\\\"the", "NO GC"},
        {"", "Rider Joe", "level_save_7", "Rider Joe"},
    };
    for (const Case& c : cases)
    {
        ::setenv("ZANDREL_PLAYER_NAME", c.player, 1);
        std::string dat = ownLevelFile("", 3, 0, 0);
        if (*c.name)
        {
            sys::PlistValue level = *sys::parsePropertyList(dat);
            level.set("levelName", sys::PlistValue::string(c.name));
            dat = sys::formatPropertyList(level);
        }
        writeOwnLevel(ctx->documentsPath.c_str(), 7, dat);
        // Otherwise a failed second upload would leave the first round's code, and record() would
        // read the old record.
        game().save_slots[0].level_uid.clear();
        shareAndWait();
        const std::string json = record();
        // No closing quote is added, so storedName need only be the start of the stored name.
        EXPECT_NE(json.find("\"name\": \"" + std::string(c.storedName)), std::string::npos) << json;
        EXPECT_NE(json.find("\"theme\": \"3\""), std::string::npos) << json;
        EXPECT_NE(json.find("\"gc_alias\": \"" + std::string(c.alias) + "\""), std::string::npos) << json;
        EXPECT_NE(json.find("\"gc_id\": \"" + std::string(c.alias) + "\""), std::string::npos) << json;
    }
    ::unsetenv("ZANDREL_PLAYER_NAME");
}

TEST_F(LevelUploadNet, TwoEmptyRepliesThenACodeUnderOneDialog)
{
    start({"--empty", "2"});
    writeOwnLevel(ctx->documentsPath.c_str(), 7, ownLevelFile("Canyon Run", 2, 1, 0));
    size_t dialogs = 0;
    // Copied before the hook is replaced: the wrapper calls this copy, as calling the hook itself
    // would recurse without end.
    const auto show = onlineShareHooks().showUploadWait;
    onlineShareHooks().showUploadWait = [&](GameData& g, const std::string& title)
    {
        ++dialogs;
        show(g, title);
    };
    shareAndWait();
    EXPECT_EQ(posts(), 3u);
    EXPECT_EQ(dialogs, 1u);
    EXPECT_EQ(game().getSaveSlotLevelUid(0).size(), 4u);
    EXPECT_EQ(currentAlert(), nullptr);
}

TEST_F(LevelUploadNet, ThreeEmptyRepliesFail)
{
    start({"--empty", "3"});
    writeOwnLevel(ctx->documentsPath.c_str(), 7, ownLevelFile("Canyon Run", 2, 1, 0));
    shareAndWait();
    // The third empty reply ends the upload without a fourth post; with one fewer, the third post
    // would have brought a code.
    EXPECT_EQ(posts(), 3u);
    EXPECT_TRUE(game().getSaveSlotLevelUid(0).empty());
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Upload Failed"});
}

} // namespace
