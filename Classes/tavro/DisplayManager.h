#pragma once

struct MetalTexture;

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/tavro/DisplaySurface.h"

class UIKitView;
class UIKitWindow;
struct UIKitScreen;

// One screen the game can draw on: its window, its view and the display
// surface whose buffers the connection rebuilds when its parameters change.
class DisplayConnection
{
public:
    explicit DisplayConnection(UIKitScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main display, at launch: the window and view come from the controller.
    void CreateWithWindowAndView(UIKitWindow* window, UIKitView* view);
    // Secondary displays make their own window and view.
    void CreateView(bool useForRendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);
    // Makes the surface record on first use.
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    // Takes effect after the next present.
    void RequestRenderingResolution(double width, double height);
    void Present();

    UIKitScreen* Screen() const { return m_Screen; }
    UIKitWindow* Window() const { return m_Window; }
    UIKitView* View() const { return m_View; }
    double ScreenWidth() const { return m_ScreenWidth; }
    double ScreenHeight() const { return m_ScreenHeight; }
    TavroDisplaySurfaceBase* Surface() const { return m_Surface; }
    TavroDisplaySurfaceGLES* SurfaceGLES() const;
    TavroDisplaySurfaceMTL* SurfaceMTL() const;
    bool NeedsRecreateSurface() const { return m_NeedRecreateSurface; }

    void DestroySurface();

private:
    bool m_NeedRecreateSurface = false;
    double m_RequestedWidth = -1.0;
    double m_RequestedHeight = -1.0;
    UIKitScreen* m_Screen = nullptr;
    UIKitWindow* m_Window = nullptr;
    UIKitView* m_View = nullptr;
    bool m_OwnsWindowAndView = false;
    double m_ScreenWidth = 0.0;
    double m_ScreenHeight = 0.0;
    TavroDisplaySurfaceBase* m_Surface = nullptr;
};

// One connection per connected screen; follows screens connecting and
// disconnecting. One instance per process.
class DisplayManager
{
public:
    static DisplayManager* Initialize();
    static DisplayManager* Instance();
    // Drops the instance (tests and the end of the application).
    static void Destroy();

    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    DisplayConnection* Display(const void* screen) const;
    bool DisplayAvailable(const void* screen) const { return Display(screen) != nullptr; }
    size_t DisplayCount() const { return m_Connections.size(); }
    // Connections with a surface, in table order.
    template <class Function> void EnumerateDisplays(Function function) const
    {
        for (const Entry& entry : m_Connections)
            if (entry.connection->Surface() != nullptr)
                function(*entry.connection);
    }
    void StartFrameRendering();
    void EndFrameRendering();
    void Present();
    void UpdateDisplayListInTavro();
    // Every connection drops its surface (the graphics device is going).
    void ReleaseSurfaces();

private:
    struct Entry
    {
        UIKitScreen* screen;
        DisplayConnection* connection;
    };

    DisplayManager();
    ~DisplayManager();
    void RegisterScreen(UIKitScreen* screen);
    void ScreenDidConnect(UIKitScreen* screen);
    void ScreenDidDisconnect(UIKitScreen* screen);

    std::vector<Entry> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

// The engine's display calls, answered from the display manager.
bool TavroIsDisplayAvailable(const void* screen);
void TavroActivateDisplay(DisplayConnection* connection);
bool TavroGetDisplayRenderingSize(const void* screen, int32_t* width, int32_t* height);
EAGLContext* TavroGetMainDisplayContextGLES();
void TavroReleaseDisplaySurfaces();

// The scoped context switch around a display surface's GL work: the
// surface's context is current inside, the previous one is restored after.
// Nothing happens for a Metal surface.
class ContextScope
{
public:
    explicit ContextScope(EAGLContext* context);
    explicit ContextScope(const TavroDisplaySurfaceBase* surface);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    EAGLContext* m_Previous = nullptr;
    bool m_Switched = false;
};

// The texture cache behind a display surface's target when a plug-in asks
// for one (useTextureCache): a cache of the selected API (the main display's
// context, or the Metal device) whose render targets are pixel buffers in
// BGRA of the target's size with a texture of that API made over each. The
// stand-in's pixel buffer holds the bytes it was made with; the GPU's
// rendering stays in the texture. Null (reported) when there is no context or
// device to make it for.
void* MakeTextureCache();
// width x height BGRA bytes, zeroed.
void* MakeCachePixelBuffer(int width, int height);
// Makes the pixel buffer (into *pixelBuffer) and the cache texture over it;
// null when either cannot be made.
void* MakeCacheRenderTarget(void* cache, int width, int height, void** pixelBuffer);
// The GL name of a cache texture; a programming error under Metal.
uint32_t GetGLTextureFromCVTextureCache(void* texture);
// The Metal texture of a cache texture; a programming error otherwise.
MetalTexture* GetMetalTextureFromCVTextureCache(void* texture);
// Let the three go (each may be null).
void ReleaseCacheRenderTarget(void* texture);
void ReleaseCachePixelBuffer(void* pixelBuffer);
void ReleaseTextureCache(void* cache);
