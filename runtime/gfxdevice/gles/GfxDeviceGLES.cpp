/*
 * Creates the OpenGL device, keeps its cached picture of GL state in step with the current
 * context, and forwards frame, target and readback work to that context's framebuffer manager.
 * Registration ties three renderer types to one creator, which turns the type into a numeric level
 * and runs Init on a new device. Render targets are handed over as a pending setup; screenshots,
 * readbacks, grabs and colour resolves first have the manager apply it. When another context
 * record is selected, or GL may have been changed behind the caches, ResetDeviceState returns
 * everything to known defaults. Init must have made the first context record before targets or
 * frames are used.
 */
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GenericDynamicVBO.h"
#include "runtime/gfxdevice/GfxDevicePlatform.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/GLESShell.h"
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"
#include "runtime/gfxdevice/gles/SparseTexturesGLES.h"
#include "runtime/gfxdevice/gles/TextureUploadsGLES.h"
#include "runtime/gfxdevice/gles/TransformFeedbackSkinningGLES.h"
#include "runtime/graphics/image/Image.h"

namespace
{
int g_DeviceLevel = 0;

// For ES 3.x the shell's choice comes first and the platform's is asked for only when the shell
// answers 0. An API from 2 to 5 becomes that number minus one, so 3 gives level 2 and 5 gives
// level 4; a number outside that range gives 4. An answer of 2 gives level 1, so a device
// requested as ES 3.x can end up as ES 2.0.
int LevelForRenderer(GfxDeviceRenderer renderer)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLCore:
        return 13;
    case kGfxRendererOpenGLES3x:
    {
        int api = GetGLESShell().SelectedRenderingAPI();
        if (api == 0)
        {
            api = GetGfxDevicePlatform().SelectedRenderingApi();
        }
        return api >= 2 && api <= 5 ? api - 1 : 4;
    }
    case kGfxRendererOpenGLES20:
        return 1;
    default:
        return 0;
    }
}

// Goes from the level back to a renderer type, so the device reports what was selected and not
// what was requested. Levels outside the three ranges, such as 0 or 5, keep the type passed in.
GfxDeviceRenderer RendererForLevel(int level, GfxDeviceRenderer unchanged)
{
    if (level == 1)
        return kGfxRendererOpenGLES20;
    if (level >= 2 && level <= 4)
        return kGfxRendererOpenGLES3x;
    if (level >= 6 && level <= 13)
        return kGfxRendererOpenGLCore;
    return unchanged;
}

GfxDevice* CreateDeviceGLES(GfxDeviceRenderer renderer)
{
    return GfxDeviceGLES::Create(renderer);
}

class GlslProgramMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                            GpuProgramCreateOutput& output) override
    {
        return MakeGlslGpuProgramGLES(type, blob, blobSize, output);
    }
};
// Registration hands out this object's address, so it needs static storage to stay valid after
// RegisterGfxDeviceGLES returns.
GlslProgramMaker g_GlslProgramMaker;
} // namespace

// One creator serves all three types because the type it is called with is enough to pick the
// level.
void RegisterGfxDeviceGLES()
{
    RegisterGfxDeviceCreator(kGfxRendererOpenGLES20, &CreateDeviceGLES);
    RegisterGfxDeviceCreator(kGfxRendererOpenGLES3x, &CreateDeviceGLES);
    RegisterGfxDeviceCreator(kGfxRendererOpenGLCore, &CreateDeviceGLES);
    SetGlslGpuProgramMaker(&g_GlslProgramMaker);
}

