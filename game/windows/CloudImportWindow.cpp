/*
 * Compares the local experience total with those of two cloud slots and imports the slot the
 * player confirms. OnShow loads both records and keeps them for the click handlers, which pass
 * theirs to AskToImport; its confirm button leads by way of a small method per slot to
 * ConfirmImport. The records serve only the labels and the question, as the import itself goes by
 * slot number.
 */
#include "game/windows/CloudImportWindow.h"

#include "game/flow/GameGlobals.h"
#include "game/player/CloudSaveManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/screens/SceneTransition.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/types/Utility.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "platform/pravik/Delegate.h"

namespace game
{

using System::String;

namespace
{
// No progress counts as a total of 0, so the window can still offer an import.
int32_t LocalTotal()
{
    UserProgress* progress = UserDataManager::get_Progress();
    return progress != nullptr ? progress->get_TotalExp() : 0;
}

void SetLabel(px2dTextMesh* label, String* text)
{
    if (TavroEngine::Object::op_Inequality(label, nullptr))
        label->SetText(text);
}

// A null record stands for an empty slot and gets its own text instead of a total of 0.
String* SlotText(CloudSaveRecord* record, const char* formatKey, const char* emptyKey)
{
    if (record == nullptr)
        return TextLocalizer::Get(String::New(emptyKey));
    return TextLocalizer::Format(String::New(formatKey), Utility::FormatNumber(record->totalExp));
}
} // namespace

// Runs in full on each show, not just the first, so totals and slots are read afresh whenever the
// window opens.
void CloudImportWindow::OnShow(bool)
{
    SetLabel(localLabel, TextLocalizer::Format(String::New(kLocalKey), Utility::FormatNumber(LocalTotal())));
    autoRecord = CloudSaveManager::LoadRecord(CloudSaveManager::kAutomaticSlot);
    SetLabel(autoLabel, SlotText(autoRecord, kAutoKey, kAutoEmptyKey));
    manualRecord = CloudSaveManager::LoadRecord(CloudSaveManager::kManualSlot);
    SetLabel(manualLabel, SlotText(manualRecord, kManualKey, kManualEmptyKey));
}

void CloudImportWindow::OnImportAutoClicked()
{
    AskToImport(autoRecord, true);
}

void CloudImportWindow::OnImportManualClicked()
{
    AskToImport(manualRecord, false);
}

void CloudImportWindow::AskToImport(CloudSaveRecord* record, bool automatic)
{
    // The click sounds even for an empty slot, where nothing else follows.
    GameGlobals::PlaySfx(String::New(kClickSound));
    if (record == nullptr)
        return;
    // The local total comes first and the cloud total second; the translated text has to use them
    // in that order. The local one is read again here rather than taken from the label.
    String* message = TextLocalizer::Format(String::New(kConfirmKey), Utility::FormatNumber(LocalTotal()),
                                            Utility::FormatNumber(record->totalExp));
    // The callback carries no argument, so the slot is fixed by which of the two methods is bound.
    System::Action* confirm =
        automatic ? pravik::NewDelegate<System::Action, &CloudImportWindow::ConfirmImportAuto>(this)
                  : pravik::NewDelegate<System::Action, &CloudImportWindow::ConfirmImportManual>(this);
    // Cancel has no callback: declining changes nothing in this window.
    PopupSpawner* popup = PopupSpawner::ShowChoice(message, nullptr, String::New(kConfirmLabel), confirm,
                                                   String::New(kCancelLabel), nullptr);
    if (TavroEngine::Object::op_Inequality(popup, nullptr))
        popup->SetWindowSize(400, 160);
}

void CloudImportWindow::ConfirmImportAuto()
{
    ConfirmImport(CloudSaveManager::kAutomaticSlot);
}

void CloudImportWindow::ConfirmImportManual()
{
    ConfirmImport(CloudSaveManager::kManualSlot);
}

void CloudImportWindow::ConfirmImport(int32_t slot)
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    // A failed import ends here, with no backup written and no scene change; the window stays as
    // it was.
    if (!CloudSaveManager::Import(slot))
        return;
    // The backup has to be written before the scene change is asked for.
    CloudSaveManager::SaveLocalBackup();
    SceneTransition::GoToScene(String::New(CloudSaveManager::kImportScene));
}

void PreferencesResetter::ResetAll()
{
    // Clears the whole preference store, not just keys that belong to these windows, and asks for
    // no confirmation.
    TavroEngine::PlayerPrefs::DeleteAll();
}

void CloudImportWindow::OnCloseClicked()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    Hide();
}

namespace
{
// The two records are marked as not serialized: they hold only what the last show loaded.
pravik::FieldInfo kCloudImportWindowFields[] = {
    PRAVIK_FIELD(CloudImportWindow, localLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(CloudImportWindow, autoLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(CloudImportWindow, manualLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(CloudImportWindow, autoRecord, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(CloudImportWindow, manualRecord, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
// The click and confirm handlers are listed here, while AskToImport and ConfirmImport stay
// internal helpers.
pravik::MethodInfo kCloudImportWindowMethods[] = {
    PRAVIK_CTOR(CloudImportWindow, kPublicMethod),
    PRAVIK_METHOD(CloudImportWindow, OnShow, kVirtualMethod),
    PRAVIK_METHOD(CloudImportWindow, OnImportAutoClicked, kPublicMethod),
    PRAVIK_METHOD(CloudImportWindow, OnImportManualClicked, kPublicMethod),
    PRAVIK_METHOD(CloudImportWindow, ConfirmImportAuto, kPublicMethod),
    PRAVIK_METHOD(CloudImportWindow, ConfirmImportManual, kPublicMethod),
    PRAVIK_METHOD(CloudImportWindow, OnCloseClicked, kPublicMethod),
};
pravik::MethodInfo kResetterMethods[] = {
    PRAVIK_CTOR(PreferencesResetter, kPublicMethod),
    PRAVIK_METHOD(PreferencesResetter, ResetAll, kPublicMethod),
};
pravik::MethodInfo kPlainPanelMethods[] = {
    PRAVIK_CTOR(PlainPanel, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PreferencesResetter,
                    {.image = kGameImage, .name = "PreferencesResetter", .methods = kResetterMethods});
PRAVIK_DEFINE_CLASS(PlainPanel, {.image = kGameImage, .name = "PlainPanel", .methods = kPlainPanelMethods});
PRAVIK_DEFINE_CLASS(CloudImportWindow, {.image = kGameImage,
                                        .name = "CloudImportWindow",
                                        .fields = kCloudImportWindowFields,
                                        .methods = kCloudImportWindowMethods});

} // namespace game
