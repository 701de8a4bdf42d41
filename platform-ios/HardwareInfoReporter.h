#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/foundation/containers/EngineString.h"

class WWW;

// Who hears the device's advertising identifier.
class IAdsIdListener
{
public:
    virtual void OnAdvertisingIdentifier(const char* identifier, bool trackingEnabled, const char* error) = 0;
    virtual ~IAdsIdListener() = default;
};

// What one statistics report tells about the device, gathered at the moment
// it is sent.
struct HardwareReportValues
{
    EngineString operatingSystem;
    EngineString processorType;
    EngineString renderer;
    EngineString vendor;
    EngineString version; // the graphics version text as the device gave it
    EngineString driver;
    int32_t shaderLevel = 0;
    bool hasGraphicsDevice = false;
    int32_t graphicsDeviceType = 0;
    uint32_t textureFormatBits = 1;
    uint32_t renderTextureFormatBits = 1;
    uint32_t capabilityBits = 1;
    int32_t processorCount = 0;
    int32_t processorFrequencyMHz = 0;
    int32_t physicalMemoryMB = 0;
    int32_t videoMemoryMB = 0;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    int32_t dpi = 0;
    int32_t runtimePlatform = 0;
    uint32_t engineBits = 0;
    EngineString deviceUniqueIdentifier;
    EngineString deviceModel;
    EngineString bundleIdentifier;
    EngineString engineVersion;
    EngineString buildVersion = EngineString("0.0.0");
    EngineString cloudProjectId;
    EngineString language;
};

// The once-per-installation report of the device to the statistics service
// and the short updates on resume, both form-encoded POSTs through the
// engine's web requests. Nothing is sent unless the player runs
// interactively, analytics may be submitted, and the service is configured:
// its base URL and the hash text are settings of the reporter (the bundle's
// "TavroStatsServiceURL" and "TavroStatsHashText", or set here), empty unless
// given, and without them the reporter sends nothing. Main thread only.
class HardwareInfoReporter : public IAdsIdListener
{
public:
    ~HardwareInfoReporter() override;

    static HardwareInfoReporter& Get();

    // Registers the pause callback (first call), then reports once per
    // installation: the marker "StatsDone" is stored before anything is sent.
    void SendReport();
    void SendUpdate();
    void OnAdvertisingIdentifier(const char* identifier, bool trackingEnabled, const char* error) override;
    // Releases both requests and removes the pause callback.
    void Shutdown();

    // The pause callback: on a resume at or after the next update time an
    // update goes out; every call moves the next update time 1800 s on.
    static void OnPauseChanged(bool paused);
    static void OnPauseChangedAt(bool paused, int64_t secondsSince1970);

    // The settings (null keeps the bundle's value). The URL has no trailing
    // "/": the report goes to URL + "/HWStats.cgi", updates to URL +
    // "/HWStatsUpdate.cgi".
    static void SetServiceSettings(const char* baseUrl, const char* hashText);
    static EngineString ServiceBaseUrl();
    static EngineString HashText();

    WWW* ReportRequest() const { return m_ReportRequest; }
    WWW* UpdateRequest() const { return m_UpdateRequest; }
    // Back to the state at start (tests): requests released, callback
    // removed, next update time 0, no identifier.
    void ResetForTesting();

private:
    WWW* m_ReportRequest = nullptr;
    WWW* m_UpdateRequest = nullptr;
    EngineString m_AdvertisingIdentifier;
    bool m_TrackingEnabled = false;
    bool m_CallbackRegistered = false;
};

// A text as a form value: space as "+"; bytes below 0x20 or above 0x7E and
// the sixteen reserved characters as "%" and two lowercase hex digits.
EngineString UrlEncodeFormValue(std::string_view text);
// The version text without the driver text and the one character before it,
// when the driver text is found at index 2 or later.
EngineString CleanGraphicsVersion(std::string_view version, std::string_view driver);
HardwareReportValues GatherHardwareReportValues();
// 32 lowercase hex digits of MD5(hash text, identifier, os, cpu, renderer,
// vendor, cleaned version).
EngineString ComputeHardwareReportHash(std::string_view hashText, const HardwareReportValues& values);
EngineString BuildHardwareReportBody(const HardwareReportValues& values, std::string_view hash);
EngineString BuildHardwareUpdateBody(const HardwareReportValues& values, const char* advertisingIdentifier,
                                     bool trackingEnabled);
