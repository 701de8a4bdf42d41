#include <gtest/gtest.h>

#include <string>

#include "platform-ios/HardwareInfoReporter.h"
#include "platform-ios/Preferences.h"
#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UserDefaults.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/network/web/WWW.h"
#include "runtime/settings/PlayerSettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
HardwareReportValues SampleValues()
{
    HardwareReportValues v;
    v.operatingSystem = "iOS 9.3";
    v.processorType = "ARM64 & co";
    v.renderer = "Apple A9 GPU";
    v.vendor = "Apple";
    v.version = "OpenGL ES 3.0 Apple A9 GPU - 103.1";
    v.driver = "103.1";
    v.shaderLevel = 35;
    v.hasGraphicsDevice = true;
    v.graphicsDeviceType = 11;
    v.textureFormatBits = 0x3FF;
    v.renderTextureFormatBits = 0xFF;
    v.capabilityBits = 5;
    v.processorCount = 2;
    v.physicalMemoryMB = 2048;
    v.videoMemoryMB = 512;
    v.screenWidth = 640;
    v.screenHeight = 1136;
    v.dpi = 326;
    v.runtimePlatform = 8;
    v.engineBits = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    v.deviceUniqueIdentifier = "4F1D";
    v.deviceModel = "iPhone8,1";
    v.bundleIdentifier = "com.tavro.dungeon";
    v.engineVersion = "5.3.4f1";
    v.buildVersion = "1.2=3";
    v.language = "en";
    return v;
}

// A reporter in the state of a fresh process, with the preferences store in a
// folder of the test's own and analytics allowed by player settings.
class HardwareInfoReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIKitUserDefaults::CloseStandard();
        UIKitSetFolderOverride(kUIKitFolderConfig, m_Folder.Path().c_str());
        m_Settings.Reset();
        SetManagerPtrInTable(kManagerPlayerSettings, &m_Settings);
        HardwareInfoReporter::Get().ResetForTesting();
    }
    void TearDown() override
    {
        HardwareInfoReporter::Get().ResetForTesting();
        SetManagerPtrInTable(kManagerPlayerSettings, nullptr);
        UIKitUserDefaults::CloseStandard();
        UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
    }
    int PauseCallbacks() const { return GlobalCallbacks::Get().playerPauseChanged.Count(); }

    TemporaryFolder m_Folder;
    PlayerSettings m_Settings{kMemBaseObject, kCreateObjectFromNonMainThread};
};
} // namespace

TEST(HardwareReportTextTest, FormValuesEncodeSpacesReservedAndUnprintableBytes)
{
    struct Case
    {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"640 x 1136", "640+x+1136"},
        {"a&b=c", "a%26b%3dc"},
        {"\xC3\xA9", "%c3%a9"},
        {"@;:<>?\"'/\\!#%+", "%40%3b%3a%3c%3e%3f%22%27%2f%5c%21%23%25%2b"},
        {std::string("\x01\x1F\x7F~-_.*()", 10), "%01%1f%7f~-_.*()"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(UrlEncodeFormValue(c.in)), c.out) << c.in;
}

TEST(HardwareReportTextTest, TheDriverTextLeavesTheVersionOnlyFromIndexTwoOn)
{
    EXPECT_EQ(std::string(CleanGraphicsVersion("OpenGL ES 3.0 - 103.1", "103.1")), "OpenGL ES 3.0 -");
    EXPECT_EQ(std::string(CleanGraphicsVersion("103.1 OpenGL", "103.1")), "103.1 OpenGL");
    EXPECT_EQ(std::string(CleanGraphicsVersion("x103.1 OpenGL", "103.1")), "x103.1 OpenGL");
    EXPECT_EQ(std::string(CleanGraphicsVersion("ab103.1", "103.1")), "a");
    EXPECT_EQ(std::string(CleanGraphicsVersion("OpenGL", "")), "OpenGL");
}

