// The cloud save: the automatic upload rule and its guards, outside
// changes by reason, the backup slot, imports that stage all or nothing, and
// the import scene's applier that saves the staged data.
#include <map>
#include <string>

#include "game/player/CloudSaveManager.h"
#include "game/player/UserDataTexts.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/types/Utility.h"
#include "game/windows/CloudImportWindow.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "tests/game/player/MemoryCloudStore.h"
#include "tests/game/player/PlayerDataScene.h"

namespace CloudSaveManagerTests
{
namespace
{
using game::CloudSaveManager;
using game::CloudSaveRecord;
using System::String;

using GameTests::MemoryCloudStore;

// Drives the cloud save against a store in memory that counts its syncs and writes and can be
// switched off. Tests plant cloud records straight into the store's values, which leaves the write
// count alone, so that count shows only what the manager uploaded. From there a test initialises
// the manager, triggers an upload, an outside change or an import, and reads the slots back. An
// import only stages data inside the manager; the applier then moves it into the local save. The
// manager, the store and the preferences outlive a test, so they are reset on both sides of it.
class CloudSave : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        LoadGameData();
        Start();
        MemoryCloudStore::Install();
        CloudSaveManager::Reset();
        // The backup is kept in the preferences and not in the store, so installing a new store
        // does not remove it; a backup from an earlier run would otherwise still be readable.
        TavroEngine::PlayerPrefs::DeleteKey(String::New(CloudSaveManager::kBackupKey));
    }
    void TearDown() override
    {
        CloudSaveManager::Reset();
        MemoryCloudStore::Uninstall();
        TavroEngine::PlayerPrefs::DeleteKey(String::New(CloudSaveManager::kBackupKey));
        PlayerDataScene::TearDown();
    }
    static game::UserProgress* Local() { return game::UserDataManager::get_Progress(); }
    // The automatic slot holds the local data at this total EXP.
    static void CloudAt(int32_t exp)
    {
        // Only the record's own total is changed. The progress text inside still holds the local
        // EXP, so CloudAt(50) with 100 locally gives a copy that the upload rule sees as behind.
        CloudSaveRecord* record = CloudSaveManager::MakeRecord();
        record->totalExp = exp;
        MemoryCloudStore::s_Values[CloudSaveManager::kAutomaticKey] = record->ToJson()->ToUtf8();
    }
    static void Raise(int32_t reason, pravik::Array<String*>* keys)
    {
        // The reason is passed as a bare number and cast, so that tests can loop over them. 0 is
        // the one that lets the upload rule run.
        game::CloudServices::OnKeyValueStoreDidChangeExternally(game::CloudKeyValueStoreChangeReason(reason),
                                                                keys);
    }
    static pravik::Array<String*>* Keys(std::initializer_list<const char*> names)
    {
        auto* keys = pravik::Array<String*>::New(uint32_t(names.size()));
        uint32_t i = 0;
        for (const char* name : names)
            keys->Data()[i++] = String::New(name);
        return keys;
    }
    static int32_t AutomaticExp()
    {
        CloudSaveRecord* record = CloudSaveManager::LoadRecord(CloudSaveManager::kAutomaticSlot);
        // -1 means that no record could be read, which keeps it apart from a valid record at 0
        // EXP.
        return record != nullptr ? record->totalExp : -1;
    }
};

TEST_F(CloudSave, EqualExpUploadsNothingAndOneMoreUploads)
{
    CloudSaveManager::Initialise();
    EXPECT_EQ(MemoryCloudStore::s_Syncs, 1);
    Local()->SetTotalExp(500);
    CloudAt(500);
    CloudSaveManager::UploadIfAhead();
    EXPECT_EQ(MemoryCloudStore::s_Writes, 0);
    // One point ahead is enough, 501 against 500. The upload brings the cloud to 501, which is
    // what then stops the local 400 from replacing it.
    Local()->SetTotalExp(501);
    CloudSaveManager::UploadIfAhead();
    EXPECT_EQ(MemoryCloudStore::s_Writes, 1);
    EXPECT_EQ(AutomaticExp(), 501);
    Local()->SetTotalExp(400);
    CloudSaveManager::UploadIfAhead();
    EXPECT_EQ(MemoryCloudStore::s_Writes, 1) << "a cloud copy ahead is never overwritten";
}

