/*
 * Packs the player's progress, unlocks and upgrades into one JSON record, keeps it in a cloud slot
 * or in a backup on the device, and brings it back in two stages. Import reads and checks a record
 * and stages its three parts in the Imported statics; CloudImportApplier then puts them in place
 * of the live data and changes scene. Uploads go the other way, from MakeRecord through ToJson to
 * the key-value store. Initialise must have succeeded before a cloud slot can be read, while the
 * device backup needs no cloud.
 */
#include "game/player/CloudSaveManager.h"
#include "platform/pravik/Joined.h"

#include <string>

#include "game/player/UserDataManager.h"
#include "game/player/UserDataTexts.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/player/UserUpgrades.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/screens/SceneTransition.h"
#include "game/screens/StageSelectScreen.h"
#include "game/text/TextLocalizer.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/json/JsonText.h"

namespace game
{

using System::String;

// Set once Initialise has found the cloud available; reading a cloud slot and UploadIfAhead depend
// on it.
bool CloudSaveManager::ready = false;
// The three staged parts are either all set or all null; StageRecord and ClearStaged keep it so.
UserProgress* CloudSaveManager::ImportedProgress = nullptr;
UserUnlocks* CloudSaveManager::ImportedUnlocks = nullptr;
UserUpgrades* CloudSaveManager::ImportedUpgrades = nullptr;
// Kept because Reset has to remove the same delegate that Initialise added.
KeyValueStoreChangedCallback* CloudSaveManager::changeHandler = nullptr;

namespace
{

// Only logs the reason; the caller still has to return its own null or false.
void CloudSaveManagerRefuse(String* source, const std::string& why)
{
    TavroEngine::Debug::LogWarning(String::New(
        "The cloud save " + (source ? source->ToUtf8() : std::string("?")) + " is not offered: " + why));
}

// Reads the text (null when it does not read), repaired into range.
template <typename T>
T* ReadPart(String* text, String* source, const char* part, T* (*read)(String*, String*))
{
    // Names both the record and the part, so a message about a bad text shows where it came from.
    const std::string document = (source ? source->ToUtf8() : std::string("cloud")) + " " + part;
    T* value = nullptr;
    try
    {
        value = read(text, String::New(document));
    }
    catch (const pravik::ManagedException& failure)
    {
        // Only a JSON failure means a bad save. Any other exception is thrown on unchanged, so it
        // does not pass for a damaged record.
        if (failure.As<pravik::JsonTextException>() == nullptr)
            throw;
        CloudSaveManagerRefuse(source, pravik::Joined({"its ", part, " does not read"}));
        return nullptr;
    }
    // The JSON text null can be read without an exception, so it needs a test of its own.
    if (value == nullptr)
    {
        CloudSaveManagerRefuse(source, pravik::Joined({"its ", part, " is null"}));
        return nullptr;
    }
    // Done before the value is handed out, so staged data has already been through the repair.
    UserDataTexts::Repair(value, document);
    return value;
}

} // namespace

// The three parts are stored as JSON texts inside the record. The experience total stands beside
// them so that UploadIfAhead can compare two saves without reading the progress text.
CloudSaveRecord* CloudSaveRecord::Make(int32_t exp, String* progressText, String* unlocksText,
                                       String* upgradesText)
{
    auto* record = pravik::New<CloudSaveRecord>();
    record->totalExp = exp;
    record->progress = progressText;
    record->unlocks = unlocksText;
    record->upgrades = upgradesText;
    return record;
}

// Tests only that the three texts are there; whether they can be read is found out in StageRecord.
bool CloudSaveRecord::IsValid()
{
    return !String::IsNullOrEmpty(progress) && !String::IsNullOrEmpty(unlocks) &&
           !String::IsNullOrEmpty(upgrades);
}

// Writes the parts as escaped strings, not as nested objects, for example
// {"totalExp":120,"progress":"...", and so on. The names must match the record's fields, since
// ParseRecord reads the text back into them.
String* CloudSaveRecord::ToJson()
{
    std::string out = "{\"totalExp\":" + std::to_string(totalExp) + ",\"progress\":";
    // A null text is written as an empty one, which IsValid refuses when the record is read back.
    auto text = [](String* s) { return s != nullptr ? s->ToUtf8() : std::string(); };
    UserDataTexts::AppendJsonString(out, text(progress));
    out += ",\"unlocks\":";
    UserDataTexts::AppendJsonString(out, text(unlocks));
    out += ",\"upgrades\":";
    UserDataTexts::AppendJsonString(out, text(upgrades));
    out += '}';
    return String::New(out);
}

// The handler is removed before its pointer is dropped; afterwards it could no longer be
// unsubscribed. With ready false, Initialise can run again.
void CloudSaveManager::Reset()
{
    if (changeHandler != nullptr)
        CloudServices::remove_KeyValueStoreDidChangeExternallyEvent(changeHandler);
    ready = false;
    changeHandler = nullptr;
    ClearStaged();
}

bool CloudSaveManager::IsCloudAvailable()
{
    CloudServices* cloud = PlatformBinding::get_CloudServices();
    return cloud != nullptr && cloud->IsAvailable();
}

// Does nothing while the cloud is unavailable, so it can be called again later; once it has
// succeeded, further calls return at once.
void CloudSaveManager::Initialise()
{
    if (!IsCloudAvailable() || ready)
        return;
    // Set before the store is started, because a change reported during the start ends in
    // UploadIfAhead, which returns unless ready is true.
    ready = true;
    if (changeHandler == nullptr)
        changeHandler =
            pravik::NewDelegate<KeyValueStoreChangedCallback, &CloudSaveManager::OnCloudChangedExternally>();
    // Subscribed ahead of Synchronise so that changes it brings in find a listener.
    CloudServices::add_KeyValueStoreDidChangeExternallyEvent(changeHandler);
    CloudServices* cloud = PlatformBinding::get_CloudServices();
    cloud->Initialise();
    cloud->Synchronise();
}

// Knows the two cloud slots only. The backup slot gives null, which makes Upload leave it alone;
// its key is used directly where it is needed.
String* CloudSaveManager::GetSlotKey(int32_t slot)
{
    if (slot == kAutomaticSlot)
        return String::New(kAutomaticKey);
    if (slot == kManualSlot)
        return String::New(kManualKey);
    return nullptr;
}

CloudSaveRecord* CloudSaveManager::ParseRecord(String* text, String* source)
{
    // An empty text means nothing has been saved, so it is no cause for a warning, unlike the
    // failures below.
    if (String::IsNullOrEmpty(text))
        return nullptr;
    CloudSaveRecord* record = nullptr;
    try
    {
        record = pravik::JsonText::Deserialize<CloudSaveRecord*>(text, source);
    }
    catch (const pravik::ManagedException& failure)
    {
        if (failure.As<pravik::JsonTextException>() == nullptr)
            throw;
        CloudSaveManagerRefuse(source, "it does not read as a record");
        return nullptr;
    }
    // Covers a text that reads as null as well as a record lacking one of its parts.
    if (record == nullptr || !record->IsValid())
    {
        CloudSaveManagerRefuse(source, "a text is missing");
        return nullptr;
    }
    return record;
}

// Gives null for an empty slot, an unknown slot and a record that cannot be used alike; callers
// cannot tell these apart.
CloudSaveRecord* CloudSaveManager::LoadRecord(int32_t slot)
{
    String* text = nullptr;
    String* source = nullptr;
    if (slot == kBackupSlot)
    {
        // The backup is on the device: it is there to restore whether or
        // not the cloud is.
        source = String::New(kBackupKey);
        if (!TavroEngine::PlayerPrefs::HasKey(source))
            return nullptr;
        text = TavroEngine::PlayerPrefs::GetString(source);
    }
    else
    {
        // Cloud slots stay closed until Initialise has succeeded, even if the cloud is available
        // by now.
        if (!ready)
            return nullptr;
        source = GetSlotKey(slot);
        if (String::IsNullOrEmpty(source))
            return nullptr;
        text = PlatformBinding::get_CloudServices()->GetString(source);
    }
    return ParseRecord(text, source);
}

void CloudSaveManager::ClearStaged()
{
    ImportedProgress = nullptr;
    ImportedUnlocks = nullptr;
    ImportedUpgrades = nullptr;
}

// Returns true only when all three parts are staged. The live data is not touched until
// CloudImportApplier runs.
bool CloudSaveManager::Import(int32_t slot)
{
    // Cleared before anything can fail, so a refused import never leaves an earlier one waiting to
    // be applied.
    ClearStaged();
    if (!ready && slot != kBackupSlot)
        return false;
    CloudSaveRecord* record = LoadRecord(slot);
    if (record == nullptr)
        return false;
    return StageRecord(record, slot == kBackupSlot ? String::New(kBackupKey) : GetSlotKey(slot));
}

// All or nothing: one part that cannot be read refuses the whole record, so progress from one save
// is never mixed with unlocks from another. It clears the stage itself, as it can also be called
// without Import.
bool CloudSaveManager::StageRecord(CloudSaveRecord* record, String* source)
{
    ClearStaged();
    if (record == nullptr || !record->IsValid())
        return false;
    // All three parts are read before the test below, so the log names each bad one and not just
    // the first.
    UserProgress* progress = ReadPart(record->progress, source, "progress", &UserDataTexts::ReadProgress);
    UserUnlocks* unlocks = ReadPart(record->unlocks, source, "unlocks", &UserDataTexts::ReadUnlocks);
    UserUpgrades* upgrades = ReadPart(record->upgrades, source, "upgrades", &UserDataTexts::ReadUpgrades);
    if (progress == nullptr || unlocks == nullptr || upgrades == nullptr)
        return false;
    ImportedProgress = progress;
    ImportedUnlocks = unlocks;
    ImportedUpgrades = upgrades;
    return true;
}

// Takes a snapshot of the live data as texts. If any of the three is missing there is no record at
// all, so no partial save gets written.
CloudSaveRecord* CloudSaveManager::MakeRecord()
{
    UserProgress* progress = UserDataManager::get_Progress();
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    UserUpgrades* upgrades = UserDataManager::get_Upgrades();
    if (progress == nullptr || unlocks == nullptr || upgrades == nullptr)
        return nullptr;
    return CloudSaveRecord::Make(progress->get_TotalExp(), UserDataTexts::Write(progress),
                                 UserDataTexts::Write(unlocks), UserDataTexts::Write(upgrades));
}

// Needs the cloud to be available but does not ask for ready. With showResult false it works
// without a popup, as the automatic upload wants.
void CloudSaveManager::Upload(int32_t slot, bool showResult)
{
    if (!IsCloudAvailable())
    {
        if (showResult)
            PopupSpawner::ShowNotice(TextLocalizer::Get(String::New(kUnavailableKey)), nullptr,
                                     TextLocalizer::Get(String::New(kOkKey)), nullptr);
        return;
    }
    String* key = GetSlotKey(slot);
    CloudSaveRecord* record = MakeRecord();
    // An unknown slot or missing player data ends here without a notice, even when a result was
    // asked for.
    if (String::IsNullOrEmpty(key) || record == nullptr)
        return;
    PlatformBinding::get_CloudServices()->SetString(key, record->ToJson());
    if (showResult)
    {
        PopupSpawner* popup = PopupSpawner::ShowNotice(TextLocalizer::Get(String::New(kUploadedKey)), nullptr,
                                                       TextLocalizer::Get(String::New(kOkKey)), nullptr);
        if (TavroEngine::Object::op_Inequality(popup, nullptr))
            popup->SetWindowSize(400, 160);
    }
}

// Writes under the key LoadRecord reads for the backup slot, with no cloud needed. Without player
// data the previous backup stays as it is.
void CloudSaveManager::SaveLocalBackup()
{
    if (CloudSaveRecord* record = MakeRecord())
        TavroEngine::PlayerPrefs::SetString(String::New(kBackupKey), record->ToJson());
}

// Keeps the automatic slot from falling behind this device. With 500 here and 450 in the cloud it
// uploads; with 500 on both sides, or more in the cloud, it leaves the slot alone.
void CloudSaveManager::UploadIfAhead()
{
    if (!ready || !IsCloudAvailable())
        return;
    UserProgress* progress = UserDataManager::get_Progress();
    if (progress == nullptr)
        return;
    CloudSaveRecord* record = LoadRecord(kAutomaticSlot);
    // A null record, whether the slot is empty or its text cannot be used, also leads to an
    // upload.
    if (record == nullptr || progress->get_TotalExp() > record->totalExp)
        Upload(kAutomaticSlot, false);
}

void CloudSaveManager::OnCloudChangedExternally(CloudKeyValueStoreChangeReason reason,
                                                pravik::Array<String*>* keys)
{
    // Other reasons for a change are ignored, as is a report without keys.
    if (reason != CloudKeyValueStoreChangeReason::ServerChange || keys == nullptr)
        return;
    String* automatic = String::New(kAutomaticKey);
    for (int32_t i = 0; i < keys->get_Length(); ++i)
    {
        String* key = keys->Data()[i];
        // Reacts to the automatic slot only. Newer cloud data is not imported here; at most this
        // device's own data is sent.
        if (key != nullptr && String::CompareOrdinal(key, automatic) == 0)
            UploadIfAhead();
    }
}

// To be called after an import has returned true, since it hands over whatever is staged. The
// replacement comes first, so the steps after it work on the imported data.
void CloudImportApplier::Apply()
{
    UserDataManager* manager = UserDataManager::get_Instance();
    manager->ReplaceData(CloudSaveManager::ImportedProgress, CloudSaveManager::ImportedUnlocks,
                         CloudSaveManager::ImportedUpgrades);
    // The next map shows the imported level at once, not a gain replayed.
    StageSelectScreen::SkipExpAnimation();
    TutorialController::LoadStepFromProgress();
}

// The data is replaced before the scene change, so the next scene starts with the imported state.
void CloudImportApplier::Start()
{
    Apply();
    SceneTransition::GoToScene(String::New(CloudSaveManager::kAfterImportScene));
}

namespace
{
// The same four names that ToJson writes; a field added to the record belongs in both places.
pravik::FieldInfo kCloudSaveManagerRecordFields[] = {
    PRAVIK_FIELD(CloudSaveRecord, totalExp, pravik::kFieldPublic),
    PRAVIK_FIELD(CloudSaveRecord, progress, pravik::kFieldPublic),
    PRAVIK_FIELD(CloudSaveRecord, unlocks, pravik::kFieldPublic),
    PRAVIK_FIELD(CloudSaveRecord, upgrades, pravik::kFieldPublic),
};
pravik::MethodInfo kCloudSaveManagerRecordMethods[] = {
    PRAVIK_CTOR(CloudSaveRecord, kPublicMethod),
    PRAVIK_METHOD(CloudSaveRecord, IsValid, kPublicMethod),
};
pravik::FieldInfo kCloudSaveManagerFields[] = {
    PRAVIK_STATIC_FIELD(CloudSaveManager, ready, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(CloudSaveManager, ImportedProgress, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(CloudSaveManager, ImportedUnlocks, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(CloudSaveManager, ImportedUpgrades, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(CloudSaveManager, changeHandler, pravik::kFieldPrivate),
};
// Lists the public steps of saving and importing; helpers such as ParseRecord and MakeRecord are
// not in it.
pravik::MethodInfo kCloudSaveManagerMethods[] = {
    PRAVIK_METHOD(CloudSaveManager, IsCloudAvailable, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, Initialise, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, LoadRecord, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, Import, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, Upload, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, SaveLocalBackup, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, UploadIfAhead, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, StageRecord, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, OnCloudChangedExternally, kStaticMethod),
    PRAVIK_METHOD(CloudSaveManager, GetSlotKey, kStaticMethod),
};
// Start is listed as private, Apply as static: Apply can also be used alone, without the scene
// change.
pravik::MethodInfo kApplierMethods[] = {
    PRAVIK_CTOR(CloudImportApplier, kPublicMethod),
    PRAVIK_METHOD(CloudImportApplier, Start, kPrivateMethod),
    PRAVIK_METHOD(CloudImportApplier, Apply, kStaticMethod),
};
} // namespace

// Marked serializable, in keeping with its role as the type ParseRecord asks the JSON reader for.
PRAVIK_DEFINE_CLASS(CloudSaveRecord, {.image = kGameImage,
                                      .name = "CloudSaveRecord",
                                      .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                      .fields = kCloudSaveManagerRecordFields,
                                      .methods = kCloudSaveManagerRecordMethods});
PRAVIK_DEFINE_CLASS(CloudSaveManager, {.image = kGameImage,
                                       .name = "CloudSaveManager",
                                       .fields = kCloudSaveManagerFields,
                                       .methods = kCloudSaveManagerMethods});
PRAVIK_DEFINE_CLASS(CloudImportApplier,
                    {.image = kGameImage, .name = "CloudImportApplier", .methods = kApplierMethods});

} // namespace game
