/*
 * Tracks the connected screens, gives each a DisplayConnection with window, view and rendering
 * surface, and drives frame start, frame end and presentation across them. Graphics work goes
 * through a DisplaySurfaceBackend table chosen by the selected rendering API, so this code decides
 * when buffers are rebuilt and the backend decides how. Surfaces appear on demand through
 * TavroActivateDisplay or RecreateSurface, and resolution requests wait until after a present. The
 * last part makes render targets with a CPU pixel buffer beside them, for OpenGL ES or Metal.
 */
#include "Classes/tavro/DisplayManager.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/MetalHelper.h"
#include "Classes/ui/OrientationSupport.h"
#include "Classes/ui/TavroView.h"
#include "platform-ios/TavroEngine.h"
#include "platform/eagl/EAGLContext.h"
#include "platform/metal/MetalDevice.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitView.h"
#include "runtime/foundation/memory/MemoryManager.h"

// While false, RecreateSurface stores a sample count of 0 and does not treat a different request
// as a change.
bool g_MsaaSupported = false;

namespace
{
DisplayManager* g_Instance = nullptr;
const DisplaySurfaceBackend* g_BackendOverride = nullptr;
const DisplaySurfaceBackend kNoBackend;

// A backend may leave an operation null, which means there is nothing to do for that step.
void Call(void (*operation)(TavroDisplaySurfaceBase*), TavroDisplaySurfaceBase* surface)
{
    if (operation != nullptr)
        operation(surface);
}
} // namespace

// The override wins over the selected API. An unknown API gets kNoBackend, so callers always have
// a table and test its entries for null instead of the table itself.
const DisplaySurfaceBackend& GetDisplaySurfaceBackend()
{
    if (g_BackendOverride != nullptr)
        return *g_BackendOverride;
    switch (TavroSelectedRenderingAPI())
    {
    case kApiOpenGLES2:
    case kApiOpenGLES3:
        return GetGLESDisplaySurfaceBackend();
    case kApiMetal:
        return GetMetalDisplaySurfaceBackend();
    default:
        return kNoBackend;
    }
}

void SetDisplaySurfaceBackendOverride(const DisplaySurfaceBackend* backend)
{
    // Only the pointer is kept, so the table must outlive its use; null returns to the selection
    // by API. DestroySurface looks the backend up again when it runs, so a surface should be
    // destroyed under the same backend that created it.
    g_BackendOverride = backend;
}

DisplayConnection::DisplayConnection(UIKitScreen* screen) : m_Screen(screen)
{
    screen->modeSetToPreferred = true;
    screen->overscanCompensation = 2;
    // The size is kept in pixels: 1024 x 768 points at scale 2 become 2048 x 1536.
    m_ScreenWidth = screen->width * screen->scale;
    m_ScreenHeight = screen->height * screen->scale;
}

DisplayConnection::~DisplayConnection()
{
    // The surface was created from the view's layer, so it goes before the view. Window and view
    // are deleted only if CreateView made them; those passed to CreateWithWindowAndView from
    // outside belong to their owner.
    DestroySurface();
    if (m_OwnsWindowAndView)
    {
        delete m_View;
        delete m_Window;
    }
}

void DisplayConnection::DestroySurface()
{
    if (m_Surface == nullptr)
        return;
    const DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    Call(backend.destroySystemBuffers, m_Surface);
    Call(backend.destroyTarget, m_Surface);
    Call(backend.destroyDepth, m_Surface);
    Call(backend.destroyEngineBuffers, m_Surface);
    // The record itself goes last, since the four calls above still work on it. With m_Surface
    // null afterwards, InitRendering can build a new surface on the same connection.
    if (backend.releaseSurface != nullptr)
        backend.releaseSurface(m_Surface);
    m_Surface = nullptr;
}

void DisplayConnection::CreateWithWindowAndView(UIKitWindow* window, UIKitView* view)
{
    m_Window = window;
    m_View = view;
    const float scale = view->ContentScaleFactor();
    // The bounds are rounded before scaling: a width of 375.4 points at scale 2 gives 750 pixels,
    // not 751.
    m_ScreenWidth = std::round(view->Bounds().width) * scale;
    m_ScreenHeight = std::round(view->Bounds().height) * scale;
}

void DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    // The main screen's window and view come from outside through CreateWithWindowAndView, so
    // asking for them here is a caller's error and creates nothing.
    if (m_Screen == UIKitMainScreen())
    {
        UIKitAssertionFailure(
            "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    if (m_View != nullptr)
        return;
    UIKitRect frame{0.0, 0.0, m_Screen->width, m_Screen->height};
    UIKitWindow* window = new UIKitWindow(frame);
    window->SetScreen(m_Screen);
    UIKitView* view = useForRendering ? new TavroRenderingView(frame) : new UIKitView(frame);
    view->SetContentScaleFactor(ScreenPixelScale(*m_Screen));
    // Set here and not in CreateWithWindowAndView, which also adopts windows this object must not
    // delete.
    m_OwnsWindowAndView = true;
    CreateWithWindowAndView(window, view);
    if (showRightAway)
    {
        window->AddSubview(view);
        window->MakeKeyAndVisible();
    }
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    // A hidden window is also detached from its screen, and gets it back when shown.
    m_Window->SetHidden(!show);
    m_Window->SetScreen(show ? m_Screen : nullptr);
}

void DisplayConnection::InitRendering()
{
    if (m_Surface != nullptr)
        return;
    const DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    if (backend.createSurface == nullptr)
        return;
    // May stay null if the backend fails, so callers check m_Surface again after this method.
    m_Surface = backend.createSurface(m_View != nullptr ? m_View->Layer() : nullptr);
    // The tag decides which type the record may be cast to; SurfaceGLES, SurfaceMTL and
    // ContextScope all test it before their casts.
    if (m_Surface != nullptr)
        m_Surface->api = TavroSelectedRenderingAPI();
}

// Brings the surface in line with the parameters by comparing them with the stored record,
// updating the record, and then rebuilding only the buffers a difference touches. If only
// noDepthAndStencil differs and the system buffer exists, createDepth is the one step that runs.
void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params)
{
    InitRendering();
    if (m_Surface == nullptr)
        return;
    TavroDisplaySurfaceBase& s = *m_Surface;
    const DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();

    const float scale = m_Screen != nullptr ? ScreenPixelScale(*m_Screen) : 1.0f;
    const double systemWidth = m_View != nullptr ? m_View->Bounds().width * scale : 0.0;
    const double systemHeight = m_View != nullptr ? m_View->Bounds().height * scale : 0.0;
    m_ScreenWidth = systemWidth;
    m_ScreenHeight = systemHeight;

    // Against the record before any change.
    const bool systemSizeChanged =
        double(s.systemWidth) != systemWidth || double(s.systemHeight) != systemHeight;
    const bool sampleCountChanged = g_MsaaSupported && s.sampleCount != params.sampleCount;
    // A render size of zero or less means the target follows the system size. In that case the old
    // target is compared with the old system size; a change of the system size itself is caught by
    // systemSizeChanged.
    const bool targetChanged = (params.renderWidth > 0 && uint32_t(params.renderWidth) != s.targetWidth) ||
                               (params.renderHeight > 0 && uint32_t(params.renderHeight) != s.targetHeight) ||
                               (params.renderWidth <= 0 && s.targetWidth != s.systemWidth) ||
                               (params.renderHeight <= 0 && s.targetHeight != s.systemHeight);
    const bool textureCacheChanged = s.useTextureCache != params.useTextureCache;
    const bool depthChanged = s.noDepthAndStencil != params.noDepthAndStencil;

    // The record is filled in before any backend call, because the record is all that those
    // operations receive.
    s.noDepthAndStencil = params.noDepthAndStencil;
    s.systemWidth = uint32_t(systemWidth);
    s.systemHeight = uint32_t(systemHeight);
    // Must follow the system size above, which it falls back to. With a system size of 1920 x
    // 1080, a request of 960 x 540 is taken as it is, while -1 x -1 gives 1920 x 1080.
    s.targetWidth = params.renderWidth > 0 ? uint32_t(params.renderWidth) : s.systemWidth;
    s.targetHeight = params.renderHeight > 0 ? uint32_t(params.renderHeight) : s.systemHeight;
    s.sampleCount = g_MsaaSupported ? params.sampleCount : 0;
    s.useTextureCache = params.useTextureCache;
    s.srgbEnabled = params.srgbEnabled;

    const bool sizeChanged = systemSizeChanged || targetChanged;
    const bool hasSystem = backend.hasSystemBuffer != nullptr && backend.hasSystemBuffer(&s);
    // True when the size changed or when the backend reports no system buffer yet, as on the first
    // call for a surface.
    const bool systemRebuilt = !(!systemSizeChanged && hasSystem);
    if (systemRebuilt)
        Call(backend.createSystemBuffers, &s);
    const bool targetRebuilt = sizeChanged || textureCacheChanged || sampleCountChanged;
    if (targetRebuilt)
        Call(backend.createTarget, &s);
    // Depth follows the target's size and sample count but does not depend on the texture cache,
    // so a change of the cache alone leaves it as it is.
    if (sizeChanged || depthChanged || sampleCountChanged)
        Call(backend.createDepth, &s);
    // The engine's buffers come last, after the system and target buffers, and are remade whenever
    // either of those was.
    if (targetRebuilt || systemRebuilt)
        Call(backend.createEngineBuffers, &s);
}

