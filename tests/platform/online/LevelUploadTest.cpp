// The upload of an own level against a scripted transport: the form it
// sends, and what each kind of reply leaves in the slot.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "UploadFixture.h"
#include "support/FakeHttpTransport.h"

namespace
{

using namespace online_test;
using support::TempDataRoots;

// Checks the upload in three layers: the parsing of a reply, the building of the form, and the
// whole way from share() to the slot, with a scripted transport in place of a server. share() puts
// a request into fake->started, deliver() brings the answer scripted in fake->replies, and the
// test then reads the slot's code, the alerts and the achievement. A reply has to be scripted
// before deliver() is called.
constexpr const char* kUpload = "http://upload.test";
constexpr const char* kZolup = "http://upload.test/zolup";

class LevelUpload : public UploadTest
{
  protected:
    LevelUpload()
    {
        auto t = std::make_unique<support::FakeHttpTransport>();
        // The plain pointer is taken before the move, since the uploader's side owns the transport
        // afterwards; the tests use it to script replies and read requests.
        fake = t.get();
        startUploader(std::move(t), "http://levels.test", kUpload, 125.7f, 45000.0f);
    }

    void deliver()
    {
        // A reply can lead to another send that needs a later pass. Eight passes leave room for
        // the three sends allowed, and a fixed number ends even if resending never stopped.
        for (int i = 0; i < 8; ++i)
            http->deliver();
    }

    support::FakeHttpTransport* fake = nullptr;
};

// The names of the form's parts, in order.
std::vector<std::string> partNames(const std::string& body)
{
    std::vector<std::string> names;
    // The leading "; " keeps filename="..." from matching, so a file part is listed once, by its
    // name.
    const std::string key = "; name=\"";
    for (size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1))
    {
        const size_t from = at + key.size();
        names.push_back(body.substr(from, body.find('"', from) - from));
    }
    return names;
}

TEST(UploadReplies, OnlyAQuotedFourCharacterCodeSucceeds)
{
    struct Case
    {
        const char* reply;
        UploadReply::Kind kind;
        const char* code;
    };
    // Accepted are exactly four code characters after success:, inside both quotes, with white
    // space allowed around them; b2K9 comes out as B2K9. A code that is too short or too long is a
    // failure, not cut or padded, and every kind but Success leaves the code empty.
    const Case cases[] = {
        {"\"success:abcd\"", UploadReply::Success, "ABCD"},
        {"\"success:b2K9\"\r\n", UploadReply::Success, "B2K9"},
        {"  \"success:zzzz\"\n", UploadReply::Success, "ZZZZ"},
        {"\"empty\"", UploadReply::Empty, ""},
        {"\"empty\"\n", UploadReply::Empty, ""},
        {"\"success:\"", UploadReply::Failure, ""},
        {"\"success:AB\"", UploadReply::Failure, ""},
        {"\"success:abcde\"", UploadReply::Failure, ""},
        {"\"success:ab1d\"", UploadReply::Failure, ""}, // "1" is no code character
        {"\"success:ab d\"", UploadReply::Failure, ""},
        {"success:abcd", UploadReply::Failure, ""},
        {"\"success:abcd", UploadReply::Failure, ""},
        {"empty", UploadReply::Failure, ""},
        {"", UploadReply::Failure, ""},
    };
    for (const Case& c : cases)
    {
        const UploadReply r = parseUploadReply(c.reply);
        EXPECT_EQ(r.kind, c.kind) << c.reply;
        EXPECT_EQ(r.code, c.code) << c.reply;
    }
}

TEST_F(LevelUpload, TheFormCarriesTheLevelFileAndTheSlotInOrder)
{
    writeOwnLevel(ctx->documentsPath.c_str(), 7, ownLevelFile("Canyon Run", 5, 2, 1));
    b2World world(b2Vec2(-9.81f, 0.0f));
    GameData& g = game();
    g.myWorld = &world;
    share();
    // The world lives on this test's stack, so the game must not keep a pointer to it.
    g.myWorld = nullptr;

    // share() alone starts the request, so nothing is delivered here; the check is fatal because
    // the next line reads element 0.
    ASSERT_EQ(fake->started.size(), 1u);
    const sys::HttpRequest& r = fake->started[0].request;
    EXPECT_EQ(r.url, kZolup);
    EXPECT_TRUE(r.post);
    EXPECT_EQ(r.tag, kTagLevelUpload);
    EXPECT_EQ(r.inactivitySeconds, 20);
    EXPECT_NE(r.contentType.find("multipart/form-data"), std::string::npos);
    EXPECT_NE(r.contentType.find("boundary=0xKhTmLbOuNdArY"), std::string::npos);
    EXPECT_EQ(partNames(r.body),
              (std::vector<std::string>{"name", "theme", "difficulty", "weather", "edit_time", "best_time",
                                        "save_slot", "gc_alias", "gc_id", "game_ver", "level_file",
                                        "level_thumb"}));
    EXPECT_NE(r.body.find("filename=\"level_save_7.zip\""), std::string::npos);
    EXPECT_NE(r.body.find("filename=\"level_save_7.jpg\""), std::string::npos);

    // The uploaded file's values become the game's; theme 5 is the low-gravity one.
    EXPECT_EQ(g.level_theme, 5);
    EXPECT_EQ(g.levelDifficulty, 2);
    EXPECT_EQ(g.levelWeather, 1);
    EXPECT_EQ(g.levelName, "Canyon Run");
    EXPECT_EQ(world.GetGravity(), b2Vec2(-3.0f, 0.0f));

    // Theme 2 must bring gravity back from -3 to -9.81, which shows that each upload sets it and a
    // low-gravity level does not affect the next.
    writeOwnLevel(ctx->documentsPath.c_str(), 7, ownLevelFile("Canyon Run", 2, 2, 1));
    g.myWorld = &world;
    share();
    g.myWorld = nullptr;
    EXPECT_EQ(world.GetGravity(), b2Vec2(-9.81f, 0.0f));
}