TEST(HardwareReportTextTest, TheReportListsItsFieldsInOrderWithEveryTextEncoded)
{
    HardwareReportValues v = SampleValues();
    const std::string hash = std::string(ComputeHardwareReportHash("0123456789012345678901234567", v));
    ASSERT_EQ(hash.size(), 32u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(hash, std::string(ComputeHardwareReportHash("another hash text of 28 char", v)));

    const std::string body = std::string(BuildHardwareReportBody(v, hash));
    EXPECT_EQ(body, "os=iOS+9.3&cpu=ARM64+%26+co&gfxname=Apple+A9+GPU&gfxvendor=Apple"
                    "&gfxversion=OpenGL+ES+3.0+Apple+A9+GPU+-&gfxdriver=103.1&gfxshader=35&gfxapi=11"
                    "&gfxtex=1023&gfxrt=255&gfxflags=5&cpucount=2&cpufreq=0&ram=2048&vram=512"
                    "&screen=640+x+1136&dpi=326&platform=8&flags=-1073739712&hash=" +
                        hash +
                        "&appId=com.tavro.dungeon&uuid=4F1D&model=iPhone8,1&tavro=5.3.4f1&build=1.2%3d3");

    v.hasGraphicsDevice = false;
    v.cloudProjectId = "p 1";
    const std::string without = std::string(BuildHardwareReportBody(v, hash));
    EXPECT_EQ(without.find("&gfxapi="), std::string::npos);
    EXPECT_EQ(without.substr(without.size() - 14), "&projectId=p+1");
}

TEST(HardwareReportTextTest, TheUpdateStartsWithAnAmpersandAndCarriesTheIdentifierWhenDelivered)
{
    HardwareReportValues v = SampleValues();
    EXPECT_EQ(std::string(BuildHardwareUpdateBody(v, "", false)),
              "&lang=en&tavro=5.3.4f1&os=iOS+9.3&appId=com.tavro.dungeon&uuid=4F1D&platform=8");
    v.cloudProjectId = "proj";
    const std::string body = std::string(BuildHardwareUpdateBody(v, "AD-1", false));
    EXPECT_EQ(body.rfind("&projectId=proj&adId=AD-1&limitAdTracking=1&lang=en", 0), 0u) << body;
}

TEST_F(HardwareInfoReporterTest, TheMarkerAndTheSettingsGateTheReport)
{
    const int before = PauseCallbacks();
    HardwareInfoReporter::SetServiceSettings("", "");
    HardwareInfoReporter::Get().SendReport();
    EXPECT_EQ(PauseCallbacks(), before + 1);
    EXPECT_EQ(HardwareInfoReporter::Get().ReportRequest(), nullptr);
    EXPECT_FALSE(GetBoolPreference("StatsDone", false)); // an unconfigured service waits

    HardwareInfoReporter::SetServiceSettings("http://127.0.0.1:9", "0123456789012345678901234567");
    SetBoolPreference("StatsDone", true);
    HardwareInfoReporter::Get().SendReport();
    EXPECT_EQ(PauseCallbacks(), before + 1); // registered once
    EXPECT_EQ(HardwareInfoReporter::Get().ReportRequest(), nullptr);

    SetBoolPreference("StatsDone", false);
    m_Settings.submitAnalytics = false;
    HardwareInfoReporter::Get().SendReport();
    EXPECT_EQ(HardwareInfoReporter::Get().ReportRequest(), nullptr);
    HardwareInfoReporter::Get().Shutdown();
    EXPECT_EQ(PauseCallbacks(), before);
}

TEST_F(HardwareInfoReporterTest, TheReportIsPostedOnceAndUpdatesFollowResumesHalfAnHourApart)
{
    LoopbackHttpServer server([](const HttpExchange&) { return HttpReply(200, "ok"); });
    HardwareInfoReporter::SetServiceSettings(server.Url("").c_str(), "0123456789012345678901234567");
    HardwareInfoReporter& reporter = HardwareInfoReporter::Get();
    reporter.SendReport();
    EXPECT_TRUE(GetBoolPreference("StatsDone", false));
    ASSERT_NE(reporter.ReportRequest(), nullptr);
    reporter.ReportRequest()->BlockUntilDone();
    reporter.SendReport(); // the marker is stored: no second report
    ASSERT_EQ(server.Requests().size(), 1u);
    const HttpExchange report = server.Requests()[0];
    EXPECT_EQ(report.method, "POST");
    EXPECT_EQ(report.target, "/HWStats.cgi");
    ASSERT_NE(report.Header("Content-Type"), nullptr);
    EXPECT_EQ(*report.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(report.body.rfind("os=", 0), 0u);
    EXPECT_NE(report.body.find("&hash="), std::string::npos);

    // The first resume sends at once; within 30 minutes of the last pause or
    // resume nothing more goes out.
    HardwareInfoReporter::OnPauseChangedAt(false, 1000);
    ASSERT_NE(reporter.UpdateRequest(), nullptr);
    reporter.UpdateRequest()->BlockUntilDone();
    HardwareInfoReporter::OnPauseChangedAt(true, 1500);
    HardwareInfoReporter::OnPauseChangedAt(false, 2000);
    HardwareInfoReporter::OnPauseChangedAt(true, 2100);
    HardwareInfoReporter::OnPauseChangedAt(false, 2100 + 1799);
    EXPECT_EQ(server.Requests().size(), 2u);
    HardwareInfoReporter::OnPauseChangedAt(true, 5000);
    HardwareInfoReporter::OnPauseChangedAt(false, 6800);
    reporter.UpdateRequest()->BlockUntilDone();
    ASSERT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests()[1].target, "/HWStatsUpdate.cgi");
    EXPECT_EQ(server.Requests()[2].body.rfind("&lang=", 0), 0u);
}