void DisplayConnection::RequestRenderingResolution(double width, double height)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    // Nothing is rebuilt here. The request waits for the next Present, so the buffers do not
    // change in the middle of a frame.
    m_NeedRecreateSurface = true;
}

void DisplayConnection::Present()
{
    if (m_Surface == nullptr)
        return;
    const DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    Call(backend.preparePresent, m_Surface);
    Call(backend.present, m_Surface);
    // The finished frame is presented before its buffers are replaced.
    if (m_NeedRecreateSurface)
    {
        // The other settings are copied from the current surface, so the request changes nothing
        // but the size.
        RenderingSurfaceParams params;
        params.sampleCount = m_Surface->sampleCount;
        params.renderWidth = int32_t(m_RequestedWidth);
        params.renderHeight = int32_t(m_RequestedHeight);
        params.srgbEnabled = m_Surface->srgbEnabled;
        params.noDepthAndStencil = m_Surface->noDepthAndStencil;
        params.useTextureCache = m_Surface->textureCache != nullptr ? 1 : 0;
        RecreateSurface(params);
        m_NeedRecreateSurface = false;
        // The request is replaced by the size actually built: a requested -1 turns into the system
        // size.
        m_RequestedWidth = double(m_Surface->targetWidth);
        m_RequestedHeight = double(m_Surface->targetHeight);
    }
}

TavroDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const
{
    // A null surface passes this test and comes back as null without an assertion; only a surface
    // of the wrong API is reported.
    if (m_Surface != nullptr && m_Surface->api == kApiMetal)
    {
        UIKitAssertionFailure("_surface->api != apiMetal");
        return nullptr;
    }
    return static_cast<TavroDisplaySurfaceGLES*>(m_Surface);
}

TavroDisplaySurfaceMTL* DisplayConnection::SurfaceMTL() const
{
    if (m_Surface != nullptr && m_Surface->api != kApiMetal)
    {
        UIKitAssertionFailure("_surface->api == apiMetal");
        return nullptr;
    }
    return static_cast<TavroDisplaySurfaceMTL*>(m_Surface);
}

DisplayManager::DisplayManager()
{
    UIKitNotificationCenter& center = UIKitNotificationCenter::Default();
    // Both handlers capture this, and this is also the key under which the destructor removes
    // them.
    center.AddObserver(
        this, kUIScreenDidConnectNotification,
        [this](const UIKitNotification& notification)
        { ScreenDidConnect(static_cast<UIKitScreen*>(const_cast<void*>(notification.object))); });
    center.AddObserver(
        this, kUIScreenDidDisconnectNotification,
        [this](const UIKitNotification& notification)
        { ScreenDidDisconnect(static_cast<UIKitScreen*>(const_cast<void*>(notification.object))); });
    for (UIKitScreen* screen : UIKitScreens())
        RegisterScreen(screen);
    // Looked up after the registration loop, since Display only finds screens that already have an
    // entry.
    m_MainDisplay = Display(UIKitMainScreen());
}