TEST(UploadForm, TextValuesLoseLineBreaksAndANamelessLevelIsNamedByItsFile)
{
    LevelUploadFields f;
    f.fileNumber = 7;
    f.gameVersion = "1.0\r\n";
    // A name of line breaks alone is as good as none.
    for (const char* nameless : {"", "\r\n", "\n\n\r"})
    {
        f.name = nameless;
        EXPECT_EQ(levelUploadForm(f, "", "")[0].value, "level_save_7") << testing::PrintToString(nameless);
    }
    // Only line breaks are removed, and the test for an empty name comes after that: " \r\n"
    // becomes " ", which is kept, while "\r\n" becomes nothing and gets the file's name.
    f.name = " \r\n";
    EXPECT_EQ(levelUploadForm(f, "", "")[0].value, " ") << "a space is a name";
    f.name = "Evil\r\nContent-Disposition: form-data; name=\"theme\"\r\n\r\n9";
    const std::vector<sys::HttpFormPart> parts = levelUploadForm(f, "PK", "JPEG");
    EXPECT_EQ(parts[0].value, "EvilContent-Disposition: form-data; name=\"theme\"9");
    // Part 9 is game_ver, counting from 0 in the order the form is sent.
    EXPECT_EQ(parts[9].value, "1.0");
}

TEST_F(LevelUpload, EachReplyLeavesTheSlotAsItShould)
{
    writeOwnLevel(ctx->documentsPath.c_str(), 7, ownLevelFile("Canyon Run", 2, 1, 0));
    struct Case
    {
        support::FakeReply reply;
        const char* stored; // the slot's code; empty: "Upload Failed"
    };
    const Case cases[] = {
        {support::FakeReply::ok("\"success:abcd\""), "ABCD"},
        {support::FakeReply::ok("\"success:b2k9\"\n"), "B2K9"},
        {support::FakeReply::ok("\"success:\""), ""},
        {support::FakeReply::ok("\"success:AB\""), ""},
        {support::FakeReply::ok("<html>oops</html>"), ""},
        {support::FakeReply::status(500), ""},
        {support::FakeReply::failure("connection refused"), ""},
    };
    for (const Case& c : cases)
    {
        GameData& g = game();
        // The code, the reshare code and the achievement are cleared for each case, or the
        // successes at the top of the table would hide what the later failures leave.
        g.save_slots[0].level_uid.clear();
        g.le_reshare_code.clear();
        g.initAchievements();
        fake->replies[kZolup] = c.reply;
        share();
        deliver();
        const std::string body = c.reply.body;
        EXPECT_EQ(g.getSaveSlotLevelUid(0), c.stored) << body;
        EXPECT_EQ(g.le_reshare_code, c.stored) << body;
        EXPECT_EQ(buildAchievement(), *c.stored ? 100.0f : 0.0f) << body;
        // A failing case expects exactly one title, so an alert from the case before must no
        // longer be listed.
        const std::vector<std::string> titles = alertTitles();
        EXPECT_EQ(titles, *c.stored ? std::vector<std::string>{} : std::vector<std::string>{"Upload Failed"})
            << body << " (the wait dialog is gone in every case)";
    }
}

TEST_F(LevelUpload, EmptyRepliesResendTheFormThreeTimesAtMost)
{
    writeOwnLevel(ctx->documentsPath.c_str(), 7, ownLevelFile("Canyon Run", 2, 1, 0));
    fake->replies[kZolup] = support::FakeReply::ok("\"empty\"");
    share();
    deliver();
    // Three sends in all, the first and two resends, although the scripted reply would go on
    // answering "empty".
    EXPECT_EQ(fake->started.size(), 3u);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Upload Failed"});
    EXPECT_TRUE(game().getSaveSlotLevelUid(0).empty());
    EXPECT_EQ(buildAchievement(), 0.0f);
}

TEST_F(LevelUpload, MissingFilesOrNoServerFailWithoutTraffic)
{
    share(); // nothing saved under file number 7
    deliver();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Upload Failed"});

    writeOwnLevel(ctx->documentsPath.c_str(), 7, ownLevelFile("Canyon Run", 2, 1, 0));
    // The level file exists now, so the failure comes from the empty addresses alone. From here on
    // fake is not the transport in use.
    startUploader(std::make_unique<support::FakeHttpTransport>(), "", "", 1.0f, 45000.0f);
    share();
    deliver();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Upload Failed"});
    EXPECT_TRUE(game().getSaveSlotLevelUid(0).empty());
}

} // namespace
