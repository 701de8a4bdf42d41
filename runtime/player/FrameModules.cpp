#include "runtime/player/FrameModules.h"

namespace
{
// Without the canvas module there are no canvases to update or draw.
class NoCanvasFrame final : public ICanvasFrame
{
public:
    void Update() override {}
    void UpdateCameraCanvases() override {}
    void WillRender() override {}
    void PrepareWorldCanvases() override {}
    void PrepareCameraCanvases() override {}
    void RenderOverlays(int) override {}
};

// Without the text module nothing caches generated text.
class NoTextFrame final : public ITextFrame
{
public:
    void PurgeStaleMeshes() override {}
};

// Without the immediate-mode GUI no behaviour draws a GUI.
class NoGUIFrame final : public IGUIFrame
{
public:
    void ProcessEvents() override {}
    void RepaintDisplay(int) override {}
};

// Without a shell nothing is queued for the frame.
class NoPlayerShell final : public IPlayerShell
{
public:
    void DeliverDeferredEvents() override {}
    void DispatchNativeMessages() override {}
    void DeliverGameCenterCallback() override {}
};

constinit NoCanvasFrame g_NoCanvasFrame;
constinit NoTextFrame g_NoTextFrame;
constinit NoGUIFrame g_NoGUIFrame;
constinit NoPlayerShell g_NoPlayerShell;
constinit ICanvasFrame* g_CanvasFrame = &g_NoCanvasFrame;
constinit ITextFrame* g_TextFrame = &g_NoTextFrame;
constinit IGUIFrame* g_GUIFrame = &g_NoGUIFrame;
constinit IPlayerShell* g_PlayerShell = &g_NoPlayerShell;
} // namespace

ICanvasFrame& GetCanvasFrame()
{
    return *g_CanvasFrame;
}

void SetCanvasFrame(ICanvasFrame* canvases)
{
    g_CanvasFrame = canvases != nullptr ? canvases : &g_NoCanvasFrame;
}

ITextFrame& GetTextFrame()
{
    return *g_TextFrame;
}

void SetTextFrame(ITextFrame* text)
{
    g_TextFrame = text != nullptr ? text : &g_NoTextFrame;
}

IGUIFrame& GetGUIFrame()
{
    return *g_GUIFrame;
}

void SetGUIFrame(IGUIFrame* gui)
{
    g_GUIFrame = gui != nullptr ? gui : &g_NoGUIFrame;
}

IPlayerShell& GetPlayerShell()
{
    return *g_PlayerShell;
}

void SetPlayerShell(IPlayerShell* shell)
{
    g_PlayerShell = shell != nullptr ? shell : &g_NoPlayerShell;
}