// The device is allocated under the kMemGfxDevice label and has to be deleted under the same one,
// as the failure path does.
GfxDevice* GfxDeviceGLES::Create(GfxDeviceRenderer renderer)
{
    int level = LevelForRenderer(renderer);
    GfxDeviceGLES* device = TavroNew<GfxDeviceGLES>(kMemGfxDevice);
    if (!device->Init(level))
    {
        TavroDelete(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES() : m_MipQueue(kMemGfxDevice) {}

// The order of steps matters: the shell sets up a context first, the call layer initialises
// against it, and the context record and state objects follow. Level 1 asks the shell for API 2
// and every other level for 3, desktop level 13 included.
bool GfxDeviceGLES::Init(int level)
{
    g_DeviceLevel = level;
    GetGLESShell().InitGLESContext(level == 1 ? 2 : 3);
    m_Renderer = RendererForLevel(level, m_Renderer);

    GraphicsCapabilities& caps = GetGraphicsCapabilities();
    m_Layer.Init(caps, level);
    m_Level = level;
    g_DeviceLevel = level;
    m_Renderer = RendererForLevel(level, m_Renderer);

    // Key 1 with no records yet makes SwitchContext create the first record, which becomes the
    // main one. Framebuffers() follows the current record without a null check, so this has to
    // come before anything that uses it.
    SetBackBufferSize(1);
    ConsolePrintf("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n",
                  level >= 1 && level <= 4 ? " ES " : " ", caps.gles.glMajorVersion,
                  caps.gles.glMinorVersion);

    // The prepared state objects: depth off, no colour output, and the
    // defaults every state reset returns to.
    m_DepthOffState = static_cast<const DepthStateGLES*>(CreateDepthState(DepthStateDesc{0, {}, 0}));
    BlendStateDesc noColor;
    noColor.colorWriteMask = 0;
    m_NoColorState = static_cast<const BlendStateGLES*>(CreateBlendState(noColor));
    m_OpaqueState = static_cast<const BlendStateGLES*>(CreateBlendState(BlendStateDesc()));
    m_StencilOffState = static_cast<const DepthStencilStateGLES*>(CreateStencilState(StencilStateDesc()));
    m_DefaultRasterState = static_cast<const RasterStateGLES*>(CreateRasterState(RasterStateDesc()));

    // The context switch above already reset the caches, but at that point the prepared states did
    // not exist and null pointers were stored. This second reset makes the depth-off, opaque and
    // default raster objects current.
    InvalidateState();
    m_DepthBias = 0.0f;
    m_SlopeDepthBias = 0.0f;
    // Plugins hear of the device only after its context, capabilities and default states are in
    // place.
    RaiseGfxDeviceEvent(nullptr, m_Renderer, kGfxDeviceEventInitialize);
    return true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // GL objects can be deleted only with a context current on this thread, so the main context is
    // taken before anything is released.
    GetGLESShell().MakeMainContextCurrent();
    // Sent before the releases below, so plugins can let go of their own objects while the
    // device's resources still exist.
    RaiseGfxDeviceEvent(nullptr, m_Renderer, kGfxDeviceEventShutdown);
    EndAllGeometryJobs();
    ReleaseDeviceResources();
    ReleaseDynamicVBO();
    DestroyTFSkinPrograms(m_Layer);
    ReleaseComputeState();
    m_ConstantBuffers.Clear();
    DataBufferPoolGLES::Destroy();
    ClearSparseTexturesGLES();
    // Textures whose owners outlive the device (or never delete them) keep
    // records in the map: they end with the device, their GL names with its context.
    TextureIDMapForEach([](TextureID, intptr_t record)
                        { TavroDelete(reinterpret_cast<TextureRecordGLES*>(record), kMemGfxDevice); });
    // The loop above deleted the records but left their addresses in the map, so the map must be
    // emptied before anyone looks up a texture again.
    TextureIDMapClear();
    ReleaseTextureUploadScratchGLES();
    m_VertexDeclarations.Clear();
    if (GetGraphicsCapabilities().gles.hasSamplerObjects)
    {
        for (uint32_t& sampler : m_Samplers)
            m_Layer.DeleteSampler(sampler);
    }
    for (auto& entry : m_Contexts.records)
    {
        if (GetGraphicsCapabilities().gles.bindsDefaultVertexArray && entry.second->vertexArray != 0)
            m_Layer.DeleteVertexArray(entry.second->vertexArray);
        TavroDelete(entry.second, kMemGfxDevice);
    }
    m_Contexts.records.clear();
    // Both pointers refer to records just deleted. ResetDeviceState and InvalidateState test
    // current for null, so clearing it keeps them away from freed memory.
    m_Contexts.current = nullptr;
    m_Contexts.main = nullptr;
    GetGLESShell().DestroyPresentBlitProgram();
}

// Returns 0 where the device binds no vertex array of its own. Otherwise the array is made on
// first use, and made again when its stored name is no longer a vertex array; the new name is
// written back to the record.
uint32_t GfxDeviceGLES::DefaultVertexArrayFor(ContextRecordGLES& record)
{
    if (!GetGraphicsCapabilities().gles.bindsDefaultVertexArray)
        return 0;
    if (record.vertexArray == 0 || !m_Layer.IsVertexArray(record.vertexArray))
        record.vertexArray = m_Layer.CreateVertexArray();
    return record.vertexArray;
}

// Selects the context record for a display surface key and rebuilds the cached state around it.
// Key 1 means the main context once a record exists: if the main key is 1 and surface 7 is
// current, passing 1 returns to the main record. The very first call finds no records, falls
// through to the last branch and creates one, so Init's key 1 becomes mainKey.
void GfxDeviceGLES::SwitchContext(intptr_t key)
{
    ContextRecordGLES* record = nullptr;
    if (key == 1 && !m_Contexts.records.empty())
    {
        key = m_Contexts.mainKey;
        record = m_Contexts.main;
    }
    else if (key == m_Contexts.currentKey && m_Contexts.current != nullptr)
        record = m_Contexts.current;
    else
    {
        ContextSetGLES::Map::iterator found = m_Contexts.records.find(key);
        if (found != m_Contexts.records.end())
            record = found->second;
        else
        {
            record = TavroNew<ContextRecordGLES>(kMemGfxDevice, *this, m_Layer);
            m_Contexts.records.emplace(key, record);
            // The first record made becomes the main one; records created later leave it in place.
            if (m_Contexts.main == nullptr)
            {
                m_Contexts.main = record;
                m_Contexts.mainKey = key;
            }
        }
    }
    // Set before the reset below, which reads the current record to find its vertex array and
    // default framebuffer.
    m_Contexts.current = record;
    m_Contexts.currentKey = key;
    // Resets the call layer's cache too, which binds the record's vertex array
    // and default framebuffer.
    ResetDeviceState();
    GenerateQueuedMips();
    record->framebuffers.ActivateAfterContextSwitch(record->framebuffers.GetDefaultFramebuffer());
}

// The argument is a display surface key, not a size; what changes is the selected context record.
void GfxDeviceGLES::SetBackBufferSize(intptr_t displaySurfaceKey)
{
    SwitchContext(displaySurfaceKey);
}

// Brings the call layer and the device's caches to the same starting point. Before the first
// context record exists there is no framebuffer or vertex array to reset to, so the call does
// nothing.
void GfxDeviceGLES::ResetDeviceState()
{
    if (m_Contexts.current == nullptr)
        return;
    uint32_t vertexArray = DefaultVertexArrayFor(*m_Contexts.current);
    m_Layer.ResetState(Framebuffers().GetDefaultFramebuffer(), vertexArray);
    // Marks every unit as unknown, so that no texture counts as already bound after the reset.
    for (TextureUnit& unit : m_Units)
        unit = TextureUnit{kUnknownGLName, 4, 0};
    m_UnitsUsed = 0;
    m_ActiveUnit = -1;
    m_StencilRef = -1;
    m_NegativeScaleWinding = false;
    m_SRGBWrite = false;
    // GL is at its defaults now; the state objects that describe them are current.
    m_DepthState = m_DepthOffState;
    m_BlendState = m_OpaqueState;
    // Unlike the other three states, stencil gets no prepared object here: together with the
    // reference of -1, this leaves no stencil state counted as current.
    m_StencilState = nullptr;
    m_RasterState = m_DefaultRasterState;
    m_ScissorEnabled = false;
}

// The front face is applied after the reset because the reset turns negative-scale winding off.
// Forgetting the manager's applied state needs a current record, hence the check.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_WorldViewDirty = true;
    ResetDeviceState();
    ApplyFrontFace();
    if (m_Contexts.current != nullptr)
        Framebuffers().ForgetAppliedState();
}

// A plugin issues its own GL calls, so targets still waiting in the manager have to be bound
// before it runs.
void GfxDeviceGLES::BeginPluginEvent()
{
    Framebuffers().ApplyPendingTargets();
}

// The plugin's calls bypass the caches, so what they recorded before the event can no longer be
// relied on.
void GfxDeviceGLES::EndPluginEvent()
{
    InvalidateState();
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    Framebuffers().SetViewport(rect);
}

// The test is switched on only when it was off, while the rectangle is passed on each time.
// DisableScissor leaves m_Scissor alone, so GetScissorRect still returns the last rectangle
// afterwards.
void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    if (!m_ScissorEnabled)
    {
        m_Layer.Enable(kCapScissorTest);
        m_ScissorEnabled = true;
    }
    m_Scissor = rect;
    Framebuffers().SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_ScissorEnabled)
        return;
    m_Layer.Disable(kCapScissorTest);
    m_ScissorEnabled = false;
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    Framebuffers().BeginFrame();
}

