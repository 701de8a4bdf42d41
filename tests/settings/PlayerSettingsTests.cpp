#include <gtest/gtest.h>

#include <cstring>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/object/CursorState.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/settings/PlayerSettings.h"
#include "tests/settings/support/SettingsTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t at)
{
    int32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

TEST(PlayerSettings, AResetInstanceWritesTheDefaultRecord)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.Reset();
    std::vector<uint8_t> bytes = WrittenBytes(settings);
    ASSERT_EQ(bytes.size(), 301u);
    // A few landmarks: the orientation, the accelerometer, the screen sizes,
    // the bundle texts and the closing flag.
    EXPECT_EQ(ReadInt32(bytes, 4), 4);
    EXPECT_EQ(ReadInt32(bytes, 8), 2);
    EXPECT_EQ(ReadInt32(bytes, 16), 60);
    EXPECT_EQ(ReadInt32(bytes, 64), 1024);
    EXPECT_EQ(ReadInt32(bytes, 68), 768);
    EXPECT_EQ(ReadInt32(bytes, 240), 23);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[244]), 23), "com.Company.ProductName");
    EXPECT_EQ(ReadInt32(bytes, 268), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[272]), 3), "1.0");
    EXPECT_EQ(bytes[300], 0);

    settings.bundleIdentifier.clear();
    settings.bundleVersion.clear();
    EXPECT_EQ(WrittenBytes(settings).size(), 273u);
}

TEST(PlayerSettings, ResetKeepsTheProjectTextsAspectRatiosSplashAndPreloadedAssets)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSamplePlayerSettings(settings);
    settings.projectName = "project";
    settings.organizationId = "organization";
    settings.ps3SplashScreen.instanceID = 77;
    settings.Reset();

    EXPECT_EQ(settings.companyName, "Tavro Samples");
    EXPECT_EQ(settings.productName, "Dungeon Defence");
    EXPECT_EQ(settings.cloudProjectId, "cloud-project");
    EXPECT_EQ(settings.projectName, "project");
    EXPECT_EQ(settings.organizationId, "organization");
    EXPECT_EQ(settings.ps3SplashScreen.instanceID, 77);
    EXPECT_FALSE(settings.m_SupportedAspectRatios.ratio5x4);
    EXPECT_EQ(settings.preloadedAssets.size(), 1u);

    EXPECT_EQ(settings.bundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(settings.bundleVersion, "1.0");
    EXPECT_EQ(settings.defaultCursor.instanceID, 0);
    EXPECT_EQ(settings.defaultScreenOrientation, 4);
    EXPECT_EQ(settings.xboxSpeechDB, 0u);
    EXPECT_TRUE(settings.allowedAutorotateToPortraitUpsideDown);
    EXPECT_FALSE(settings.cloudEnabled);
}

TEST(PlayerSettings, TheConsistencyCheckClampsRenderingPathAndColourSpaceOnly)
{
    struct Row
    {
        int32_t renderingPath, colorSpace;
        int32_t expectedPath, expectedSpace;
    };
    const Row rows[] = {{7, -2, 3, 0}, {-1, 5, 0, 1}, {2, 1, 2, 1}, {3, 0, 3, 0}};
    for (const Row& row : rows)
    {
        PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
        settings.Reset();
        settings.m_RenderingPath = row.renderingPath;
        settings.m_ActiveColorSpace = row.colorSpace;
        settings.m_MobileRenderingPath = 9;
        settings.CheckConsistency();
        EXPECT_EQ(settings.m_RenderingPath, row.expectedPath);
        EXPECT_EQ(settings.m_ActiveColorSpace, row.expectedSpace);
        EXPECT_EQ(settings.m_MobileRenderingPath, 9);
    }
}

TEST(PlayerSettings, AutoRotationIsAllowedByTheFourFlagsAndOtherIndicesReport)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.Reset();
    bool PlayerSettingsValues::*const flags[] = {
        &PlayerSettingsValues::allowedAutorotateToPortrait,
        &PlayerSettingsValues::allowedAutorotateToPortraitUpsideDown,
        &PlayerSettingsValues::allowedAutorotateToLandscapeRight,
        &PlayerSettingsValues::allowedAutorotateToLandscapeLeft,
    };
    for (int index = 0; index < 4; ++index)
    {
        for (bool value : {false, true})
        {
            settings.*flags[index] = value;
            EXPECT_EQ(settings.GetAutoRotationAllowed(index), value) << index;
        }
    }
    ReportCapture log;
    EXPECT_FALSE(settings.GetAutoRotationAllowed(4));
    EXPECT_FALSE(settings.GetAutoRotationAllowed(-1));
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Reports()[0].message, "orientation out of range");
    EXPECT_EQ(log.Reports()[0].mode, uint32_t(kLogModeError));
}

TEST(PlayerSettings, TheDesiredColourSpaceIsLinearOnlyWhereTheDeviceSupportsIt)
{
    RecordingGraphicsModules modules;
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.m_ActiveColorSpace = 1;
    EXPECT_EQ(settings.GetDesiredColorSpace(), 0);
    modules.linearColorSpace = true;
    EXPECT_EQ(settings.GetDesiredColorSpace(), 1);
    settings.m_ActiveColorSpace = 0;
    EXPECT_EQ(settings.GetDesiredColorSpace(), 0);
}

