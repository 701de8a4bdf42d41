#pragma once

// The modules above the frame loop that do part of every frame's work: the
// canvases, the text module, the immediate-mode GUI and the shell. Each
// installs its implementation from its row of the start-up list; until one
// does, the default does nothing, as a build without that module would. The
// caller keeps ownership of what it installs. Main thread only.

// The canvases' steps of the frame; the screenshot capture runs the last four
// too.
class ICanvasFrame
{
public:
    virtual ~ICanvasFrame() = default;
    // Every canvas's update: at the frame's start and after LateUpdate.
    virtual void Update() = 0;
    // The canvases of render mode 1 follow their cameras.
    virtual void UpdateCameraCanvases() = 0;
    // The managed will-render-canvases event, then every canvas finishes its batches.
    virtual void WillRender() = 0;
    // Before the cameras render: every canvas of render mode 2 to each
    // registered camera, every canvas of render mode 1 to its own camera.
    virtual void PrepareWorldCanvases() = 0;
    virtual void PrepareCameraCanvases() = 0;
    // The screen-overlay canvases of one display, after its cameras.
    virtual void RenderOverlays(int displayIndex) = 0;
};
ICanvasFrame& GetCanvasFrame();
void SetCanvasFrame(ICanvasFrame* canvases);

// The text module's step of the frame.
class ITextFrame
{
public:
    virtual ~ITextFrame() = default;
    // Deletes the cached generated text not used for more than 5 frames.
    virtual void PurgeStaleMeshes() = 0;
};
ITextFrame& GetTextFrame();
void SetTextFrame(ITextFrame* text);

// The immediate-mode GUI's steps of the frame; the screenshot capture
// repaints too.
class IGUIFrame
{
public:
    virtual ~IGUIFrame() = default;
    // Delivers the queued input events to the GUI.
    virtual void ProcessEvents() = 0;
    // Sends the GUI a repaint event for one display.
    virtual void RepaintDisplay(int displayIndex) = 0;
};
IGUIFrame& GetGUIFrame();
void SetGUIFrame(IGUIFrame* gui);

// What the frame asks of the shell above the player.
class IPlayerShell
{
public:
    virtual ~IPlayerShell() = default;
    // The platform events queued for scripts since the last frame.
    virtual void DeliverDeferredEvents() = 0;
    // The messages native plug-ins queued for game objects.
    virtual void DispatchNativeMessages() = 0;
    // At most one queued Game Center callback.
    virtual void DeliverGameCenterCallback() = 0;
};
IPlayerShell& GetPlayerShell();
void SetPlayerShell(IPlayerShell* shell);