// The inside-frame flag is cleared last, after the framebuffer manager and the buffer pool have
// closed the frame.
void GfxDeviceGLES::EndFrame()
{
    Framebuffers().EndFrame();
    DataBufferPoolGLES::Get().EndFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame()
{
    GetGLESShell().ReportFrameStats(m_Stats);
}

// The flag starts false, so a shell that does not write to it, like the interface's own, causes no
// rebuild. State is invalidated in both cases, and the result is always true.
bool GfxDeviceGLES::HandleInvalidState()
{
    bool recreate = false;
    GetGLESShell().QueryFrame(&recreate);
    if (recreate)
        RecreateDeviceResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::FinishRendering()
{
    m_Layer.Submit(1);
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    GetGLESShell().MakeMainContextCurrent();
}

// Work is submitted while the context is still current; once it is given up, GL calls from this
// thread have no context to reach.
void GfxDeviceGLES::ReleaseThreadOwnership()
{
    m_Layer.Submit(0);
    GetGLESShell().ClearCurrentContext();
}

// glReadPixels takes its pixels from the read framebuffer, so the one bound for drawing (binding
// 0) is also bound for reading (binding 1) once pending targets are applied. The output needs four
// bytes per pixel: 100 by 50 pixels take 20000 bytes. GL returns the bottom row first.
bool GfxDeviceGLES::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    FramebufferManagerGLES& framebuffers = Framebuffers();
    framebuffers.ApplyPendingTargets();
    m_Layer.BindFramebuffer(1, m_Layer.GetFramebufferBinding(0));
    m_Layer.GL().glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                  int destX, int destY)
{
    FramebufferManagerGLES& framebuffers = Framebuffers();
    framebuffers.ApplyPendingTargets();
    return framebuffers.ReadbackImage(image, left, bottom, width, height, destX, destY);
}

// A null or back-buffer destination ends the call before pending targets are applied, so it
// changes no binding. The depth argument is not used.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurface* color, RenderSurface*, int x, int y, int width,
                                          int height)
{
    if (color == nullptr || color->backBuffer)
        return;
    FramebufferManagerGLES& framebuffers = Framebuffers();
    framebuffers.ApplyPendingTargets();
    framebuffers.GrabIntoRenderTexture(static_cast<RenderSurfaceGLES*>(color), x, y, width, height);
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurface*, RenderSurface* depth)
{
    Framebuffers().ResolveDepthIntoTexture(static_cast<RenderSurfaceGLES*>(depth));
}

