#pragma once

class GfxDevice;

// What one player-loop frame asks of the layers around the device. Every
// function may be null: no simulation step, one display, no display switch,
// no stereo, no cameras.
struct GfxFrameSteps
{
    void* userData = nullptr;
    // The current quality level's upload figures.
    int asyncUploadTimeSliceMs = 2;
    int asyncUploadBufferSizeMB = 4;
    // Simulation and scripts, between the validity check and rendering.
    void (*simulate)(void* userData) = nullptr;
    int (*displayCount)(void* userData) = nullptr;
    // The screen manager makes the display active.
    void (*activateDisplay)(void* userData, int display) = nullptr;
    bool (*isStereo)(void* userData, int display) = nullptr;
    // Renders the display's cameras (once per eye for stereo output).
    void (*renderCameras)(void* userData, int display) = nullptr;
};

// The device's part of the player loop, in its fixed order: upload time slice
// and validity check, simulation, rendering of every display, end of the
// geometry jobs, end of frame, presentation, end of the dynamic vertex
// buffer's frame and the statistics reset. Keeps across frames whether a
// rendered frame still waits to be presented.
class GfxFrameSequence
{
public:
    void RunFrame(GfxDevice& device, const GfxFrameSteps& steps);

    bool HasUnpresentedFrame() const { return m_UnpresentedFrame; }
    bool WasSkipped() const { return m_Skipped; }

private:
    void Present(GfxDevice& device);
    void RenderDisplays(GfxDevice& device, const GfxFrameSteps& steps);

    bool m_UnpresentedFrame = false;
    bool m_Skipped = false;
};
