#include "platform-ios/HardwareInfoReporter.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform-ios/DeviceInfo.h"
#include "platform-ios/Preferences.h"
#include "platform-ios/SystemInfo.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/foundation/utility/EngineUtilities.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/network/web/WWW.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/ScreenManager.h"

namespace
{
constexpr int64_t kUpdateIntervalSeconds = 1800;
constexpr const char* kStatsDoneKey = "StatsDone";

// Which format support the report's bit sets carry, bit 1 upwards.
const int kReportedTextureFormats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
const int kReportedRenderTextureFormats[] = {1, 3, 2, 11, 8, 14, 13};

// The capability bits 3 to 13.
constexpr bool GraphicsCapabilities::*kReportedCapabilities[] = {
    &GraphicsCapabilities::hasInstancing,         &GraphicsCapabilities::hasNativeShadowMaps,
    &GraphicsCapabilities::hasRenderToCubemap,    &GraphicsCapabilities::has3DTextures,
    &GraphicsCapabilities::hasRenderTargetArrays, &GraphicsCapabilities::hasSRGBReadWrite,
    &GraphicsCapabilities::hasNativeDepthTexture, &GraphicsCapabilities::hasGPUSkinning,
    &GraphicsCapabilities::hasES3Features,        &GraphicsCapabilities::hasFramebufferFetch,
    &GraphicsCapabilities::hasMultiSample,
};

struct ReporterState
{
    int64_t nextUpdateTime = 0;
    bool active = false;
    bool settingsRead = false;
    EngineString baseUrl;
    EngineString hashText;
};

ReporterState g_ReporterState;

void ReadSettings()
{
    ReporterState& s = g_ReporterState;
    if (s.settingsRead)
        return;
    std::string text;
    if (UIKitInfoPlistGetString("TavroStatsServiceURL", text))
        s.baseUrl = text.c_str();
    if (UIKitInfoPlistGetString("TavroStatsHashText", text))
        s.hashText = text.c_str();
    s.settingsRead = true;
}

void Append(EngineString& body, const char* key, std::string_view text)
{
    body += key;
    body += UrlEncodeFormValue(text);
}

void AppendNumber(EngineString& body, const char* key, uint32_t bits)
{
    char number[16];
    std::snprintf(number, sizeof(number), "%i", int32_t(bits));
    body += key;
    body += number;
}

WWW* Post(const EngineString& url, const EngineString& body)
{
    WWWHeaders headers;
    headers[EngineString("Content-Type")] = EngineString("application/x-www-form-urlencoded");
    return CreateWWW(std::string_view(url.data(), url.size()), body.data(), int64_t(body.size()), headers);
}

bool AnalyticsAllowed()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetSubmitAnalytics();
}
} // namespace

EngineString UrlEncodeFormValue(std::string_view text)
{
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    static const char kHex[] = "0123456789abcdef";
    EngineString out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ')
            out += '+';
        else if (byte < 0x20 || byte > 0x7E || std::strchr(kReserved, c) != nullptr)
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        else
            out += c;
    }
    return out;
}

EngineString CleanGraphicsVersion(std::string_view version, std::string_view driver)
{
    EngineString cleaned(version.data(), version.size());
    const size_t at = driver.empty() ? std::string_view::npos : version.find(driver);
    if (at != std::string_view::npos && at >= 2)
        cleaned.erase(at - 1, driver.size() + 1);
    return cleaned;
}