void GfxDeviceGLES::RecreateDeviceResources()
{
    DataBufferPoolGLES::Get().DestroyAll();
    ReleaseDynamicVBO();
    ReloadGraphicsResources(7);
    for (auto& entry : m_Contexts.records)
    {
        // Each context record has its own manager, so all of them must drop their framebuffers,
        // not just the current one.
        entry.second->framebuffers.ForgetFramebuffers();
        entry.second->framebuffers.DestroyBlitProgram();
        if (entry.second->vertexArray != 0)
            m_Layer.BindVertexArray(entry.second->vertexArray);
    }
    InvalidateState();
}

RenderTextureFormat GfxDeviceGLES::GetDefaultRenderTextureFormat() const
{
    return RenderTextureFormat(GetGraphicsCapabilities().gles.backBufferFormat);
}

// Falls back to the back buffer's format where half-float colour cannot be rendered to, so callers
// need no check of their own.
RenderTextureFormat GfxDeviceGLES::GetDefaultHDRRenderTextureFormat() const
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    return caps.supportsRenderTextureFormat[kRTFormatHalfColor] != 0
               ? kRTFormatHalfColor
               : RenderTextureFormat(caps.gles.backBufferFormat);
}

// The draw-buffer choice belongs to whichever framebuffer is bound, so the default one is bound
// for the change and the previous one restored. Eye 0 selects the left buffer and any other value
// the right.
void GfxDeviceGLES::SetStereoTarget(int eye)
{
    uint32_t buffer = eye != 0 ? GL_BACK_RIGHT : GL_BACK_LEFT;
    uint32_t previous = m_Layer.GetFramebufferBinding(0);
    m_Layer.BindFramebuffer(0, Framebuffers().GetDefaultFramebuffer());
    m_Layer.SetDrawBuffers(1, &buffer);
    m_Layer.BindFramebuffer(0, previous);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    return TavroNew<GenericDynamicVBO>(kMemGfxDevice, *this, 1, 0u, 0u);
}

