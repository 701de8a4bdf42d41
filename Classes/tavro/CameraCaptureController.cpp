/*
 * Builds a capture session for one camera and passes its frames to the engine as textures.
 * InitCapture assembles device, input, output and session, and Start and Pause switch the running
 * state. Each frame goes through SampleVideoBuffer to TavroUploadWebCamFrame when a texture record
 * is set. Stop tears everything down, also after a failed InitCapture and from the destructor.
 */
#include "Classes/tavro/CameraCaptureController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/audio/VideoTextureRegistry.h"

namespace
{
struct CapturePreset
{
    int width;
    const char* name;
};

const CapturePreset kCapturePresets[] = {
    {352, kUIKitCapturePreset352x288},
    {640, kUIKitCapturePreset640x480},
    {1280, kUIKitCapturePreset1280x720},
    {1920, kUIKitCapturePreset1920x1080},
};
} // namespace

int CameraPermissionStatus(int mediaKind)
{
    if (mediaKind != kUIKitMediaVideo && mediaKind != kUIKitMediaAudio)
        return 2;
    // Where the system offers no authorization query, access counts as granted.
    if (!UIKitHasCaptureAuthorizationQuery())
        return 1;
    switch (UIKitCaptureAuthorizationStatus(mediaKind))
    {
    case 0:
        return 0;
    case 3:
        return 1;
    default:
        return 2;
    }
}

bool CameraCaptureController::InitCapture(UIKitCaptureDevice* device, int width, int height, float fps)
{
    // Only status 2 stops the setup; a permission not yet decided (0) goes on.
    if (CameraPermissionStatus(kUIKitMediaVideo) == 2)
        return false;
    // Stored before the rate is chosen, because PickFrameRateRange reads the ranges from
    // m_CaptureDevice.
    m_CaptureDevice = device;
    m_CaptureInput = device != nullptr ? new UIKitCaptureDeviceInput(device) : nullptr;
    m_CaptureOutput = new UIKitCaptureVideoDataOutput;
    if (m_CaptureInput == nullptr || m_CaptureOutput == nullptr)
    {
        Stop();
        return false;
    }
    m_CaptureOutput->alwaysDiscardsLateVideoFrames = true;
    // The frame rate is set only under the configuration lock; if the lock fails the device keeps
    // its own rate. Without a matching range the output gets a minimum duration of one over the
    // whole-number rate, 1/30 for 30.
    if (device->LockForConfiguration())
    {
        if (const UIKitFrameRateRange* range = PickFrameRateRange(fps))
        {
            if (device->supportsActiveMinFrameDuration)
                device->activeMinFrameDuration = range->minFrameDuration;
            if (device->supportsActiveMaxFrameDuration)
                device->activeMaxFrameDuration = range->maxFrameDuration;
        }
        else
            m_CaptureOutput->minFrameDuration = UIKitMediaTime{1, int32_t(fps)};
        device->UnlockForConfiguration();
    }
    m_CaptureOutput->pixelFormat = kUIKitPixelFormatBGRA;
    m_CaptureOutput->delegate = [this](const UIKitPixelBuffer& buffer)
    { CaptureOutputDidOutputSampleBuffer(buffer); };
    m_CaptureSession = new UIKitCaptureSession;
    m_CaptureSession->AddInput(m_CaptureInput);
    m_CaptureSession->AddOutput(m_CaptureOutput);
    // Chosen after the input and output are attached, as PickPresetFromWidth asks the live session
    // what it can use.
    m_CaptureSession->SetSessionPreset(PickPresetFromWidth(width, height));
    InitVideoSampling(&m_CMVideoSampling);
    // Zero until the first frame reports its real size, which may differ from the requested one.
    m_Width = m_Height = 0;
    return true;
}

void CameraCaptureController::CaptureOutputDidOutputSampleBuffer(const UIKitPixelBuffer& buffer)
{
    int width = 0, height = 0;
    const intptr_t texture = SampleVideoBuffer(&m_CMVideoSampling, buffer, &width, &height);
    m_Width = uint64_t(width);
    m_Height = uint64_t(height);
    if (m_UserData != nullptr)
        TavroUploadWebCamFrame(texture, m_UserData);
}

void CameraCaptureController::Start()
{
    if (m_CaptureSession != nullptr)
        m_CaptureSession->StartRunning();
}

void CameraCaptureController::Pause()
{
    if (m_CaptureSession != nullptr)
        m_CaptureSession->StopRunning();
}

void CameraCaptureController::Stop()
{
    // Input and output are detached while all three objects still exist, then deleted after the
    // session that referred to them.
    if (m_CaptureSession != nullptr)
    {
        m_CaptureSession->StopRunning();
        m_CaptureSession->RemoveInput(m_CaptureInput);
        m_CaptureSession->RemoveOutput(m_CaptureOutput);
    }
    delete m_CaptureSession;
    delete m_CaptureInput;
    delete m_CaptureOutput;
    m_CaptureSession = nullptr;
    m_CaptureInput = nullptr;
    m_CaptureOutput = nullptr;
    m_CaptureDevice = nullptr;
    ReleaseVideoSampling(&m_CMVideoSampling);
}

std::string CameraCaptureController::PickPresetFromWidth(int width, int)
{
    const CapturePreset* best = nullptr;
    // The start value lies far from the real widths, so the first usable preset wins. For 1000 the
    // choice moves from 352 to 640 (distance 360) to 1280 (distance 280), and 1920 is farther. For
    // 960 both 640 and 1280 are 320 away, and the strict comparison keeps 640.
    int bestWidth = -10000;
    for (const CapturePreset& preset : kCapturePresets)
    {
        const bool closer = std::abs(int64_t(width) - preset.width) < std::abs(int64_t(width) - bestWidth);
        if (closer && m_CaptureSession != nullptr && m_CaptureSession->CanSetSessionPreset(preset.name))
        {
            best = &preset;
            bestWidth = preset.width;
        }
    }
    if (best != nullptr)
        return best->name;
    std::printf("Cannot pick capture preset\n");
    return kUIKitCapturePresetHigh;
}

const UIKitFrameRateRange* CameraCaptureController::PickFrameRateRange(float fps)
{
    if (m_CaptureDevice == nullptr || !m_CaptureDevice->hasActiveFormat)
        return nullptr;
    const UIKitFrameRateRange* best = nullptr;
    double bestDistance = 0.0;
    for (const UIKitFrameRateRange& range : m_CaptureDevice->frameRateRanges)
    {
        // Zero when the rate lies inside the range. A rate of 60 has distance 30 to a range of 2
        // to 30 and distance 0 to one of 2 to 60, so the second wins.
        const double distance =
            std::fabs(double(fps) - std::clamp(double(fps), range.minFrameRate, range.maxFrameRate));
        if (best == nullptr || distance < bestDistance)
        {
            best = &range;
            bestDistance = distance;
        }
    }
    if (best == nullptr)
        std::printf("Cannot pick frame rate range\n");
    // Points into the device's own range list, so it is good only while that list stays unchanged.
    return best;
}
