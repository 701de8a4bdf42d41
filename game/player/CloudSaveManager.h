#pragma once
// CloudSaveManager: copies of the three player-data texts in the cloud
// key-value store, and bringing one back. Three slots: 0 the automatic cloud
// slot (uploaded by itself while the cloud copy is behind), 1 the manual
// cloud slot (the player's upload) and 2 a backup of the local data in the
// preferences store, written before every import from the cloud.
//
// Nothing is taken from the cloud without the player's confirmation, and
// nothing is staged that does not read: each of the three texts is read and
// range-repaired as the device's own saves are, and an import stages all
// three or none.
//
// CloudImportApplier, in the import scene, hands the staged data to the user
// data manager, which saves it.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/cloud_store/CloudServices.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class UserProgress;
class UserUnlocks;
class UserUpgrades;

// One slot's record: the total EXP it was made at and the three texts.
class CloudSaveRecord final : public pravik::Object
{
    PRAVIK_OBJECT(CloudSaveRecord, pravik::Object)
public:
    void Ctor() {}
    static CloudSaveRecord* Make(int32_t exp, System::String* progressText, System::String* unlocksText,
                                 System::String* upgradesText);

    // All three texts present and not empty; totalExp plays no part.
    bool IsValid();
    // One JSON object of the four members, the texts as JSON strings.
    System::String* ToJson();

    int32_t totalExp;
    System::String* progress;
    System::String* unlocks;
    System::String* upgrades;
};

class CloudSaveManager final : public pravik::Object
{
    PRAVIK_OBJECT(CloudSaveManager, pravik::Object)
public:
    static constexpr int32_t kAutomaticSlot = 0;
    static constexpr int32_t kManualSlot = 1;
    static constexpr int32_t kBackupSlot = 2;
    static constexpr const char* kAutomaticKey = "cloudsave.auto";
    static constexpr const char* kManualKey = "cloudsave.manual";
    static constexpr const char* kBackupKey = "cloudsave.backup";
    static constexpr const char* kUnavailableKey = "CLOUD_UNAVAILABLE";
    static constexpr const char* kUploadedKey = "CLOUD_UPLOAD_DONE";
    static constexpr const char* kOkKey = "OK";
    static constexpr const char* kImportScene = "CloudImport";
    static constexpr const char* kAfterImportScene = "StageSelect";

    static bool IsCloudAvailable();
    // Once the cloud is available: ready, subscribed to outside changes,
    // synchronised.
    static void Initialise();
    // The slot's record when it reads and is valid, else null (logged). The
    // cloud slots need the manager ready; the backup does not.
    static CloudSaveRecord* LoadRecord(int32_t slot);
    // Stages the slot's three objects, all or none.
    static bool Import(int32_t slot);
    static void Upload(int32_t slot, bool showResult);
    static void SaveLocalBackup();
    // The automatic rule: upload to slot 0 when it holds no record or the
    // local total EXP is strictly greater. Only once ready, so that a cloud
    // copy not yet read is never overwritten.
    static void UploadIfAhead();
    // A change on the server (reason 0) to the automatic key runs the rule
    // once per listing. Other reasons write nothing: after a change of
    // account (3) the slot belongs to another player.
    static void OnCloudChangedExternally(CloudKeyValueStoreChangeReason reason,
                                         pravik::Array<System::String*>* keys);
    static System::String* GetSlotKey(int32_t slot);

    static UserProgress* get_ImportedProgress() { return ImportedProgress; }
    static UserUnlocks* get_ImportedUnlocks() { return ImportedUnlocks; }
    static UserUpgrades* get_ImportedUpgrades() { return ImportedUpgrades; }

    // The record of the current user data.
    static CloudSaveRecord* MakeRecord();
    // Null (logged) when the text does not read as a valid record.
    static CloudSaveRecord* ParseRecord(System::String* text, System::String* source);
    // Reads the record's three texts, repaired into range, and stages them
    // all; when one does not read, none (logged).
    static bool StageRecord(CloudSaveRecord* record, System::String* source);
    // Forgets the state (tests).
    static void Reset();

    static bool ready;
    static UserProgress* ImportedProgress;
    static UserUnlocks* ImportedUnlocks;
    static UserUpgrades* ImportedUpgrades;
    static KeyValueStoreChangedCallback* changeHandler;

private:
    static void ClearStaged();
};

// The import scene's behaviour: applies the staged data and moves on.
class CloudImportApplier final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(CloudImportApplier, TavroEngine::PravikBehaviour)
public:
    void Ctor() {}
    // The staged data replaces the user data (saved), the tutorial follows
    // it, then the scene after the import scene is loaded.
    void Start();
    static void Apply();
};

} // namespace game
