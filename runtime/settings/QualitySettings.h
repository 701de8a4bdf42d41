#pragma once

#include <cstdint>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

// One named graphics quality level. The ranges are those the consistency
// check leaves; rendering, lighting, particles and the device read the
// current level's fields directly.
struct QualitySetting
{
    EngineString name;
    int32_t pixelLightCount = 0;        // >= 0
    int32_t shadows = 0;                // 0..2
    int32_t shadowResolution = 0;       // 0..3
    int32_t shadowProjection = 1;       // 0..1
    int32_t shadowCascades = 1;         // 1, 2 or 4
    float shadowDistance = 15.0f;       // >= 0
    float shadowNearPlaneOffset = 2.0f; // >= 0
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t blendWeights = 1;        // 1, 2 or 4
    int32_t textureQuality = 1;      // 0..10
    int32_t anisotropicTextures = 0; // 0..2
    int32_t antiAliasing = 0;        // 0, 2, 4 or 8
    int32_t vSyncCount = 0;          // 0..2
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;        // > 0, else 0
    int32_t maximumLODLevel = 0; // 0..7
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The project's graphics quality levels and the current one. After loading a
// stored preference may override the current level; every level's values are
// clamped into their ranges and the current level's texture and
// level-of-detail values are handed to the modules that own them. The level
// does not change afterwards. One instance, in manager slot 11.
class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47)
    DECLARE_OBJECT_SERIALIZE()
public:
    using LevelList = std::vector<QualitySetting, LabelAllocator<QualitySetting, kMemManager>>;

    // The preference that overrides the stored current level.
    static constexpr const char* kQualityPreferenceKey = "TavroGraphicsQuality";
    static constexpr int kDefaultLevelCount = 6;

    QualitySettings(MemLabelId label, ObjectCreationMode mode);
    ~QualitySettings() override;

    // The preference override, the clamp to the levels, then ApplyQualitySettings.
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    // The six default levels and level 5; the stripped LOD floor is kept.
    void Reset() override;

    // Hands the current level's texture and level-of-detail values to their modules.
    void ApplyQualitySettings();
    // The current level; there is always one once the consistency check ran.
    const QualitySetting& GetCurrent() const;
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    const LevelList& GetLevels() const { return m_QualitySettings; }
    // Negative distances become 0.
    void SetShadowDistance(float distance);

    // The default level of an index 0..5 ("Fastest" to "Fantastic").
    static QualitySetting MakeDefaultLevel(int index);

    LevelList m_QualitySettings;
    // A floor for the maximum LOD level while the player runs.
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// The manager in slot 11; only after the global managers are loaded.
QualitySettings& GetQualitySettings();
// Slot 11, or null before the global managers are loaded.
QualitySettings* GetQualitySettingsPtr();
// The current level; null before the settings exist or while they hold no level.
const QualitySetting* GetCurrentQualityLevel();
// The current level's shadow distance.
float GetCurrentShadowDistance();
// The current level's upload buffer size in megabytes (4 before the settings exist).
int32_t GetCurrentAsyncUploadBufferSize();
// The current level to the modules that own its values (also after every scene load).
void ApplyQualitySettings();

template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER_WITH_FLAGS(name, 0x800);
    TRANSFER_WITH_FLAGS(pixelLightCount, 0x800);
    TRANSFER_WITH_FLAGS(shadows, 0x800);
    TRANSFER_WITH_FLAGS(shadowResolution, 0x800);
    TRANSFER_WITH_FLAGS(shadowProjection, 0x800);
    TRANSFER_WITH_FLAGS(shadowCascades, 0x800);
    TRANSFER_WITH_FLAGS(shadowDistance, 0x800);
    TRANSFER_WITH_FLAGS(shadowNearPlaneOffset, 0x800);
    TRANSFER_WITH_FLAGS(shadowCascade2Split, 0x800);
    TRANSFER_WITH_FLAGS(shadowCascade4Split, 0x800);
    TRANSFER_WITH_FLAGS(blendWeights, 0x800);
    TRANSFER_WITH_FLAGS(textureQuality, 0x800);
    TRANSFER_WITH_FLAGS(anisotropicTextures, 0x800);
    TRANSFER_WITH_FLAGS(antiAliasing, 0x800);
    TRANSFER_WITH_FLAGS(softParticles, 0x800);
    TRANSFER_WITH_FLAGS(softVegetation, 0x801);
    TRANSFER_WITH_FLAGS(realtimeReflectionProbes, 0x800);
    TRANSFER_WITH_FLAGS(billboardsFaceCameraPosition, 0x800);
    transfer.Align();
    TRANSFER_WITH_FLAGS(vSyncCount, 0x800);
    TRANSFER_WITH_FLAGS(lodBias, 0x800);
    TRANSFER_WITH_FLAGS(maximumLODLevel, 0x800);
    TRANSFER_WITH_FLAGS(particleRaycastBudget, 0x800);
    TRANSFER_WITH_FLAGS(asyncUploadTimeSlice, 0x800);
    TRANSFER_WITH_FLAGS(asyncUploadBufferSize, 0x800);
    if constexpr (TransferFunction::IsReading())
    {
        // Levels of the first layout kept a yes/no vertical sync.
        if (transfer.FieldVersionAtMost(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (transfer.DidReadLastField())
                vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    TRANSFER_WITH_FLAGS(m_CurrentQuality, 0x800);
    TRANSFER_WITH_FLAGS(m_QualitySettings, 0x800);
    if constexpr (TransferFunction::IsReading())
    {
        // Older layouts kept one default level per platform kind...
        if (transfer.FieldVersionAtMost(4))
        {
            int32_t standalone = 3;
            int32_t webPlayer = 3;
            int32_t mobile = 2;
            int32_t editor = 0;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
            transfer.Transfer(editor, "m_EditorQuality");
            m_CurrentQuality = mobile;
            if (m_QualitySettings.size() == size_t(kDefaultLevelCount))
                for (int i = 0; i < kDefaultLevelCount; ++i)
                    m_QualitySettings[size_t(i)].name = MakeDefaultLevel(i).name;
        }
        // ...and before that, six fixed levels stored as fields of their own.
        if (transfer.FieldVersionAtMost(3))
        {
            LevelList levels;
            for (int i = 0; i < kDefaultLevelCount; ++i)
            {
                levels.push_back(MakeDefaultLevel(i));
                EngineString fieldName = levels.back().name;
                transfer.Transfer(levels.back(), fieldName.c_str());
            }
            if (transfer.FieldVersionAtMost(2))
                for (QualitySetting& level : levels)
                    level.shadowProjection = 0;
            m_QualitySettings.swap(levels);
        }
    }
    TRANSFER(m_StrippedMaximumLODLevel);
}
