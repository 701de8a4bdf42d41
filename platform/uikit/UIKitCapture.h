#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Camera capture: a synthetic camera whose formats, frame-rate ranges and
// usable session presets the host (or a test) describes, a session, its
// device input and video data output, and the camera permission. A running
// session hands each frame it makes (DeliverFrame: the main queue's turn) to
// the output's delegate as a 32-bit BGRA pixel buffer of the preset's size,
// filled with a pattern that moves with the frame number. Main thread only.

// A media time: value / timescale seconds. Flags bit 0: valid (a time scale
// of 0 is never valid).
struct UIKitMediaTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 1u;
    int64_t epoch = 0;

    static UIKitMediaTime Make(int64_t value, int32_t timescale) { return {value, timescale, 1u, 0}; }
    static UIKitMediaTime Zero() { return Make(0, 1); }
    bool IsValid() const { return (flags & 1u) != 0 && timescale > 0; }
    double Seconds() const { return IsValid() ? double(value) / double(timescale) : 0.0; }
};

struct UIKitFrameRateRange
{
    double minFrameRate = 0.0;
    double maxFrameRate = 0.0;
    UIKitMediaTime minFrameDuration; // 1 / maxFrameRate
    UIKitMediaTime maxFrameDuration; // 1 / minFrameRate
};

// A decoded frame: BGRA rows of width x 4 bytes.
struct UIKitPixelBuffer
{
    int width = 0;
    int height = 0;
    uint32_t pixelFormat = 0; // 'BGRA'
    std::vector<uint8_t> bytes;
};

constexpr uint32_t kUIKitPixelFormatBGRA = 1111970369u; // 'BGRA'

// Media kinds of the permission query.
enum UIKitMediaKind : int
{
    kUIKitMediaVideo = 1,
    kUIKitMediaAudio = 2,
};

// The platform's authorization states: 0 not determined, 1 restricted,
// 2 denied, 3 authorized.
int UIKitCaptureAuthorizationStatus(int mediaKind);
void UIKitSetCaptureAuthorizationStatus(int mediaKind, int status);
// Whether the system has the authorization query at all (true unless a test
// turns it off).
bool UIKitHasCaptureAuthorizationQuery();
void UIKitSetHasCaptureAuthorizationQuery(bool has);

class UIKitCaptureDevice
{
public:
    // The active format's ranges; hasActiveFormat false means no format.
    bool hasActiveFormat = true;
    std::vector<UIKitFrameRateRange> frameRateRanges;
    bool lockable = true;
    bool supportsActiveMinFrameDuration = true;
    bool supportsActiveMaxFrameDuration = true;
    UIKitMediaTime activeMinFrameDuration;
    UIKitMediaTime activeMaxFrameDuration;
    bool locked = false;

    bool LockForConfiguration();
    void UnlockForConfiguration() { locked = false; }

    static UIKitFrameRateRange Range(double minRate, double maxRate);
};

// The synthetic camera (one per process; tests reset and describe it).
UIKitCaptureDevice* UIKitDefaultCaptureDevice();
void UIKitResetCaptureDevice();

class UIKitCaptureVideoDataOutput
{
public:
    bool alwaysDiscardsLateVideoFrames = false;
    UIKitMediaTime minFrameDuration;
    uint32_t pixelFormat = 0;
    std::function<void(const UIKitPixelBuffer&)> delegate;
};

class UIKitCaptureDeviceInput
{
public:
    explicit UIKitCaptureDeviceInput(UIKitCaptureDevice* device) : m_Device(device) {}
    UIKitCaptureDevice* Device() const { return m_Device; }

private:
    UIKitCaptureDevice* m_Device;
};

// Preset names and their frame sizes.
extern const char* const kUIKitCapturePreset352x288;
extern const char* const kUIKitCapturePreset640x480;
extern const char* const kUIKitCapturePreset1280x720;
extern const char* const kUIKitCapturePreset1920x1080;
extern const char* const kUIKitCapturePresetHigh;

// The presets a new session can use (the synthetic camera's; all by default).
void UIKitSetUsableCapturePresets(const std::set<std::string>& presets);

class UIKitCaptureSession
{
public:
    UIKitCaptureSession();
    bool CanSetSessionPreset(const std::string& preset) const;
    void SetSessionPreset(const std::string& preset) { m_Preset = preset; }
    const std::string& SessionPreset() const { return m_Preset; }
    void AddInput(UIKitCaptureDeviceInput* input) { m_Input = input; }
    void RemoveInput(UIKitCaptureDeviceInput* input);
    void AddOutput(UIKitCaptureVideoDataOutput* output) { m_Output = output; }
    void RemoveOutput(UIKitCaptureVideoDataOutput* output);
    UIKitCaptureDeviceInput* Input() const { return m_Input; }
    UIKitCaptureVideoDataOutput* Output() const { return m_Output; }
    void StartRunning() { m_Running = true; }
    void StopRunning() { m_Running = false; }
    bool IsRunning() const { return m_Running; }
    // One frame to the output's delegate when running with an input and an
    // output; false otherwise.
    bool DeliverFrame();

private:
    std::set<std::string> m_Usable;
    std::string m_Preset;
    UIKitCaptureDeviceInput* m_Input = nullptr;
    UIKitCaptureVideoDataOutput* m_Output = nullptr;
    bool m_Running = false;
    int m_FrameNumber = 0;
};