HardwareReportValues GatherHardwareReportValues()
{
    HardwareReportValues v;
    v.operatingSystem = GetOperatingSystemName();
    v.processorType = GetProcessorTypeName();
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    v.renderer = caps.rendererString;
    v.vendor = caps.vendorString;
    v.version = caps.versionString;
    v.driver = caps.driverVersionString;
    v.shaderLevel = caps.shaderLevel;
    v.hasGraphicsDevice = GfxDeviceExists();
    v.graphicsDeviceType = v.hasGraphicsDevice ? int32_t(GetGfxDevice().GetRenderer()) : 0;
    v.textureFormatBits = 1;
    for (size_t i = 0; i < std::size(kReportedTextureFormats); ++i)
        if (kReportedTextureFormats[i] < kTextureFormatSlotCount &&
            caps.supportsTextureFormat[kReportedTextureFormats[i]])
            v.textureFormatBits |= 1u << (i + 1);
    v.renderTextureFormatBits = 1;
    for (size_t i = 0; i < std::size(kReportedRenderTextureFormats); ++i)
        if (kReportedRenderTextureFormats[i] < kRenderTextureFormatSlotCount &&
            caps.supportsRenderTextureFormat[kReportedRenderTextureFormats[i]])
            v.renderTextureFormatBits |= 1u << (i + 1);
    v.capabilityBits = 1;
    if (caps.npotSupport == 2)
        v.capabilityBits |= 1u << 1;
    if (caps.hasComputeShaders)
        v.capabilityBits |= 1u << 2;
    for (size_t i = 0; i < std::size(kReportedCapabilities); ++i)
        if (caps.*kReportedCapabilities[i])
            v.capabilityBits |= 1u << (i + 3);
    v.processorCount = GetProcessorCount();
    v.processorFrequencyMHz = GetProcessorFrequencyMHz();
    v.physicalMemoryMB = GetPhysicalMemoryMB();
    v.videoMemoryMB = int32_t(caps.videoMemoryMB);
    if (const ScreenManager* screen = GetScreenManager())
    {
        v.screenWidth = uint32_t(screen->GetWidth());
        v.screenHeight = uint32_t(screen->GetHeight());
        v.dpi = int32_t(screen->GetDPI());
    }
    v.runtimePlatform = GetRuntimePlatform();
    // Bits 6, 11, 30 and 31 always; 24 and 25 from two capabilities; the
    // nine feature-flag bits stay clear: this engine has no such switches.
    v.engineBits = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (caps.hasRenderToTexture)
        v.engineBits |= 1u << 24;
    if (caps.hasStencil)
        v.engineBits |= 1u << 25;
    v.deviceUniqueIdentifier = TavroGetDeviceUniqueIdentifier();
    v.deviceModel = TavroGetDeviceModel();
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        v.bundleIdentifier = settings->bundleIdentifier;
        v.cloudProjectId = settings->cloudProjectId;
    }
    v.engineVersion = GetTavroVersionString();
    if (const BuildSettings* build = GetBuildSettingsPtr())
        v.buildVersion = build->m_Version;
    v.language = GetSystemLanguageCode(GetSystemLanguage());
    return v;
}