DisplayManager::~DisplayManager()
{
    // Removed before the connections are deleted, so no screen notification can reach a
    // half-destroyed manager.
    UIKitNotificationCenter::Default().RemoveObserver(this);
    for (Entry& entry : m_Connections)
        delete entry.connection;
}

DisplayManager* DisplayManager::Initialize()
{
    // Creating the manager twice is reported, but the caller still gets the existing one.
    if (g_Instance != nullptr)
    {
        UIKitAssertionFailure("[DisplayManager Initialize] called after creating handler");
        return g_Instance;
    }
    g_Instance = new DisplayManager();
    return g_Instance;
}

DisplayManager* DisplayManager::Instance()
{
    // Creates the manager on first use, so the result is not null. Code that must not bring a
    // manager to life, such as TavroReleaseDisplaySurfaces, reads g_Instance directly.
    if (g_Instance == nullptr)
        g_Instance = new DisplayManager();
    return g_Instance;
}

void DisplayManager::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

void DisplayManager::RegisterScreen(UIKitScreen* screen)
{
    m_Connections.push_back(Entry{screen, new DisplayConnection(screen)});
}

// Screens are matched by address alone, which lets the engine pass them as opaque handles; an
// unknown one gives null.
DisplayConnection* DisplayManager::Display(const void* screen) const
{
    for (const Entry& entry : m_Connections)
        if (entry.screen == screen)
            return entry.connection;
    return nullptr;
}

void DisplayManager::StartFrameRendering()
{
    const DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    EnumerateDisplays([&](DisplayConnection& display) { Call(backend.startFrame, display.Surface()); });
}

void DisplayManager::EndFrameRendering()
{
    const DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    EnumerateDisplays([&](DisplayConnection& display) { Call(backend.endFrame, display.Surface()); });
}

void DisplayManager::Present()
{
    EnumerateDisplays([](DisplayConnection& display) { display.Present(); });
}

void DisplayManager::UpdateDisplayListInTavro()
{
    // The engine receives the whole list of available screens each time, not the difference from
    // the last one.
    std::vector<void*> screens;
    for (UIKitScreen* screen : UIKitScreens())
        if (DisplayAvailable(screen))
            screens.push_back(screen);
    TavroUpdateDisplayList(screens.data(), int(screens.size()));
}

void DisplayManager::ReleaseSurfaces()
{
    // Only the surfaces go. Connections, windows and views stay, so RecreateSurface can build new
    // surfaces later.
    for (Entry& entry : m_Connections)
        entry.connection->DestroySurface();
}

void DisplayManager::ScreenDidConnect(UIKitScreen* screen)
{
    RegisterScreen(screen);
    UpdateDisplayListInTavro();
}

void DisplayManager::ScreenDidDisconnect(UIKitScreen* screen)
{
    for (size_t i = 0; i < m_Connections.size(); ++i)
    {
        if (m_Connections[i].screen != screen)
            continue;
        DisplayConnection* connection = m_Connections[i].connection;
        // The engine is told while the surface record still holds both buffers, because deleting
        // the connection destroys that record.
        if (TavroDisplaySurfaceBase* surface = connection->Surface())
            TavroDestroySystemSurface(surface->engineColorBuffer, surface->engineDepthBuffer);
        // The entry leaves the list before its connection is deleted, so a lookup cannot return
        // the dying object. The erase shifts the indices, hence the break below.
        m_Connections.erase(m_Connections.begin() + long(i));
        delete connection;
        break;
    }
    UpdateDisplayListInTavro();
}

bool TavroIsDisplayAvailable(const void* screen)
{
    return DisplayManager::Instance()->DisplayAvailable(screen);
}

