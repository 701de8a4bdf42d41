/*
 * Simulates a camera: permission answers, one default device and a session that makes its own test
 * frames. The permission, device and preset settings live in one shared state that tests change
 * and UIKitResetCaptureDevice restores. A session takes its usable presets from that state when it
 * is made. It produces a frame only when DeliverFrame is called, and hands it to the output's
 * delegate within that call.
 */
#include "platform/uikit/UIKitCapture.h"

#include <cmath>

const char* const kUIKitCapturePreset352x288 = "AVCaptureSessionPreset352x288";
const char* const kUIKitCapturePreset640x480 = "AVCaptureSessionPreset640x480";
const char* const kUIKitCapturePreset1280x720 = "AVCaptureSessionPreset1280x720";
const char* const kUIKitCapturePreset1920x1080 = "AVCaptureSessionPreset1920x1080";
const char* const kUIKitCapturePresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
struct CaptureState
{
    int videoStatus = 3;
    int audioStatus = 3;
    bool hasQuery = true;
    UIKitCaptureDevice device;
    std::set<std::string> usable;
};

std::set<std::string> AllPresets()
{
    return {kUIKitCapturePreset352x288, kUIKitCapturePreset640x480, kUIKitCapturePreset1280x720,
            kUIKitCapturePreset1920x1080, kUIKitCapturePresetHigh};
}

CaptureState& State()
{
    // Built on first use and never deleted, so it stays valid for code that runs during program
    // exit.
    static CaptureState* state = []
    {
        auto* s = new CaptureState;
        s->usable = AllPresets();
        s->device.frameRateRanges = {UIKitCaptureDevice::Range(2, 30)};
        return s;
    }();
    return *state;
}

struct PresetSize
{
    const char* name;
    int width, height;
};

const PresetSize kPresetSizes[] = {
    {kUIKitCapturePreset352x288, 352, 288},   {kUIKitCapturePreset640x480, 640, 480},
    {kUIKitCapturePreset1280x720, 1280, 720}, {kUIKitCapturePreset1920x1080, 1920, 1080},
    {kUIKitCapturePresetHigh, 1280, 720},
};
} // namespace

int UIKitCaptureAuthorizationStatus(int mediaKind)
{
    // Each media kind other than audio is answered with the video status.
    return mediaKind == kUIKitMediaAudio ? State().audioStatus : State().videoStatus;
}

void UIKitSetCaptureAuthorizationStatus(int mediaKind, int status)
{
    (mediaKind == kUIKitMediaAudio ? State().audioStatus : State().videoStatus) = status;
}

bool UIKitHasCaptureAuthorizationQuery()
{
    return State().hasQuery;
}

void UIKitSetHasCaptureAuthorizationQuery(bool has)
{
    State().hasQuery = has;
}

bool UIKitCaptureDevice::LockForConfiguration()
{
    // A device that is already locked can be locked again; only the lockable flag refuses.
    if (!lockable)
        return false;
    locked = true;
    return true;
}

UIKitFrameRateRange UIKitCaptureDevice::Range(double minRate, double maxRate)
{
    UIKitFrameRateRange range;
    range.minFrameRate = minRate;
    range.maxFrameRate = maxRate;
    // Durations are the inverse of rates, so the highest rate gives the shortest one. Range(2, 30)
    // yields a minimum of 1/30 and a maximum of 1/2, and a rate of 29.97 is rounded to 30.
    range.minFrameDuration = UIKitMediaTime{1, int32_t(std::lround(maxRate))};
    range.maxFrameDuration = UIKitMediaTime{1, int32_t(std::lround(minRate))};
    return range;
}

UIKitCaptureDevice* UIKitDefaultCaptureDevice()
{
    return &State().device;
}

void UIKitResetCaptureDevice()
{
    CaptureState& s = State();
    // Assigned in place, so pointers from UIKitDefaultCaptureDevice stay valid but see the default
    // values, including any lock being dropped.
    s.device = UIKitCaptureDevice{};
    s.device.frameRateRanges = {UIKitCaptureDevice::Range(2, 30)};
    s.usable = AllPresets();
    s.videoStatus = s.audioStatus = 3;
    s.hasQuery = true;
}

void UIKitSetUsableCapturePresets(const std::set<std::string>& presets)
{
    State().usable = presets;
}

// The session starts on the high preset even if the usable set leaves it out.
UIKitCaptureSession::UIKitCaptureSession() : m_Usable(State().usable), m_Preset(kUIKitCapturePresetHigh) {}

bool UIKitCaptureSession::CanSetSessionPreset(const std::string& preset) const
{
    return m_Usable.count(preset) != 0;
}

void UIKitCaptureSession::RemoveInput(UIKitCaptureDeviceInput* input)
{
    // Removing an input that is not the current one changes nothing.
    if (m_Input == input)
        m_Input = nullptr;
}

void UIKitCaptureSession::RemoveOutput(UIKitCaptureVideoDataOutput* output)
{
    if (m_Output == output)
        m_Output = nullptr;
}

bool UIKitCaptureSession::DeliverFrame()
{
    // A refused delivery leaves the frame number as it was, so the pattern does not skip a step.
    if (!m_Running || m_Input == nullptr || m_Output == nullptr || !m_Output->delegate)
        return false;
    UIKitPixelBuffer frame;
    // This size stands for a preset that the table does not list.
    frame.width = 1280;
    frame.height = 720;
    for (const PresetSize& size : kPresetSizes)
        if (m_Preset == size.name)
        {
            frame.width = size.width;
            frame.height = size.height;
        }
    frame.pixelFormat = kUIKitPixelFormatBGRA;
    // Four bytes a pixel with no padding between rows: 352 x 288 takes 405,504 bytes.
    frame.bytes.resize(size_t(frame.width) * size_t(frame.height) * 4);
    // A diagonal ramp that moves one step a frame, opaque.
    for (int y = 0; y < frame.height; ++y)
    {
        uint8_t* row = frame.bytes.data() + size_t(y) * size_t(frame.width) * 4;
        for (int x = 0; x < frame.width; ++x)
        {
            // The sum wraps at 256: x 200, y 100 and frame 0 give 300, stored as 44, and the next
            // byte is then 211.
            const uint8_t v = uint8_t(x + y + m_FrameNumber);
            row[x * 4 + 0] = v;
            row[x * 4 + 1] = uint8_t(255 - v);
            row[x * 4 + 2] = uint8_t(m_FrameNumber);
            row[x * 4 + 3] = 255;
        }
    }
    // Advanced before the delegate runs, so a delivery made from inside the delegate gets the next
    // number.
    ++m_FrameNumber;
    // The frame is a local whose pixels are freed on return, so a delegate that needs them later
    // must keep its own copy.
    m_Output->delegate(frame);
    return true;
}