void GfxDeviceGLES::CountRenderTargetChange()
{
    ++m_Stats.GetCounters().renderTargetChanges;
}

// Skips a setup whose framebuffer key equals that of the pending one, unless flag 0x10 forces the
// bind. Because the comparison is with the pending setup, going from A to B and back to A counts
// two changes even with no draw between.
void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    FramebufferManagerGLES& framebuffers = Framebuffers();
    if ((setup.flags & 0x10) == 0 &&
        FramebufferKeyGLES::FromSetup(setup) == FramebufferKeyGLES::FromSetup(framebuffers.GetPendingSetup()))
        return;
    CountRenderTargetChange();
    framebuffers.BindPendingSetup(setup);
}

// The source must have its own render buffer and the destination a texture that already has a GL
// name. The null and colour tests come first, since the casts and the texture lookup rely on them.
// A failed test logs a warning and returns with the targets untouched.
void GfxDeviceGLES::ResolveColorSurface(RenderSurface* source, RenderSurface* destination)
{
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        ReportMessage("RenderTexture: Resolving non-color surfaces.", 0, "", __LINE__,
                      kLogModeWarningWithPosition, 0);
        return;
    }
    RenderSurfaceGLES* from = static_cast<RenderSurfaceGLES*>(source);
    RenderSurfaceGLES* to = static_cast<RenderSurfaceGLES*>(destination);
    const TextureRecordGLES* record = FindTextureRecord(to->textureID);
    if (from->renderbuffer == 0 || record == nullptr || record->name == 0)
    {
        ReportMessage("RenderTexture: Resolving NULL buffers.", 0, "", __LINE__, kLogModeWarningWithPosition,
                      0);
        return;
    }
    FramebufferManagerGLES& framebuffers = Framebuffers();
    framebuffers.ApplyPendingTargets();
    framebuffers.ResolveColor(to, from);
}

void GfxDeviceGLES::DiscardContents(RenderSurface*& surface)
{
    Framebuffers().DiscardContents(static_cast<RenderSurfaceGLES*>(surface));
}

// Answers from the pending setup, so a surface counts as active as soon as it is set, even before
// GL has it bound. An index out of range gives null, as does an empty slot.
RenderSurface* GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    const RenderTargetSetup& setup = m_Contexts.current->framebuffers.GetPendingSetup();
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? setup.color[index] : nullptr;
}

RenderSurface* GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return m_Contexts.current->framebuffers.GetPendingSetup().depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return m_Contexts.current->framebuffers.GetPendingSetup().colorCount;
}

// Measured on colour slot 0, so a depth-only setup reports 0.
int GfxDeviceGLES::GetCurrentTargetWidth() const
{
    const RenderSurface* color = GetActiveRenderColorSurface(0);
    return color != nullptr ? color->width : 0;
}

int GfxDeviceGLES::GetCurrentTargetHeight() const
{
    const RenderSurface* color = GetActiveRenderColorSurface(0);
    return color != nullptr ? color->height : 0;
}

RenderSurface* GfxDeviceGLES::GetBackBufferColorSurface()
{
    return Framebuffers().GetBackBufferColor();
}

RenderSurface* GfxDeviceGLES::GetBackBufferDepthSurface()
{
    return Framebuffers().GetBackBufferDepth();
}

// The framebuffer for the pair is found or created first, because the manager takes the two
// surfaces and the framebuffer name together as its new default.
void GfxDeviceGLES::SetBackBufferSurfaces(RenderSurface* color, RenderSurface* depth)
{
    FramebufferManagerGLES& framebuffers = Framebuffers();
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    uint32_t framebuffer = framebuffers.GetOrCreateFramebuffer(setup);
    framebuffers.SetDefaultSurfaces(static_cast<const RenderSurfaceGLES*>(color),
                                    static_cast<const RenderSurfaceGLES*>(depth), framebuffer);
}