void TavroActivateDisplay(DisplayConnection* connection)
{
    if (connection == nullptr)
        return;
    // The view has to exist first, as InitRendering creates the surface from its layer.
    if (connection->View() == nullptr)
        connection->CreateView(true);
    const DisplaySurfaceBackend& backend = GetDisplaySurfaceBackend();
    const bool hasSystem = connection->Surface() != nullptr && backend.hasSystemBuffer != nullptr &&
                           backend.hasSystemBuffer(connection->Surface());
    // An active display is left alone, so repeated calls cost little and do not rebuild buffers.
    if (hasSystem)
        return;
    RenderingSurfaceParams params;
    params.sampleCount = 0;
    // Negative sizes make the target as large as the screen's own buffer.
    params.renderWidth = -1;
    params.renderHeight = -1;
    params.srgbEnabled = TavroUsesLinearColorSpace() ? 1 : 0;
    params.noDepthAndStencil = TavroGetDisableDepthAndStencil() ? 1 : 0;
    params.useTextureCache = 0;
    connection->RecreateSurface(params);
    // The frame in progress goes on on the main display.
    if (TavroSelectedRenderingAPI() != kApiMetal)
        EAGLSetCurrentContext(TavroGetMainDisplayContextGLES());
    else if (DisplayConnection* main = DisplayManager::Instance()->MainDisplay())
        if (backend.startFrame != nullptr && main->Surface() != nullptr)
            backend.startFrame(main->Surface());
}

// Asking for the size also activates the display, as the size is only known once a surface exists.
// An unknown screen returns false and leaves both outputs untouched; a display that got no surface
// returns false with both set to 0.
bool TavroGetDisplayRenderingSize(const void* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance()->Display(screen);
    if (connection == nullptr)
        return false;
    TavroActivateDisplay(connection);
    TavroDisplaySurfaceBase* surface = connection->Surface();
    *width = surface != nullptr ? int32_t(surface->targetWidth) : 0;
    *height = surface != nullptr ? int32_t(surface->targetHeight) : 0;
    return surface != nullptr;
}

EAGLContext* TavroGetMainDisplayContextGLES()
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* main = manager != nullptr ? manager->MainDisplay() : nullptr;
    // Null under Metal too, so callers have to treat a missing context as normal.
    if (main == nullptr || main->Surface() == nullptr || main->Surface()->api == kApiMetal)
        return nullptr;
    return static_cast<TavroDisplaySurfaceGLES*>(main->Surface())->context;
}

void TavroReleaseDisplaySurfaces()
{
    // Uses the existing manager only; going through Instance would create one just to release
    // nothing.
    if (g_Instance != nullptr)
        g_Instance->ReleaseSurfaces();
}

ContextScope::ContextScope(EAGLContext* context)
{
    m_Previous = EAGLGetCurrentContext();
    // A null context or one already current changes nothing, and m_Switched then keeps the
    // destructor from touching the current context.
    if (context != nullptr && context != m_Previous)
    {
        EAGLSetCurrentContext(context);
        m_Switched = true;
    }
}

// A Metal surface or a null one passes a null context on, which makes the scope do nothing.
ContextScope::ContextScope(const TavroDisplaySurfaceBase* surface)
    : ContextScope(surface != nullptr && surface->api != kApiMetal
                       ? static_cast<const TavroDisplaySurfaceGLES*>(surface)->context
                       : nullptr)
{
}

ContextScope::~ContextScope()
{
    // Restores what was current before, including no context at all.
    if (m_Switched)
        EAGLSetCurrentContext(m_Previous);
}

namespace
{
// CoreVideo's status for an invalid argument (no context or device).
constexpr int kCacheInvalidArgument = -6661;

// Depending on api, either the context or the device is filled in, never both.
struct RenderTextureCache
{
    int api = 0;
    EAGLContext* context = nullptr;
    MetalDevice* device = nullptr;
};

struct CachePixelBuffer
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// Either glName or metal identifies the texture. The context is remembered because a GL name can
// only be deleted where it is known.
struct CacheRenderTexture
{
    int api = 0;
    uint32_t glName = 0;
    MetalTexture* metal = nullptr;
    EAGLContext* context = nullptr;
};
} // namespace

void* MakeTextureCache()
{
    auto* cache = new RenderTextureCache;
    cache->api = TavroSelectedRenderingAPI();
    if (cache->api == kApiMetal)
        cache->device = TavroGetMetalDevice();
    else
        cache->context = TavroGetMainDisplayContextGLES();
    // Without a device or context no texture could be made, so creation fails here instead of at
    // the first render target.
    if (cache->device == nullptr && cache->context == nullptr)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", kCacheInvalidArgument);
        delete cache;
        return nullptr;
    }
    return cache;
}

