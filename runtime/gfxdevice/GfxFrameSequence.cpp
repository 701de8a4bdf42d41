/*
 * Runs one device frame: RunFrame advances uploads, simulates, lets RenderDisplays draw the
 * displays into an open frame, then closes the frame and presents it. m_UnpresentedFrame links one
 * frame to the next: RenderDisplays sets it, Present clears it, and a frame that finds the device
 * lost uses it to show the earlier image first.
 */
#include "runtime/gfxdevice/GfxFrameSequence.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceTextures.h"

namespace
{
void SetBackBufferActive()
{
    GetGfxDeviceTextures().SetBackBufferActive();
}
} // namespace

void GfxFrameSequence::Present(GfxDevice& device)
{
    device.SetInvertProjection(false);
    device.PresentFrameOnSurface(nullptr);
    m_UnpresentedFrame = false;
}

void GfxFrameSequence::RenderDisplays(GfxDevice& device, const GfxFrameSteps& steps)
{
    m_Skipped = false;
    // Readiness is asked again after HandleInvalidState succeeds, so the frame goes on only if the
    // device really can render now.
    if (!device.IsReadyToRender() && (!device.HandleInvalidState() || !device.IsReadyToRender()))
    {
        ErrorString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        m_Skipped = true;
        return;
    }
    SetBackBufferActive();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    int displays = steps.displayCount != nullptr ? steps.displayCount(steps.userData) : 1;
    for (int display = 0; display < displays; ++display)
    {
        if (steps.activateDisplay != nullptr)
            steps.activateDisplay(steps.userData, display);
        device.SetActiveDisplay(display);
        if (steps.renderCameras == nullptr)
            continue;
        steps.renderCameras(steps.userData, display);
        if (steps.isStereo != nullptr && steps.isStereo(steps.userData, display))
        {
            device.SetStereoTarget(1);
            steps.renderCameras(steps.userData, display);
            device.SetStereoTarget(0);
        }
    }
    device.EndAllGeometryJobs();
    SetBackBufferActive();
    m_UnpresentedFrame = true;
}

void GfxFrameSequence::RunFrame(GfxDevice& device, const GfxFrameSteps& steps)
{
    device.ProcessAsyncUploads(steps.asyncUploadTimeSliceMs, steps.asyncUploadBufferSizeMB);
    // Asked once, before simulation and rendering: the later Present and statistics reset go by
    // this answer even if RenderDisplays recovers the device.
    bool valid = device.IsValidState();
    if (!valid)
    {
        // The device was lost: show what was rendered before it went.
        if (m_UnpresentedFrame)
            Present(device);
        device.ResetFrameStats();
    }

    if (steps.simulate != nullptr)
        steps.simulate(steps.userData);

    RenderDisplays(device, steps);

    // RenderDisplays can return before its BeginFrame, so the frame is ended only if one is open.
    if (device.IsInsideFrame())
        device.EndFrame();
    if (valid)
        Present(device);

    uint32_t endedFrame = AdvanceDynamicVBOFrame();
    device.DynamicVBOFrameEnd(uint16_t(endedFrame));
    if (valid)
        device.ResetFrameStats();
}
