#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/settings/QualitySettings.h"
#include "tests/settings/support/SettingsTestSupport.h"

namespace
{
// The default levels as the settings table lists them.
struct ExpectedLevel
{
    const char* name;
    int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int32_t blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
    float lodBias;
    int32_t particleRaycastBudget;
};
const ExpectedLevel kExpectedLevels[] = {
    {"Fastest", 0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
    {"Fast", 0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
    {"Simple", 1, 1, 0, 1, 20, 2, 0, 1, 0, 0, false, false, false, false, 0.7f, 64},
    {"Good", 2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
    {"Beautiful", 3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
    {"Fantastic", 4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
};

void ExpectDefaultLevel(const QualitySetting& level, const ExpectedLevel& expected)
{
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(level.name, expected.name);
    EXPECT_EQ(level.pixelLightCount, expected.pixelLightCount);
    EXPECT_EQ(level.shadows, expected.shadows);
    EXPECT_EQ(level.shadowResolution, expected.shadowResolution);
    EXPECT_EQ(level.shadowProjection, 1);
    EXPECT_EQ(level.shadowCascades, expected.shadowCascades);
    EXPECT_EQ(level.shadowDistance, expected.shadowDistance);
    EXPECT_EQ(level.shadowNearPlaneOffset, 2.0f);
    EXPECT_EQ(level.shadowCascade2Split, 0.33333334f);
    EXPECT_EQ(level.shadowCascade4Split.x, 0.06666667f);
    EXPECT_EQ(level.shadowCascade4Split.y, 0.2f);
    EXPECT_EQ(level.shadowCascade4Split.z, 0.46666667f);
    EXPECT_EQ(level.blendWeights, expected.blendWeights);
    EXPECT_EQ(level.textureQuality, expected.textureQuality);
    EXPECT_EQ(level.anisotropicTextures, expected.anisotropicTextures);
    EXPECT_EQ(level.antiAliasing, expected.antiAliasing);
    EXPECT_EQ(level.vSyncCount, expected.vSyncCount);
    EXPECT_EQ(level.softParticles, expected.softParticles);
    EXPECT_EQ(level.softVegetation, expected.softVegetation);
    EXPECT_EQ(level.realtimeReflectionProbes, expected.realtimeReflectionProbes);
    EXPECT_EQ(level.billboardsFaceCameraPosition, expected.billboardsFaceCameraPosition);
    EXPECT_EQ(level.lodBias, expected.lodBias);
    EXPECT_EQ(level.maximumLODLevel, 0);
    EXPECT_EQ(level.particleRaycastBudget, expected.particleRaycastBudget);
    EXPECT_EQ(level.asyncUploadTimeSlice, 2);
    EXPECT_EQ(level.asyncUploadBufferSize, 4);
}

TEST(QualitySettings, ResetBuildsTheSixDefaultLevelsWithFantasticCurrent)
{
    QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.m_StrippedMaximumLODLevel = 3;
    settings.Reset();
    ASSERT_EQ(settings.m_QualitySettings.size(), 6u);
    for (int i = 0; i < 6; ++i)
        ExpectDefaultLevel(settings.m_QualitySettings[size_t(i)], kExpectedLevels[i]);
    EXPECT_EQ(settings.m_CurrentQuality, 5);
    EXPECT_EQ(settings.m_StrippedMaximumLODLevel, 3);
}

TEST(QualitySettings, TheConsistencyCheckRepairsEveryField)
{
    struct Row
    {
        const char* what;
        void (*set)(QualitySetting&);
        bool (*check)(const QualitySetting&);
    };
    const Row rows[] = {
        {"lights", [](QualitySetting& l) { l.pixelLightCount = -3; },
         [](const QualitySetting& l) { return l.pixelLightCount == 0; }},
        {"shadows", [](QualitySetting& l) { l.shadows = 3; },
         [](const QualitySetting& l) { return l.shadows == 2; }},
        {"resolution", [](QualitySetting& l) { l.shadowResolution = -1; },
         [](const QualitySetting& l) { return l.shadowResolution == 0; }},
        {"resolution high", [](QualitySetting& l) { l.shadowResolution = 9; },
         [](const QualitySetting& l) { return l.shadowResolution == 3; }},
        {"projection", [](QualitySetting& l) { l.shadowProjection = 2; },
         [](const QualitySetting& l) { return l.shadowProjection == 1; }},
        {"cascades 0", [](QualitySetting& l) { l.shadowCascades = 0; },
         [](const QualitySetting& l) { return l.shadowCascades == 1; }},
        {"cascades 3", [](QualitySetting& l) { l.shadowCascades = 3; },
         [](const QualitySetting& l) { return l.shadowCascades == 2; }},
        {"cascades 9", [](QualitySetting& l) { l.shadowCascades = 9; },
         [](const QualitySetting& l) { return l.shadowCascades == 4; }},
        {"aa 1", [](QualitySetting& l) { l.antiAliasing = 1; },
         [](const QualitySetting& l) { return l.antiAliasing == 0; }},
        {"aa 3", [](QualitySetting& l) { l.antiAliasing = 3; },
         [](const QualitySetting& l) { return l.antiAliasing == 2; }},
        {"aa 6", [](QualitySetting& l) { l.antiAliasing = 6; },
         [](const QualitySetting& l) { return l.antiAliasing == 4; }},
        {"aa 100", [](QualitySetting& l) { l.antiAliasing = 100; },
         [](const QualitySetting& l) { return l.antiAliasing == 8; }},
        {"distance", [](QualitySetting& l) { l.shadowDistance = -1; },
         [](const QualitySetting& l) { return l.shadowDistance == 0; }},
        {"near plane", [](QualitySetting& l) { l.shadowNearPlaneOffset = -1; },
         [](const QualitySetting& l) { return l.shadowNearPlaneOffset == 0; }},
        {"blend 3", [](QualitySetting& l) { l.blendWeights = 3; },
         [](const QualitySetting& l) { return l.blendWeights == 2; }},
        {"blend 0", [](QualitySetting& l) { l.blendWeights = 0; },
         [](const QualitySetting& l) { return l.blendWeights == 1; }},
        {"texture", [](QualitySetting& l) { l.textureQuality = 11; },
         [](const QualitySetting& l) { return l.textureQuality == 10; }},
        {"anisotropic", [](QualitySetting& l) { l.anisotropicTextures = -5; },
         [](const QualitySetting& l) { return l.anisotropicTextures == 0; }},
        {"vsync", [](QualitySetting& l) { l.vSyncCount = 3; },
         [](const QualitySetting& l) { return l.vSyncCount == 2; }},
        {"bias 0", [](QualitySetting& l) { l.lodBias = -0.5f; },
         [](const QualitySetting& l) { return l.lodBias == 0; }},
        {"bias NaN", [](QualitySetting& l) { l.lodBias = std::numeric_limits<float>::quiet_NaN(); },
         [](const QualitySetting& l) { return l.lodBias == 0; }},
        {"bias kept", [](QualitySetting& l) { l.lodBias = 0.25f; },
         [](const QualitySetting& l) { return l.lodBias == 0.25f; }},
        {"lod level", [](QualitySetting& l) { l.maximumLODLevel = 8; },
         [](const QualitySetting& l) { return l.maximumLODLevel == 7; }},
        {"budget kept", [](QualitySetting& l) { l.particleRaycastBudget = -9; },
         [](const QualitySetting& l) { return l.particleRaycastBudget == -9; }},
    };
    for (const Row& row : rows)
    {
        QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
        settings.Reset();
        row.set(settings.m_QualitySettings[3]);
        settings.CheckConsistency();
        EXPECT_TRUE(row.check(settings.m_QualitySettings[3])) << row.what;
    }
}

TEST(QualitySettings, AnEmptyLevelListBecomesOneGoodLevel)
{
    QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.m_CurrentQuality = 4;
    settings.CheckConsistency();
    ASSERT_EQ(settings.m_QualitySettings.size(), 1u);
    ExpectDefaultLevel(settings.m_QualitySettings[0], kExpectedLevels[3]);
    EXPECT_EQ(settings.m_CurrentQuality, 0);
}

TEST(QualitySettings, ThePreferenceOverridesTheCurrentLevelWithinTheLevels)
{
    struct Row
    {
        bool stored;
        int32_t preference;
        int32_t current;
    };
    const Row rows[] = {{true, 9, 5}, {true, -1, 0}, {true, 1, 1}, {false, 0, 2}};
    for (const Row& row : rows)
    {
        RecordingPreferences platform;
        RecordingGraphicsModules modules;
        if (row.stored)
            platform.preferences[QualitySettings::kQualityPreferenceKey] = row.preference;
        QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
        settings.Reset();
        settings.m_CurrentQuality = 2;
        settings.OnLoaded(kAwakeFromLoadFromFile);
        EXPECT_EQ(settings.m_CurrentQuality, row.current) << row.preference;
    }
}

TEST(QualitySettings, ApplyingHandsTheCurrentLevelToTheTextureAndLODModules)
{
    RecordingGraphicsModules modules;
    QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.Reset();
    settings.m_CurrentQuality = 4;
    settings.m_StrippedMaximumLODLevel = 2;
    settings.ApplyQualitySettings();
    // Beautiful's maximum LOD level 0 is raised to the stripped floor while the player runs.
    EXPECT_EQ(modules.calls, (std::vector<std::string>{"anisotropic 2", "texture limit 0", "lod bias 1.5",
                                                       "maximum lod 2"}));

    modules.calls.clear();
    modules.lodManagerExists = false;
    settings.m_CurrentQuality = 0;
    settings.ApplyQualitySettings();
    EXPECT_EQ(modules.calls, (std::vector<std::string>{"anisotropic 0", "texture limit 1"}));
}

TEST(QualitySettings, TheShadowDistanceOfTheCurrentLevelIsNeverNegative)
{
    QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.Reset();
    SetManagerPtrInTable(kManagerQualitySettings, &settings);
    EXPECT_EQ(GetCurrentShadowDistance(), 150.0f);
    settings.SetShadowDistance(-4.0f);
    EXPECT_EQ(GetCurrentShadowDistance(), 0.0f);
    settings.SetShadowDistance(33.0f);
    EXPECT_EQ(settings.m_QualitySettings[5].shadowDistance, 33.0f);
    EXPECT_EQ(settings.m_QualitySettings[4].shadowDistance, 70.0f);
    SetManagerPtrInTable(kManagerQualitySettings, nullptr);
}

TEST(QualitySettings, TheTextureCodeReadsTheCurrentLevelsUploadBuffer)
{
    EXPECT_EQ(GetCurrentAsyncUploadBufferSize(), 4);
    QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.Reset();
    settings.m_QualitySettings[size_t(settings.m_CurrentQuality)].asyncUploadBufferSize = 12;
    SetManagerPtrInTable(kManagerQualitySettings, &settings);
    EXPECT_EQ(GetCurrentAsyncUploadBufferSize(), 12);
    SetManagerPtrInTable(kManagerQualitySettings, nullptr);
}

// A level as the first stored layouts kept it.
struct OldLevel
{
    int32_t version = 2;
    EngineString name;
    int32_t pixelLightCount = 0;
    int32_t shadowProjection = 1;
    int32_t vSyncCount = 2;
    bool syncToVBL = false;
    bool hasSyncToVBL = false;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(name);
        TRANSFER(pixelLightCount);
        TRANSFER(shadowProjection);
        TRANSFER(vSyncCount);
        if (hasSyncToVBL)
            TRANSFER(syncToVBL);
        transfer.Align();
    }
};

// Version 4: a level list and one default level per platform kind.
struct QualitySettingsV4
{
    int32_t m_CurrentQuality = 0;
    std::vector<OldLevel> m_QualitySettings = std::vector<OldLevel>(6);
    bool withMobileDefault = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        TRANSFER(m_CurrentQuality);
        TRANSFER(m_QualitySettings);
        if (withMobileDefault)
        {
            int32_t m_DefaultMobileQuality = 1;
            TRANSFER(m_DefaultMobileQuality);
        }
    }
};

// Versions 3 and older: the six levels as fields of their own.
struct QualitySettingsV3
{
    int32_t version = 3;
    OldLevel good;
    OldLevel fantastic;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(good, "Good");
        transfer.Transfer(fantastic, "Fantastic");
    }
};

void ReadStored(const std::vector<uint8_t>& file, QualitySettings& settings)
{
    bool tolerant = false;
    EXPECT_TRUE(ReadObjectFromFileBytes(file, settings, 1, &tolerant));
    EXPECT_TRUE(tolerant);
    settings.CheckConsistency();
}

TEST(QualitySettings, VersionFourDataGetsTheStandardNamesAndTheMobileLevel)
{
    QualitySettingsV4 old;
    old.m_CurrentQuality = 5;
    QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    ReadStored(SingleObjectFile(old, QualitySettings::kClassID, "QualitySettings"), settings);
    ASSERT_EQ(settings.m_QualitySettings.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(settings.m_QualitySettings[size_t(i)].name, kExpectedLevels[i].name);
    EXPECT_EQ(settings.m_CurrentQuality, 2);

    old.withMobileDefault = true;
    old.m_QualitySettings.resize(5);
    QualitySettings five(kMemBaseObject, kCreateObjectFromNonMainThread);
    ReadStored(SingleObjectFile(old, QualitySettings::kClassID, "QualitySettings"), five);
    ASSERT_EQ(five.m_QualitySettings.size(), 5u);
    EXPECT_EQ(five.m_QualitySettings[0].name, ""); // not six levels: no names given
    EXPECT_EQ(five.m_CurrentQuality, 1);
}

TEST(QualitySettings, VersionThreeAndTwoDataFillTheSixLevelsFromNamedFields)
{
    for (int32_t version : {3, 2})
    {
        QualitySettingsV3 old;
        old.version = version;
        old.good.name = "Good";
        old.good.pixelLightCount = 7;
        old.good.shadowProjection = 1;
        old.fantastic.name = "Fantastic";
        old.fantastic.version = 1;
        old.fantastic.hasSyncToVBL = true;
        old.fantastic.syncToVBL = false;
        old.fantastic.vSyncCount = 2;
        QualitySettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
        ReadStored(SingleObjectFile(old, QualitySettings::kClassID, "QualitySettings"), settings);
        ASSERT_EQ(settings.m_QualitySettings.size(), 6u) << version;
        const QualitySetting& good = settings.m_QualitySettings[3];
        EXPECT_EQ(good.pixelLightCount, 7);
        EXPECT_EQ(good.shadowProjection, version == 2 ? 0 : 1);
        EXPECT_EQ(good.vSyncCount, 2);                          // a level of version 2 keeps what it stored
        EXPECT_EQ(settings.m_QualitySettings[5].vSyncCount, 0); // "syncToVBL" false
        EXPECT_EQ(settings.m_QualitySettings[0].name, "Fastest");
        EXPECT_EQ(settings.m_QualitySettings[0].particleRaycastBudget, 4);
        EXPECT_EQ(settings.m_QualitySettings[0].shadowProjection, version == 2 ? 0 : 1);
    }
}
} // namespace