void* MakeCachePixelBuffer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* buffer = new CachePixelBuffer;
    buffer->width = width;
    buffer->height = height;
    // Four bytes per pixel, all zero: 256 x 256 pixels take 262144 bytes.
    buffer->bytes.assign(size_t(width) * size_t(height) * 4, 0);
    return buffer;
}

void* MakeCacheRenderTarget(void* cacheHandle, int width, int height, void** pixelBuffer)
{
    auto* cache = static_cast<RenderTextureCache*>(cacheHandle);
    auto* buffer = static_cast<CachePixelBuffer*>(MakeCachePixelBuffer(width, height));
    // Written before the checks below, so the caller can hold a pixel buffer even when the
    // returned texture is null. The buffer has its own release call, ReleaseCachePixelBuffer.
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    if (cache == nullptr || buffer == nullptr)
        return nullptr;
    auto* texture = new CacheRenderTexture;
    texture->api = cache->api;
    if (cache->api == kApiMetal)
    {
        MetalTextureDescriptor descriptor;
        descriptor.textureType = kMTLTextureType2D;
        descriptor.pixelFormat = kMTLPixelFormatBGRA8Unorm;
        descriptor.width = uint32_t(width);
        descriptor.height = uint32_t(height);
        texture->metal = MetalDeviceNewTexture(cache->device, descriptor);
    }
    else
    {
        // The texture must be created in the cache's context, whichever one is current now; the
        // scope switches back on every way out of this block.
        ContextScope scope(cache->context);
        texture->context = cache->context;
        GLint previous = 0;
        // The engine's own 2D binding is read first and put back after the upload, so its GL state
        // is not disturbed.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &texture->glName);
        glBindTexture(GL_TEXTURE_2D, texture->glName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     buffer->bytes.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        if (GLenum error = glGetError(); error != GL_NO_ERROR)
        {
            std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", int(error));
            // The name may already exist when the upload fails, so the full release is used and
            // not a plain delete.
            ReleaseCacheRenderTarget(texture);
            return nullptr;
        }
    }
    // Catches a Metal device that returned no texture and a GL context that gave no name.
    if (texture->glName == 0 && texture->metal == nullptr)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kCacheInvalidArgument);
        delete texture;
        return nullptr;
    }
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(void* handle)
{
    auto* texture = static_cast<CacheRenderTexture*>(handle);
    // The assertion reports a call under the wrong API, but the method still goes on and returns
    // the stored name, which is 0 for a Metal texture or a null handle.
    if (TavroSelectedRenderingAPI() == kApiMetal)
        UIKitAssertionFailure("TavroSelectedRenderingAPI() != apiMetal");
    return texture != nullptr ? texture->glName : 0;
}

MetalTexture* GetMetalTextureFromCVTextureCache(void* handle)
{
    auto* texture = static_cast<CacheRenderTexture*>(handle);
    if (TavroSelectedRenderingAPI() != kApiMetal)
        UIKitAssertionFailure("TavroSelectedRenderingAPI() == apiMetal");
    return texture != nullptr ? texture->metal : nullptr;
}

void ReleaseCacheRenderTarget(void* handle)
{
    auto* texture = static_cast<CacheRenderTexture*>(handle);
    if (texture == nullptr)
        return;
    if (texture->glName != 0)
    {
        // Deleted in the context that created it, since the same number in another context may
        // name a different texture.
        ContextScope scope(texture->context);
        glDeleteTextures(1, &texture->glName);
    }
    MetalTextureRelease(texture->metal);
    delete texture;
}

void ReleaseCachePixelBuffer(void* pixelBuffer)
{
    delete static_cast<CachePixelBuffer*>(pixelBuffer);
}

void ReleaseTextureCache(void* cache)
{
    // Frees the record only; the context and the device are not owned by it. Render targets keep
    // their own context pointer, so they can still be released after the cache.
    delete static_cast<RenderTextureCache*>(cache);
}