TEST(PlayerSettings, TheEnginesColourSpaceQueryReadsTheLoadedSettings)
{
    RecordingGraphicsModules modules;
    EXPECT_EQ(GetActiveColorSpace(), ActiveColorSpace::kUnknown); // nothing loaded yet
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.m_ActiveColorSpace = 1;
    SetManagerPtrInTable(kManagerPlayerSettings, &settings);
    EXPECT_EQ(GetActiveColorSpace(), ActiveColorSpace::kGamma);
    modules.linearColorSpace = true;
    EXPECT_EQ(GetActiveColorSpace(), ActiveColorSpace::kLinear);
    SetManagerPtrInTable(kManagerPlayerSettings, nullptr);
}

// The stored record of an older layout: submitAnalytics under its old name.
struct OldNameRecord
{
    bool enableHWStatistics = false;
    int32_t defaultWebScreenWidth = 1280;
    EngineString iPhoneBundleIdentifier = EngineString("com.old.name");
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(enableHWStatistics);
        transfer.Align();
        TRANSFER(defaultWebScreenWidth);
        TRANSFER(iPhoneBundleIdentifier);
    }
};

TEST(PlayerSettings, TheTolerantReaderFindsFieldsUnderTheirFormerNames)
{
    OldNameRecord old;
    std::vector<uint8_t> file = SingleObjectFile(old, PlayerSettings::kClassID, "PlayerSettings");
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.companyName = "kept";
    bool tolerant = false;
    ASSERT_TRUE(ReadObjectFromFileBytes(file, settings, 1, &tolerant));
    EXPECT_TRUE(tolerant);
    EXPECT_FALSE(settings.submitAnalytics);
    EXPECT_EQ(settings.defaultScreenWidthWeb, 1280);
    EXPECT_EQ(settings.bundleIdentifier, "com.old.name");
    // Fields the stored data lacks keep the values of the reader's reset.
    EXPECT_EQ(settings.companyName, "kept");
    EXPECT_EQ(settings.accelerometerFrequency, 60);
}

class DefaultCursor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupCursorState();
        m_Texture = static_cast<TextureStandIn*>(CreateObjectOfClass(TextureStandIn::kClassID));
        m_Settings.Reset();
        m_Settings.defaultCursor.instanceID = m_Texture->GetInstanceID();
        m_Settings.cursorHotspot = Vector2f(3.0f, 5.0f);
    }
    void TearDown() override
    {
        SetManagerPtrInTable(kManagerPlayerSettings, nullptr);
        DeleteObjectLocked(m_Texture);
        CleanupCursorState();
    }
    bool CursorApplied() const { return GetCursorState().textureInstanceID == m_Texture->GetInstanceID(); }

    RecordingGraphicsModules m_Modules;
    TextureStandIn* m_Texture = nullptr;
    PlayerSettings m_Settings{kMemBaseObject, kCreateObjectFromNonMainThread};
};

TEST_F(DefaultCursor, LoadingAppliesItForModesOneAndTwoWithADevice)
{
    struct Row
    {
        int mode;
        bool device;
        bool applied;
    };
    const Row rows[] = {
        {1, true, true}, {2, true, true}, {3, true, false}, {0, true, false}, {1, false, false}};
    for (const Row& row : rows)
    {
        CleanupCursorState();
        m_Modules.deviceExists = row.device;
        m_Settings.OnLoaded(row.mode);
        EXPECT_EQ(CursorApplied(), row.applied) << row.mode << " " << row.device;
    }
    m_Modules.deviceExists = true;
    m_Settings.OnLoaded(1);
    EXPECT_EQ(GetCursorState().hotspot.x, 3.0f);
    EXPECT_EQ(GetCursorState().hotspot.y, 5.0f);
    EXPECT_TRUE(GetCursorState().changed);
}

TEST_F(DefaultCursor, GraphicsInitialisationAppliesItWithoutTheDeviceTest)
{
    const ClassCallbacks* callbacks = GetObjectRegistry().GetClassCallbacks(PlayerSettings::kClassID);
    ASSERT_NE(callbacks, nullptr);
    ASSERT_NE(callbacks->postInitialize, nullptr);
    callbacks->postInitialize(); // no settings loaded: nothing happens
    EXPECT_FALSE(CursorApplied());
    SetManagerPtrInTable(kManagerPlayerSettings, &m_Settings);
    callbacks->postInitialize();
    EXPECT_TRUE(CursorApplied());
}

TEST_F(DefaultCursor, ATextureThatDoesNotResolveLeavesTheCursorAlone)
{
    m_Modules.deviceExists = true;
    SetDefaultCursor(555, Vector2f(1.0f, 1.0f));
    m_Settings.defaultCursor.instanceID = 424242; // nothing has this ID
    ReportCapture log;
    m_Settings.OnLoaded(1);
    EXPECT_EQ(GetCursorState().textureInstanceID, 555);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