TEST_F(CloudSave, NothingIsUploadedBeforeTheManagerIsReady)
{
    // The store has to be away during Initialise: that is what keeps the manager from becoming
    // ready, and the store's return alone does not change it.
    MemoryCloudStore::s_Available = false;
    CloudSaveManager::Initialise();
    MemoryCloudStore::s_Available = true; // the cloud came back, unread
    CloudAt(900);
    Local()->SetTotalExp(10);
    CloudSaveManager::UploadIfAhead();
    EXPECT_EQ(MemoryCloudStore::s_Writes, 0);
    // The record at 900 is in the store, yet the slot reads as empty, since a manager that is not
    // ready does not look into the cloud.
    EXPECT_EQ(CloudSaveManager::LoadRecord(CloudSaveManager::kAutomaticSlot), nullptr);
}

TEST_F(CloudSave, OnlyAChangeOnTheServerToTheAutomaticKeyRunsTheRuleOncePerListing)
{
    CloudSaveManager::Initialise();
    Local()->SetTotalExp(100);
    // The cloud is behind, 50 against 100, so the rule would upload if it ran. Each zero below
    // therefore shows that the rule was not run.
    CloudAt(50);
    for (int32_t reason : {1, 2, 3})
        Raise(reason, Keys({CloudSaveManager::kAutomaticKey}));
    EXPECT_EQ(MemoryCloudStore::s_Writes, 0) << "never after a change of account";
    Raise(0, Keys({CloudSaveManager::kManualKey}));
    // A change that comes without a list of keys has to be accepted and must do nothing.
    Raise(0, nullptr);
    EXPECT_EQ(MemoryCloudStore::s_Writes, 0);
    // The key is listed twice, so the rule runs twice: the first run uploads 100 over 50, the
    // second compares 100 with 100 and writes nothing.
    Raise(0, Keys({CloudSaveManager::kAutomaticKey, "other", CloudSaveManager::kAutomaticKey}));
    EXPECT_EQ(MemoryCloudStore::s_Writes, 1) << "the second listing finds the copy level";
    EXPECT_EQ(AutomaticExp(), 100);
}

TEST_F(CloudSave, AnImportWritesTheBackupAndTheApplierSavesTheStagedData)
{
    CloudSaveManager::Initialise();
    Local()->SetTotalExp(700);
    Local()->Gems = 9;
    CloudSaveManager::Upload(CloudSaveManager::kManualSlot, false);
    // The local data is changed after the upload so that the two copies differ in both values, 700
    // and 9 against 20 and 1, and each later check shows which one it is reading.
    Local()->SetTotalExp(20);
    Local()->Gems = 1;
    game::UserDataManager::get_Instance()->Save();

    ASSERT_TRUE(CloudSaveManager::Import(CloudSaveManager::kManualSlot));
    EXPECT_EQ(CloudSaveManager::get_ImportedProgress()->get_TotalExp(), 700);
    // Has to come before Apply, which overwrites the local data. The 20 found in the backup also
    // shows that the import only staged its 700 and left the local progress alone.
    CloudSaveManager::SaveLocalBackup();
    CloudSaveRecord* backup = CloudSaveManager::LoadRecord(CloudSaveManager::kBackupSlot);
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->totalExp, 20);

    game::CloudImportApplier::Apply();
    EXPECT_EQ(Local()->get_TotalExp(), 700);
    EXPECT_EQ(Local()->Gems, 9);
    Start(); // the next start reads what the applier saved
    EXPECT_EQ(Local()->get_TotalExp(), 700);
}

TEST_F(CloudSave, TheBackupIsReadWhileTheCloudIsAwayAndSlotTwoNeverReachesTheCloud)
{
    MemoryCloudStore::s_Available = false;
    CloudSaveManager::Initialise();
    Local()->SetTotalExp(33);
    CloudSaveManager::SaveLocalBackup();
    ASSERT_NE(CloudSaveManager::LoadRecord(CloudSaveManager::kBackupSlot), nullptr);
    // The backup slot can be imported although the manager never became ready, because it does not
    // depend on the cloud.
    EXPECT_TRUE(CloudSaveManager::Import(CloudSaveManager::kBackupSlot));
    MemoryCloudStore::s_Available = true;
    // Initialised again with the cloud present, so the missing write below is due to the slot and
    // not to a manager that is not ready.
    CloudSaveManager::Initialise();
    CloudSaveManager::Upload(CloudSaveManager::kBackupSlot, false);
    EXPECT_EQ(MemoryCloudStore::s_Writes, 0);
}

