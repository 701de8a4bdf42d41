#pragma once

#include <cstdint>
#include <string>

#include "Classes/tavro/CMVideoSampling.h"
#include "platform/uikit/UIKitCapture.h"

struct WebCamTextureRecord;

// One camera through a capture session: every captured frame becomes a
// texture through the texture cache and goes to the engine's web-camera
// texture record. The session preset closest to the requested width and the
// frame-rate range closest to the requested rate are chosen; without camera
// permission nothing is built.
class CameraCaptureController
{
public:
    CameraCaptureController() = default;
    ~CameraCaptureController() { Stop(); }
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    // True when the session was built.
    bool InitCapture(UIKitCaptureDevice* device, int width, int height, float fps);
    // Frame delivery (the main queue).
    void CaptureOutputDidOutputSampleBuffer(const UIKitPixelBuffer& buffer);
    void Start();
    void Pause();
    void Stop();

    // The preset whose width is strictly closest to the requested one and that
    // the session can use; the high preset (reported) when none can.
    std::string PickPresetFromWidth(int width, int height);
    // The first range nearest to the rate (distance to its clamp); null when
    // the device has no active format or the format no range.
    const UIKitFrameRateRange* PickFrameRateRange(float fps);

    UIKitCaptureDevice* CaptureDevice() const { return m_CaptureDevice; }
    UIKitCaptureSession* CaptureSession() const { return m_CaptureSession; }
    UIKitCaptureDeviceInput* CaptureInput() const { return m_CaptureInput; }
    UIKitCaptureVideoDataOutput* CaptureOutput() const { return m_CaptureOutput; }
    void SetUserData(WebCamTextureRecord* userData) { m_UserData = userData; }
    uint64_t Width() const { return m_Width; }
    uint64_t Height() const { return m_Height; }

private:
    UIKitCaptureDevice* m_CaptureDevice = nullptr; // not owned: the system's camera
    UIKitCaptureSession* m_CaptureSession = nullptr;
    UIKitCaptureDeviceInput* m_CaptureInput = nullptr;
    UIKitCaptureVideoDataOutput* m_CaptureOutput = nullptr;
    CMVideoSampling m_CMVideoSampling;
    WebCamTextureRecord* m_UserData = nullptr;
    uint64_t m_Width = 0;
    uint64_t m_Height = 0;
};

// The permission for a media kind (1 video, 2 audio): 0 not yet decided,
// 1 granted, 2 denied or not available.
int CameraPermissionStatus(int mediaKind);
