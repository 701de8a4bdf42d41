#pragma once
// CloudImportWindow: the player's way back to a cloud copy: the local total
// beside the automatic and the manual slot's, and an import of either after
// a confirmation. The import writes the local backup, then the import scene
// applies the staged data.
#include <cstdint>

#include "game/windows/UIPanel.h"

namespace game
{

class CloudSaveRecord;
class px2dTextMesh;

class CloudImportWindow final : public UIPanel
{
    PRAVIK_OBJECT(CloudImportWindow, UIPanel)
public:
    static constexpr const char* kLocalKey = "CLOUD_LOCAL_TOTAL";
    static constexpr const char* kAutoKey = "CLOUD_AUTO_TOTAL";
    static constexpr const char* kAutoEmptyKey = "CLOUD_AUTO_EMPTY";
    static constexpr const char* kManualKey = "CLOUD_MANUAL_TOTAL";
    static constexpr const char* kManualEmptyKey = "CLOUD_MANUAL_EMPTY";
    static constexpr const char* kConfirmKey = "CLOUD_IMPORT_CONFIRM";
    static constexpr const char* kConfirmLabel = "Import";
    static constexpr const char* kCancelLabel = "Cancel";
    static constexpr const char* kClickSound = "click";

    void Ctor() { UIPanel::Ctor(); }

    void OnShow(bool firstTime) override;
    void OnImportAutoClicked();
    void OnImportManualClicked();
    void ConfirmImportAuto();
    void ConfirmImportManual();
    void OnCloseClicked();

    px2dTextMesh* localLabel;
    px2dTextMesh* autoLabel;
    px2dTextMesh* manualLabel;
    CloudSaveRecord* autoRecord;   // as loaded by the last show; may be null
    CloudSaveRecord* manualRecord; // likewise

private:
    void AskToImport(CloudSaveRecord* record, bool automatic);
    void ConfirmImport(int32_t slot);
};

// Deletes every preference; placed in a scene to be triggered from it.
class PreferencesResetter final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PreferencesResetter, TavroEngine::PravikBehaviour)
public:
    void Ctor() {}
    void ResetAll();
};

// A panel with nothing of its own.
class PlainPanel final : public UIPanel
{
    PRAVIK_OBJECT(PlainPanel, UIPanel)
public:
    void Ctor() { UIPanel::Ctor(); }
};

} // namespace game