EngineString ComputeHardwareReportHash(std::string_view hashText, const HardwareReportValues& v)
{
    std::string text(hashText);
    for (const EngineString* part :
         {&v.deviceUniqueIdentifier, &v.operatingSystem, &v.processorType, &v.renderer, &v.vendor})
        text.append(part->data(), part->size());
    const EngineString version = CleanGraphicsVersion(v.version, v.driver);
    text.append(version.data(), version.size());
    uint8_t digest[16] = {};
    TavroComputeMD5(text.data(), text.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    EngineString hex;
    for (uint8_t byte : digest)
    {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

// Every text is form-encoded, also those the original service took as they
// came: a raw "&" or "=" in a model or version text would split the body.
EngineString BuildHardwareReportBody(const HardwareReportValues& v, std::string_view hash)
{
    char screen[32];
    std::snprintf(screen, sizeof(screen), "%u x %u", v.screenWidth, v.screenHeight);
    EngineString body;
    Append(body, "os=", v.operatingSystem);
    Append(body, "&cpu=", v.processorType);
    Append(body, "&gfxname=", v.renderer);
    Append(body, "&gfxvendor=", v.vendor);
    Append(body, "&gfxversion=", CleanGraphicsVersion(v.version, v.driver));
    Append(body, "&gfxdriver=", v.driver);
    AppendNumber(body, "&gfxshader=", uint32_t(v.shaderLevel));
    if (v.hasGraphicsDevice)
        AppendNumber(body, "&gfxapi=", uint32_t(v.graphicsDeviceType));
    AppendNumber(body, "&gfxtex=", v.textureFormatBits);
    AppendNumber(body, "&gfxrt=", v.renderTextureFormatBits);
    AppendNumber(body, "&gfxflags=", v.capabilityBits);
    AppendNumber(body, "&cpucount=", uint32_t(v.processorCount));
    AppendNumber(body, "&cpufreq=", uint32_t(v.processorFrequencyMHz));
    AppendNumber(body, "&ram=", uint32_t(v.physicalMemoryMB));
    AppendNumber(body, "&vram=", uint32_t(v.videoMemoryMB));
    Append(body, "&screen=", screen);
    AppendNumber(body, "&dpi=", uint32_t(v.dpi));
    AppendNumber(body, "&platform=", uint32_t(v.runtimePlatform));
    AppendNumber(body, "&flags=", v.engineBits);
    Append(body, "&hash=", hash);
    Append(body, "&appId=", v.bundleIdentifier);
    Append(body, "&uuid=", v.deviceUniqueIdentifier);
    Append(body, "&model=", v.deviceModel);
    Append(body, "&tavro=", v.engineVersion);
    Append(body, "&build=", v.buildVersion);
    if (!v.cloudProjectId.empty())
        Append(body, "&projectId=", v.cloudProjectId);
    return body;
}

EngineString BuildHardwareUpdateBody(const HardwareReportValues& v, const char* advertisingIdentifier,
                                     bool trackingEnabled)
{
    EngineString body;
    if (!v.cloudProjectId.empty())
        Append(body, "&projectId=", v.cloudProjectId);
    if (advertisingIdentifier != nullptr && advertisingIdentifier[0] != '\0')
    {
        Append(body, "&adId=", advertisingIdentifier);
        AppendNumber(body, "&limitAdTracking=", trackingEnabled ? 0u : 1u);
    }
    Append(body, "&lang=", v.language);
    Append(body, "&tavro=", v.engineVersion);
    Append(body, "&os=", v.operatingSystem);
    Append(body, "&appId=", v.bundleIdentifier);
    Append(body, "&uuid=", v.deviceUniqueIdentifier);
    AppendNumber(body, "&platform=", uint32_t(v.runtimePlatform));
    return body;
}

HardwareInfoReporter::~HardwareInfoReporter() = default;

HardwareInfoReporter& HardwareInfoReporter::Get()
{
    // Lives to the end of the process; its requests are released at shutdown.
    static HardwareInfoReporter* reporter = new HardwareInfoReporter;
    return *reporter;
}

void HardwareInfoReporter::SetServiceSettings(const char* baseUrl, const char* hashText)
{
    ReadSettings();
    if (baseUrl != nullptr)
        g_ReporterState.baseUrl = baseUrl;
    if (hashText != nullptr)
        g_ReporterState.hashText = hashText;
}

EngineString HardwareInfoReporter::ServiceBaseUrl()
{
    ReadSettings();
    return g_ReporterState.baseUrl;
}

EngineString HardwareInfoReporter::HashText()
{
    ReadSettings();
    return g_ReporterState.hashText;
}

void HardwareInfoReporter::SendReport()
{
    if (!m_CallbackRegistered)
    {
        g_ReporterState.active = true;
        m_CallbackRegistered =
            GlobalCallbacks::Get().playerPauseChanged.Register(&HardwareInfoReporter::OnPauseChanged);
    }
    if (!IsInteractiveSession() || !AnalyticsAllowed() || GetBoolPreference(kStatsDoneKey, false))
        return;
    // An unconfigured service gets nothing, and the marker waits for one that is.
    const EngineString base = ServiceBaseUrl();
    const EngineString hashText = HashText();
    if (base.empty() || hashText.empty())
        return;
    SetBoolPreference(kStatsDoneKey, true);
    const HardwareReportValues values = GatherHardwareReportValues();
    const EngineString body = BuildHardwareReportBody(values, ComputeHardwareReportHash(hashText, values));
    if (m_ReportRequest != nullptr)
        m_ReportRequest->Release();
    m_ReportRequest = Post(base + "/HWStats.cgi", body);
}

void HardwareInfoReporter::SendUpdate()
{
    const EngineString base = ServiceBaseUrl();
    if (base.empty())
        return;
    const HardwareReportValues values = GatherHardwareReportValues();
    const EngineString body =
        BuildHardwareUpdateBody(values, m_AdvertisingIdentifier.c_str(), m_TrackingEnabled);
    if (m_UpdateRequest != nullptr)
        m_UpdateRequest->Release();
    m_UpdateRequest = Post(base + "/HWStatsUpdate.cgi", body);
}

void HardwareInfoReporter::OnPauseChanged(bool paused)
{
    OnPauseChangedAt(paused, int64_t(std::time(nullptr)));
}

void HardwareInfoReporter::OnPauseChangedAt(bool paused, int64_t now)
{
    if (!AnalyticsAllowed())
        return;
    ReporterState& s = g_ReporterState;
    if (s.active && !paused && now >= s.nextUpdateTime)
        Get().SendUpdate();
    s.nextUpdateTime = now + kUpdateIntervalSeconds;
}

void HardwareInfoReporter::OnAdvertisingIdentifier(const char* identifier, bool trackingEnabled,
                                                   const char* error)
{
    if (error != nullptr && error[0] != '\0')
        return;
    m_TrackingEnabled = trackingEnabled;
    if (m_AdvertisingIdentifier.empty() && identifier != nullptr)
    {
        m_AdvertisingIdentifier = identifier;
        OnPauseChanged(false);
    }
}

void HardwareInfoReporter::Shutdown()
{
    for (WWW** request : {&m_ReportRequest, &m_UpdateRequest})
    {
        if (*request != nullptr)
            (*request)->Release();
        *request = nullptr;
    }
    if (m_CallbackRegistered)
        GlobalCallbacks::Get().playerPauseChanged.Unregister(&HardwareInfoReporter::OnPauseChanged);
    m_CallbackRegistered = false;
}

void HardwareInfoReporter::ResetForTesting()
{
    Shutdown();
    m_AdvertisingIdentifier.clear();
    m_TrackingEnabled = false;
    g_ReporterState = ReporterState{};
}