// Outside texts that must not be offered, and one that must stage nothing.
TEST_F(CloudSave, DamagedCloudTextsAreNotOfferedAndAnImportStagesAllOrNothing)
{
    CloudSaveManager::Initialise();
    // Real texts from the local data, so that a damaged record below can have one bad part beside
    // good ones.
    CloudSaveRecord* good = CloudSaveManager::MakeRecord();
    const std::string progress = good->progress->ToUtf8();
    const std::string unlocks = good->unlocks->ToUtf8();
    auto record = [](const std::string& p, const std::string& u, const std::string& g)
    { return CloudSaveRecord::Make(5, String::New(p), String::New(u), String::New(g))->ToJson()->ToUtf8(); };
    // The first six fail as a whole: empty, not JSON, the wrong shape or type, an empty progress
    // text, or cut after 40 characters. The last three are well-formed records with one unusable
    // part: unlocks that break off, upgrades that are "null", and a progress whose total is a
    // list.
    const std::string damaged[] = {
        "",
        "not json",
        "[1,2]",
        "{\"totalExp\":\"many\"}",
        "{\"totalExp\":5,\"progress\":\"\",\"unlocks\":\"x\",\"upgrades\":\"y\"}",
        good->ToJson()->ToUtf8().substr(0, 40),
        record(progress, "{\"Loadout\":", unlocks),
        record(progress, unlocks, "null"),
        record("{\"TotalExp\":[]}", unlocks, unlocks),
    };
    for (const std::string& text : damaged)
    {
        MemoryCloudStore::s_Values[CloudSaveManager::kAutomaticKey] = text;
        EXPECT_FALSE(CloudSaveManager::Import(CloudSaveManager::kAutomaticSlot)) << text;
        // All three getters are checked because a part that was read before the bad one must not
        // stay staged: with upgrades of "null", the good progress and unlocks have to be dropped
        // too.
        EXPECT_EQ(CloudSaveManager::get_ImportedProgress(), nullptr) << text;
        EXPECT_EQ(CloudSaveManager::get_ImportedUnlocks(), nullptr) << text;
        EXPECT_EQ(CloudSaveManager::get_ImportedUpgrades(), nullptr) << text;
    }
    // Well-formed but out of range: repaired before it is staged.
    MemoryCloudStore::s_Values[CloudSaveManager::kAutomaticKey] =
        record(progress, "{\"Loadout\":null,\"SelectedSpell\":77}", good->upgrades->ToUtf8());
    ASSERT_TRUE(CloudSaveManager::Import(CloudSaveManager::kAutomaticSlot));
    // The text gave the loadout as null, so a loadout here shows that the repair ran before the
    // unlocks were staged.
    ASSERT_NE(CloudSaveManager::get_ImportedUnlocks()->get_Loadout(), nullptr);
}

TEST_F(CloudSave, TheImportWindowShowsTheLocalTotalAndEachSlotOrItsNoDataText)
{
    CloudSaveManager::Initialise();
    Local()->SetTotalExp(1234);
    CloudAt(0); // a valid record at zero EXP shows the zero text
    TavroEngine::GameObject* holder = MakeGameObject("CloudWindow");
    // Switched off before the window is added, and the labels are then set by hand, since Show
    // writes its texts into them.
    holder->SetActive(false);
    auto* window = holder->AddComponent<game::CloudImportWindow>();
    window->localLabel = MakeGameObject("Local", holder)->AddComponent<game::px2dTextMesh>();
    window->autoLabel = MakeGameObject("Auto", holder)->AddComponent<game::px2dTextMesh>();
    window->manualLabel = MakeGameObject("Manual", holder)->AddComponent<game::px2dTextMesh>();
    window->Show(false);
    auto shown = [](game::px2dTextMesh* label) { return label->GetText()->ToUtf8(); };
    // The total is expected with a thousands separator, 1234 as "1,234", placed in the localised
    // text.
    EXPECT_EQ(
        shown(window->localLabel),
        game::TextLocalizer::Format(String::New(game::CloudImportWindow::kLocalKey), String::New("1,234"))
            ->ToUtf8());
    EXPECT_EQ(shown(window->autoLabel),
              game::TextLocalizer::Format(String::New(game::CloudImportWindow::kAutoKey),
                                          String::New(game::Utility::kZeroText))
                  ->ToUtf8());
    EXPECT_EQ(shown(window->manualLabel),
              game::TextLocalizer::Get(String::New(game::CloudImportWindow::kManualEmptyKey))->ToUtf8());
    // A total of zero still counts as a record that can be imported, unlike the manual slot, where
    // nothing was stored and the record is null.
    ASSERT_NE(window->autoRecord, nullptr);
    EXPECT_EQ(window->manualRecord, nullptr);
    window->OnImportManualClicked(); // no record: nothing is offered
    EXPECT_EQ(CloudSaveManager::get_ImportedProgress(), nullptr);
}

} // namespace
} // namespace CloudSaveManagerTests
