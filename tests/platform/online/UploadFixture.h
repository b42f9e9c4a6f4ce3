/*
 * Runs an uploader over a given transport and fills save slot 0 so that an upload can begin. A
 * test calls startUploader first and then share, which goes through the share hooks that the
 * wiring has filled. The uploader is built on the service and the wiring on the uploader, so they
 * are torn down in the opposite order, both on a restart and at the end.
 */
#pragma once
// The online fixture with the uploader installed and an approved own level
// in slot 0 under file number 7, ready to share.

#include "OnlineFixture.h"
#include "platform/online/LevelUpload.h"
#include "world/OnlineShareHook.h"

namespace online_test
{

class UploadTest : public OnlineTest
{
  protected:
    ~UploadTest() override
    {
        uploaderWiring.reset();
        uploader.reset();
        stopService();
    }

    void startUploader(std::unique_ptr<sys::HttpTransport> transport, const std::string& levelsUrl,
                       const std::string& uploadUrl, float editSeconds, float bestTime)
    {
        uploaderWiring.reset();
        uploader.reset();
        stopService();
        startService(std::move(transport), levelsUrl, uploadUrl);
        uploader = std::make_unique<LevelUploader>(game(), *service);
        uploaderWiring = std::make_unique<ServiceWiring>(OnlineParts{.uploader = uploader.get()});

        GameData& g = game();
        g.initAchievements();
        g.gc_available = true;
        g.setSaveSlotFileId(0, 7);
        g.save_slots_count = 1;
        g.setLevelApproved(0, true);
        // The call adds to the stored time, so the present value is taken off first: with 40
        // stored and 100 wanted, 60 is added.
        g.addSaveSlotEditTime(0, editSeconds - g.getSaveSlotEditTime(0));
        g.setSaveSlotCreatorBestTime(0, bestTime);
    }

    // What the editor menu's share button starts.
    void share()
    {
        GameData& g = game();
        g.upload_fail_count = 0;
        g.actual_save_slot_id = 0;
        onlineShareHooks().showUploadWait(g, kUploadWaitTitle);
        onlineShareHooks().uploadLevel(g, g.getSaveSlotFileId(0), 0);
    }

    float buildAchievement() const { return game().achievements[1].percent; }

    std::unique_ptr<LevelUploader> uploader;
    std::unique_ptr<ServiceWiring> uploaderWiring;
};

} // namespace online_test
