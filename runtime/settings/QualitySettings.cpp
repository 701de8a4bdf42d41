/*
 * Fills, repairs and hands out the list of graphics quality levels and the index of the current
 * one. Reset builds the list from the default table, CheckConsistency forces stored values into
 * range and leaves at least one level, and OnLoaded then settles the index and pushes the current
 * level's texture and LOD values to the graphics modules. List and index are public members, so
 * the readers here clamp the index again instead of relying on an earlier check.
 */
#include "runtime/settings/QualitySettings.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/settings/GraphicsModules.h"
#include "runtime/settings/SettingsPlatform.h"

IMPLEMENT_OBJECT_CLASS(QualitySettings, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

namespace
{
// The fields in which the default levels differ; every other field has the
// value of QualitySetting's construction, which is level 0's.
struct DefaultLevelRow
{
    // The table rows are positional, so the members must stay in the order of its columns. The
    // names also serve as field names when QualitySettings::Transfer reads layouts up to version
    // 3; a renamed row would no longer match such data.
    const char* name;
    int32_t pixelLightCount;
    int32_t shadows;
    int32_t shadowResolution;
    int32_t shadowCascades;
    float shadowDistance;
    int32_t blendWeights;
    int32_t textureQuality;
    int32_t anisotropicTextures;
    int32_t antiAliasing;
    int32_t vSyncCount;
    bool softParticles;
    bool softVegetation;
    bool realtimeReflectionProbes;
    bool billboardsFaceCameraPosition;
    float lodBias;
    int32_t particleRaycastBudget;
};

// clang-format off
const DefaultLevelRow kDefaultLevels[QualitySettings::kDefaultLevelCount] = {
    // name        lights shadows res cascades distance blend tex aniso aa vsync soft   veget  probes billb  bias  budget
    {"Fastest",    0,     0,      0,  1,       15.0f,   1,    1,  0,    0, 0,    false, false, false, false, 0.3f, 4},
    {"Fast",       0,     0,      0,  1,       20.0f,   2,    0,  0,    0, 0,    false, false, false, false, 0.4f, 16},
    {"Simple",     1,     1,      0,  1,       20.0f,   2,    0,  1,    0, 0,    false, false, false, false, 0.7f, 64},
    {"Good",       2,     2,      1,  2,       40.0f,   2,    0,  1,    0, 1,    false, true,  true,  true,  1.0f, 256},
    {"Beautiful",  3,     2,      2,  2,       70.0f,   4,    0,  2,    2, 1,    true,  true,  true,  true,  1.5f, 1024},
    {"Fantastic",  4,     2,      2,  4,       150.0f,  4,    0,  2,    2, 1,    true,  true,  true,  true,  2.0f, 4096},
};
// clang-format on

constexpr int kGoodLevel = 3;
constexpr int kDefaultCurrentLevel = 5;

int32_t ClampSetting(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// Below 1 becomes 1, above 4 becomes 4, 3 becomes 2.
int32_t OneTwoOrFour(int32_t value)
{
    value = ClampSetting(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to a supported count: 3 gives 2, 6 gives 4, 16 gives 8, and 1 or a negative value
// gives 0. The four results map to themselves, so repeated checks change nothing.
int32_t AntiAliasingSamples(int32_t value)
{
    if (value <= 1)
        return 0;
    if (value <= 3)
        return 2;
    if (value <= 7)
        return 4;
    return 8;
}

// An empty list gives 0 instead of the upper bound -1, but that 0 is no usable index, so callers
// rule out an empty list before indexing. With six levels, 9 becomes 5 and -2 becomes 0.
int32_t ClampIndex(int32_t index, size_t count)
{
    return count == 0 ? 0 : ClampSetting(index, 0, int32_t(count) - 1);
}
} // namespace

// Fields without a column, such as shadowProjection and the cascade splits, keep QualitySetting's
// member initializers. The index goes straight into the table, so it must be 0..5.
QualitySetting QualitySettings::MakeDefaultLevel(int index)
{
    const DefaultLevelRow& row = kDefaultLevels[index];
    QualitySetting level;
    level.name = row.name;
    level.pixelLightCount = row.pixelLightCount;
    level.shadows = row.shadows;
    level.shadowResolution = row.shadowResolution;
    level.shadowCascades = row.shadowCascades;
    level.shadowDistance = row.shadowDistance;
    level.blendWeights = row.blendWeights;
    level.textureQuality = row.textureQuality;
    level.anisotropicTextures = row.anisotropicTextures;
    level.antiAliasing = row.antiAliasing;
    level.vSyncCount = row.vSyncCount;
    level.softParticles = row.softParticles;
    level.softVegetation = row.softVegetation;
    level.realtimeReflectionProbes = row.realtimeReflectionProbes;
    level.billboardsFaceCameraPosition = row.billboardsFaceCameraPosition;
    level.lodBias = row.lodBias;
    level.particleRaycastBudget = row.particleRaycastBudget;
    return level;
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

QualitySettings::~QualitySettings() = default;

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings.clear();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(MakeDefaultLevel(i));
    m_CurrentQuality = kDefaultCurrentLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The index clamp at the end needs a level to point at, so an empty list gets "Good" first; a
    // stored index of 5 then becomes 0.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevel(kGoodLevel));
    for (QualitySetting& level : m_QualitySettings)
    {
        if (level.pixelLightCount < 0)
            level.pixelLightCount = 0;
        level.shadows = ClampSetting(level.shadows, 0, 2);
        level.shadowResolution = ClampSetting(level.shadowResolution, 0, 3);
        level.shadowProjection = ClampSetting(level.shadowProjection, 0, 1);
        level.shadowCascades = OneTwoOrFour(level.shadowCascades);
        level.antiAliasing = AntiAliasingSamples(level.antiAliasing);
        if (level.shadowDistance < 0.0f)
            level.shadowDistance = 0.0f;
        if (level.shadowNearPlaneOffset < 0.0f)
            level.shadowNearPlaneOffset = 0.0f;
        level.blendWeights = OneTwoOrFour(level.blendWeights);
        level.textureQuality = ClampSetting(level.textureQuality, 0, 10);
        level.anisotropicTextures = ClampSetting(level.anisotropicTextures, 0, 2);
        level.vSyncCount = ClampSetting(level.vSyncCount, 0, 2);
        // Written so that a NaN fails the test as well.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = ClampSetting(level.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = ClampIndex(m_CurrentQuality, m_QualitySettings.size());
}

void QualitySettings::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // The preference is not part of the serialized data, so CheckConsistency has not seen it and
    // it needs its own clamp: 9 with six levels selects 5. ApplyQualitySettings reads the index,
    // so it comes last.
    int32_t preferred = GetSettingsPlatform().GetPreferenceInt(kQualityPreferenceKey, m_CurrentQuality);
    m_CurrentQuality = ClampIndex(preferred, m_QualitySettings.size());
    ApplyQualitySettings();
}

void QualitySettings::ApplyQualitySettings()
{
    // Only a level list that skipped the consistency check can be empty.
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    IGraphicsModules& modules = GetGraphicsModules();
    modules.SetAnisotropicFilteringMode(level.anisotropicTextures);
    modules.SetMasterTextureLimit(level.textureQuality);
    if (modules.LODManagerExists())
    {
        modules.SetLODBias(level.lodBias);
        int32_t maximum = level.maximumLODLevel;
        // The floor can only raise the value: level 0 with a floor of 2 gives 2, level 3 stays 3.
        // The level's own field is left unchanged.
        if (IsPlayModeActive() && m_StrippedMaximumLODLevel > maximum)
            maximum = m_StrippedMaximumLODLevel;
        modules.SetMaximumLODLevel(maximum);
    }
}

// The list must not be empty. The reference points into the vector, so it ends when the list is
// refilled.
const QualitySetting& QualitySettings::GetCurrent() const
{
    return m_QualitySettings[size_t(ClampIndex(m_CurrentQuality, m_QualitySettings.size()))];
}

// Changes the current level's stored field without calling the modules; Reset brings the default
// back.
void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    size_t current = size_t(ClampIndex(m_CurrentQuality, m_QualitySettings.size()));
    m_QualitySettings[current].shadowDistance = distance < 0.0f ? 0.0f : distance;
}

QualitySettings& GetQualitySettings()
{
    return *static_cast<QualitySettings*>(GetManagerFromTable(kManagerQualitySettings));
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromTable(kManagerQualitySettings));
}

const QualitySetting* GetCurrentQualityLevel()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && !settings->GetLevels().empty() ? &settings->GetCurrent() : nullptr;
}

// Uses the reference getter, so the manager must already exist; only an empty list is answered
// here, with 0.
float GetCurrentShadowDistance()
{
    const QualitySettings& settings = GetQualitySettings();
    return settings.GetLevels().empty() ? 0.0f : settings.GetCurrent().shadowDistance;
}

int32_t GetCurrentAsyncUploadBufferSize()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // The fallback equals the construction value of asyncUploadBufferSize and also covers an empty
    // list.
    return settings != nullptr && !settings->GetLevels().empty()
               ? settings->GetCurrent().asyncUploadBufferSize
               : 4;
}

void ApplyQualitySettings()
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->ApplyQualitySettings();
}
