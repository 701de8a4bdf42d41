// The Metal device's core: creation, capabilities, the frame shared with the
// shell, render passes with their load and store actions, viewport, scissor,
// clears and the final blit into the display.
#include "runtime/gfxdevice/metal/GfxDeviceMetal.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GenericDynamicVBO.h"
#include "runtime/gfxdevice/GfxDevicePlatform.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "runtime/gfxdevice/metal/GpuProgramMetal.h"
#include "runtime/gfxdevice/metal/MetalShell.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"

// Runs Metal rendering around one module record, g_Metal, which holds the device, queue, current
// command buffer, open encoder and the two back buffer records. The shell supplies the device,
// queue and display surfaces. Setting targets only records them along with viewport and scissor. A
// clear outside a pass, or the default begin call, then opens the encoder, and a change of targets
// or a present closes it. StartFrameMetal and EndFrameMetal bracket a frame: the first counts it
// and makes sure of a command buffer, the second hands that buffer out. CreateGfxDeviceMetal must
// fill in the device before the GfxDeviceMetal constructor runs, since the constructor allocates
// from it.
std::atomic<uint32_t> MetalFrameCounter{0};
// Number of the frame whose command buffer last reported completion. It trails MetalFrameCounter
// while the GPU still has work, and is written from the completion handler, hence atomic.
std::atomic<uint32_t> MetalCompletedFrame{0};

namespace
{
// LoadMetalClasses stores each class at the index of its name here, so inserting or reordering a
// name moves the entries of MetalModule::classes with it.
const char* const kMetalClassNames[] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};
constexpr int kMetalClassCount = int(sizeof(kMetalClassNames) / sizeof(kMetalClassNames[0]));

// One Metal device per process: what the shell's frame calls and the device
// share.
struct MetalModule
{
    // The shell supplies the device and the queue. The module keeps plain pointers and does not
    // release either of them at teardown.
    MetalDevice* device = nullptr;
    MetalCommandQueue* queue = nullptr;
    MetalCommandBuffer* commandBuffer = nullptr; // the module's reference
    // Non-null only while a render encoder is open. Whoever closes it must end encoding, release
    // it and null this pointer, as EndRenderPassMetal and CloseMetalEncoderForRead do.
    MetalRenderCommandEncoder* encoder = nullptr;
    const MetalClass* classes[kMetalClassCount] = {};
    // For a colour surface secondTexture is the multisample resolve target, while for a depth
    // surface it is the stencil texture. BeginRenderPassMetal relies on both meanings.
    RenderSurfaceMetal backColor = {};
    RenderSurfaceMetal backDepth = {};
    GfxDeviceMetal* gfxDevice = nullptr;
};
MetalModule g_Metal;

IMetalShell g_NoShell;
// Points at the do-nothing default until a shell is set and never becomes null, so callers use it
// without a check. The shell is not owned.
IMetalShell* g_Shell = &g_NoShell;

void LoadMetalClasses()
{
    for (int i = 0; i < kMetalClassCount; ++i)
        g_Metal.classes[i] = MetalClassNamed(kMetalClassNames[i]);
}

// Safe to call repeatedly: a buffer is created only when there is none. With a real shell
// installed the queue is fetched again on each call, so a queue the shell has replaced is picked
// up by the next buffer. Without a queue the command buffer stays null.
void EnsureCommandBuffer()
{
    if (g_Shell != &g_NoShell)
        g_Metal.queue = g_Shell->GetMetalCommandQueue();
    if (g_Metal.commandBuffer == nullptr && g_Metal.queue != nullptr)
        g_Metal.commandBuffer = MetalCommandQueueCommandBuffer(g_Metal.queue);
}

void ResetBackBufferRecord(RenderSurfaceMetal& record, bool color)
{
    // The textures have to be released before the memset wipes the only pointers this record has
    // to them.
    MetalRelease(record.texture);
    MetalRelease(record.secondTexture);
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.samples = 1;
    record.dim = kTexDim2D;
    record.backBuffer = true;
    record.colorSurface = color;
}

// An unchecked downcast: the surface must really be a RenderSurfaceMetal. Null stays null.
RenderSurfaceMetal* AsMetal(RenderSurface* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

// Rounds up, leaving exact powers alone: 3000 gives 4096, 4096 gives 4096, and 0 gives 1. The test
// against the top bit stops the shift from overflowing to 0, which would loop forever for values
// above 0x80000000.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power != 0x80000000u)
        power <<= 1;
    return power;
}

// Both ends of a range are inclusive, so {8, 8} marks one format. Indices outside the table are
// skipped, so a range may run past its end.
void SetFormatSupport(uint8_t* table, int count, std::initializer_list<std::pair<int, int>> ranges,
                      uint8_t value)
{
    for (const auto& range : ranges)
        for (int format = range.first; format <= range.second; ++format)
            if (format >= 0 && format < count)
                table[format] = value;
}
} // namespace

bool g_MetalPassOpen = false;

void SetMetalShell(IMetalShell* shell)
{
    g_Shell = shell != nullptr ? shell : &g_NoShell;
}

IMetalShell& GetMetalShell()
{
    return *g_Shell;
}

void InitCapsMetal(MetalDevice* device)
{
    GraphicsCapabilities& caps = GetGraphicsCapabilities();
    ConsolePrintf("Initializing Metal device caps: %s\n", device->name.c_str());
    caps.rendererString = device->name.c_str();
    caps.vendorString = "Apple";
    caps.driverVersionString = "Metal";
    caps.versionString = "Metal";
    caps.apiName = "Metal";
    caps.shaderLevel = 30;
    caps.requiredVertexChannels = 134;
    const int memoryMB = GetGfxDevicePlatform().PhysicalMemoryMB();
    // A quarter of physical memory after rounding it up to a power of two: 3000 MB becomes 4096,
    // reported as 1024. A negative reading is taken as 0 and yields 0, since 1 / 4 is an integer
    // division.
    caps.videoMemoryMB = float(NextPowerOfTwo(uint32_t(std::max(memoryMB, 0))) / 4);
    caps.maxAnisoLevel = caps.maxTextureUnits = caps.maxTextureImageUnits = caps.maxTextureCoords = 16;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxMRTs = 4;
    for (bool* flag : {&caps.hasAnisoFilter,
                       &caps.hasMipLevelBias,
                       &caps.hasMipMaxLevel,
                       &caps.hasMultiSample,
                       &caps.hasSeparateAlphaBlend,
                       &caps.hasSeparateBlendEquation,
                       &caps.hasBlendLogicOps,
                       &caps.hasBlendMinMax,
                       &caps.hasRenderTargetStencil,
                       &caps.has3DTextures,
                       &caps.hasSRGBReadWrite,
                       &caps.hasRenderToTexture,
                       &caps.hasRenderToCubemap,
                       &caps.hasFramebufferColorRead,
                       &caps.hasNativeDepthTextureCube,
                       &caps.hasNativeDepthTexture,
                       &caps.hasStencilInDepthTexture,
                       &caps.hasNativeShadowMaps,
                       &caps.hasRenderTargetDiscard,
                       &caps.hasDeferredLightPassBlend,
                       &caps.hasStencil,
                       &caps.hasHalfFloatVertex,
                       &caps.hasNativeQuads})
        *flag = true;
    for (bool* flag : {&caps.hasGPUSkinning, &caps.hasES3Features, &caps.isGLES2, &caps.hasTimerQuery,
                       &caps.hasClearWithoutQuad})
        *flag = false;
    caps.usesVertexColorBGRA = 0;
    caps.npotSupport = 2;
    caps.npotRenderTextureSupport = 2;
    SetFormatSupport(caps.supportsTextureFormat, kTextureFormatSlotCount, {{14, 20}, {30, 33}, {41, 47}}, 1);
    SetFormatSupport(caps.supportsTextureFormat, kTextureFormatSlotCount, {{9, 12}}, 0);
    SetFormatSupport(caps.supportsRenderTextureFormat, kRenderTextureFormatSlotCount,
                     {{0, 6}, {8, 8}, {11, 19}}, 1);
    // Bit n of the mask stands for n samples. The starting value 20 is 4 + 16, bits 2 and 4, and
    // so claims 2x and 4x for a device that cannot be asked. Otherwise the mask is rebuilt from
    // the answers: support for 2, 4 and 8 samples gives 4 + 16 + 256 = 276.
    int32_t bits = 20;
    if (MetalDeviceRespondsToSupportsTextureSampleCount(device))
    {
        bits = 0;
        for (uint32_t samples : {2u, 4u, 8u})
            if (MetalDeviceSupportsTextureSampleCount(device, samples))
                bits |= int32_t(1u << samples);
    }
    // Each render texture format gets the same mask, because the device is asked about sample
    // counts and not about formats.
    for (int32_t& info : caps.renderTextureFormatInfo)
        info = bits;
}

GfxDevice* CreateGfxDeviceMetal()
{
    LoadMetalClasses();
    // The shell sets up its screen before it is asked for the size and the device. If it has no
    // device to give, creation stops with null and the capabilities stay untouched.
    g_Shell->InitMainScreenRendering();
    uint32_t width = 0, height = 0;
    g_Shell->MainScreenSize(&width, &height);
    ConsolePrintf("Init: screen size %ux%u\n", width, height);
    MetalDevice* device = g_Shell->GetMetalDevice();
    if (device == nullptr)
        return nullptr;
    // Must be set before the device object is built: its constructor passes g_Metal.device to the
    // constant ring and the default vertex buffer.
    g_Metal.device = device;
    InitCapsMetal(device);
    return TavroNew<GfxDeviceMetal>(kMemGfxDevice);
}

void RegisterGfxDeviceMetal()
{
    RegisterGfxDeviceCreator(kGfxRendererMetal, [](GfxDeviceRenderer) { return CreateGfxDeviceMetal(); });
}

GfxDeviceMetal::GfxDeviceMetal()
{
    g_Metal.gfxDevice = this;
    m_ConstantRing.Init(g_Metal.device);
    m_ConstantRing.Advance();
    // The records live in g_Metal and the device only points at them, so they are put in a known
    // state before m_BackBufferColor and m_BackBufferDepth are handed out.
    ResetBackBufferRecord(g_Metal.backColor, true);
    ResetBackBufferRecord(g_Metal.backDepth, false);
    m_BackBufferColor = &g_Metal.backColor;
    m_BackBufferDepth = &g_Metal.backDepth;
    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererMetal;
    m_DepthBias = m_SlopeDepthBias = 0.0f;
    m_IntegerSetting = -1;
    m_UserFrontFaceFlip = false;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultVertexBuffer = NewMetalBuffer(g_Metal.device, ones, sizeof(ones));
    m_DefaultChannel = ChannelInfo{4, 0, kChannelFormatFloat, 4};
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Comes first because ending a pass still needs the command buffer, the target setup and
    // perhaps a colour texture for its mipmaps, all of which are let go further down.
    EndRenderPassMetal();
    ReleaseDynamicVBO();
    ReleaseDeviceResources();
    m_VertexDeclarations.Clear();
    m_ConstantRing.Release();
    for (auto& entry : m_Samplers)
        MetalRelease(entry.second);
    for (auto& entry : m_Pipelines)
        MetalRelease(entry.second);
    for (auto& entry : m_DepthStencilStates)
        MetalRelease(entry.second);
    MetalRelease(m_DefaultVertexBuffer);
    ReleaseAllTexturesMetal();
    ResetBackBufferRecord(g_Metal.backColor, true);
    ResetBackBufferRecord(g_Metal.backDepth, false);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    MetalRelease(g_Metal.commandBuffer);
    // Clears the class table and the gfxDevice pointer too, so StartFrameMetal and
    // SetRenderTargetSetupMetal see no device from here on. CreateGfxDeviceMetal fills both again
    // for a new device.
    g_Metal = MetalModule();
    g_MetalPassOpen = false;
}

// Forgets what was last bound so that it gets set again. The -1 entries lie outside the range of
// real buffer offsets and stencil references, so they cannot be mistaken for a bound value.
void GfxDeviceMetal::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_RasterDirty = m_DepthStencilDirty = m_TexturesDirty = true;
    m_ReadyEncoder = nullptr; // it stands for all three clean
    for (int i = 0; i < 4; ++i)
    {
        m_BoundVertexBuffers[i] = nullptr;
        m_BoundVertexOffsets[i] = -1;
    }
    m_BoundPipeline = nullptr;
    m_StencilRef = -1;
    ForgetPipelineInputs();
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return g_Metal.device;
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return TavroNew<GenericDynamicVBO>(kMemGfxDevice, *this, 2, 4194304u, 65536u);
}

// ---- frames ----

void StartFrameMetal(RenderSurface* color, RenderSurface* depth)
{
    GfxDeviceMetal* device = g_Metal.gfxDevice;
    MetalFrameCounter.fetch_add(1, std::memory_order_seq_cst);
    // Done before the device check, so a frame gets its command buffer even while no
    // GfxDeviceMetal exists.
    EnsureCommandBuffer();
    if (device == nullptr)
        return;
    device->SetBackBufferSurfaces(color, depth);
    g_Metal.backColor.loadAction = 1;
    g_Metal.backDepth.loadAction = 1;
    RenderSurface* colors[1] = {&g_Metal.backColor};
    SetRenderTargetsFromSurfaces(*device, 1, colors, &g_Metal.backDepth, 0, -1, 0);
    device->ConstantRing().Advance();
}

// Passes the module's reference to the caller: the pointer is cleared without a release, and the
// next EnsureCommandBuffer makes a fresh buffer. Returns null if the frame had none.
MetalCommandBuffer* EndFrameMetal()
{
    MetalCommandBuffer* buffer = g_Metal.commandBuffer;
    g_Metal.commandBuffer = nullptr;
    if (buffer != nullptr)
    {
        // The number is read now and captured by value. By the time the GPU finishes,
        // MetalFrameCounter may have moved on, and reading it in the handler would report a later
        // frame as complete.
        const uint32_t frame = MetalFrameCounter.load();
        MetalCommandBufferAddCompletedHandler(
            buffer,
            [frame](MetalCommandBuffer*) { MetalCompletedFrame.store(frame, std::memory_order_release); });
    }
    return buffer;
}

MetalCommandBuffer* TavroGetCurrentMetalCommandBuffer()
{
    return g_Metal.commandBuffer;
}

void SetRenderTargetSetupMetal(const RenderTargetSetup& setup)
{
    if (g_Metal.gfxDevice != nullptr)
        g_Metal.gfxDevice->SetRenderTargetSetupMetal(setup);
}

void GfxDeviceMetal::BeginFrame()
{
    const uint32_t frame = MetalFrameCounter.load();
    // The shell is asked for its surfaces once per frame number, so a second BeginFrame within the
    // same frame skips this block. The comparison is made in 64 bits, which leaves
    // m_BackBufferFrame room for values no 32-bit counter can equal.
    if (m_BackBufferFrame != int64_t(frame))
    {
        g_Shell->StartFrameRendering();
        if (RenderSurface* color = g_Shell->MainDisplayColorBuffer())
            CopyRenderSurfaceRecord(&g_Metal.backColor, color);
        if (RenderSurface* depth = g_Shell->MainDisplayDepthBuffer())
            CopyRenderSurfaceRecord(&g_Metal.backDepth, depth);
        // Set again after the copies, which may have brought other values along. MapRect flips
        // rows only for a colour surface with this flag.
        g_Metal.backColor.backBuffer = g_Metal.backDepth.backBuffer = true;
        m_BackBufferFrame = frame;
    }
    m_InsideFrame = true;
    EnsureCommandBuffer();
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentFrame()
{
    // A command buffer cannot be committed while an encoder is still open on it, so the pass is
    // closed before the shell hears of the present.
    EndRenderPassMetal();
    g_Shell->NotifyPresent(GetFrameStats());
    InvalidateState();
}

void GfxDeviceMetal::StartNewCommandBuffer()
{
    // Drops the module's reference and clears the pointer, without which EnsureCommandBuffer would
    // keep the old buffer.
    MetalRelease(g_Metal.commandBuffer);
    g_Metal.commandBuffer = nullptr;
    EnsureCommandBuffer();
}

// ---- render passes ----

bool GfxDeviceMetal::IsRenderPassOpen() const
{
    return g_MetalPassOpen;
}

// Turns m_Setup into a pass descriptor and opens its encoder. The clear flags decide first, then
// the setup's load actions. The clear values are filled in regardless, since depth and stencil can
// also be cleared by a load action alone.
void GfxDeviceMetal::BeginRenderPassMetal(uint32_t clearFlags, const float clearColor[4], int clearStencil,
                                          float clearDepth)
{
    EnsureCommandBuffer();
    ForgetPipelineInputs();
    // A face below 0 becomes slice 0, which is what a texture that is not a cube needs. Valid
    // faces 0 to 5 pass through as the slice index.
    const uint32_t slice = uint32_t(std::clamp(m_Setup.cubemapFace, 0, 5));
    MetalRenderPassDescriptor pass;
    for (int i = 0; i < m_Setup.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        RenderSurfaceMetal* surface = AsMetal(m_Setup.color[i]);
        // A missing surface leaves its attachment slot empty, and later surfaces keep their own
        // index, so shader output i still reaches colour i.
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        MetalRenderPassAttachmentDescriptor& a = pass.colorAttachments[i];
        a.texture = surface->texture;
        a.slice = slice;
        a.level = uint32_t(std::max(m_Setup.mipLevel, 0));
        a.clearColor = MetalClearColor{clearColor[0], clearColor[1], clearColor[2], clearColor[3]};
        a.loadAction = (clearFlags & kGfxClearColor) != 0 ? kMTLLoadActionClear
                       : m_Setup.colorLoadAction[i] == 2  ? kMTLLoadActionDontCare
                                                          : kMTLLoadActionLoad;
        // Multisampled colour is resolved into secondTexture and the samples themselves are not
        // kept, so the setup's colour store action has no say here.
        if (surface->samples >= 2)
        {
            a.storeAction = kMTLStoreActionMultisampleResolve;
            a.resolveTexture = surface->secondTexture;
        }
        else
            a.storeAction = m_Setup.colorStoreAction[i] == 1 ? kMTLStoreActionDontCare : kMTLStoreActionStore;
    }
    RenderSurfaceMetal* depth = AsMetal(m_Setup.depth);
    auto depthRules = [&](MetalRenderPassAttachmentDescriptor& a, uint32_t clearBit)
    {
        a.slice = slice;
        // Unlike colour, depth and stencil are also cleared when the load action is 1, with no
        // clear flag needed. Both share the one depth load and store action of the setup.
        a.loadAction = ((clearFlags & clearBit) != 0 || m_Setup.depthLoadAction == 1) ? kMTLLoadActionClear
                       : m_Setup.depthLoadAction == 2                                 ? kMTLLoadActionDontCare
                                                                                      : kMTLLoadActionLoad;
        // Multisampled depth and stencil get no resolve texture in this pass, and their contents
        // are discarded at its end whatever the setup asks.
        a.storeAction = (m_Setup.depthStoreAction == 1 || depth->samples >= 2) ? kMTLStoreActionDontCare
                                                                               : kMTLStoreActionStore;
    };
    if (depth != nullptr && depth->texture != nullptr)
    {
        pass.depthAttachment.texture = depth->texture;
        pass.depthAttachment.clearDepth = clearDepth;
        depthRules(pass.depthAttachment, kGfxClearDepth);
    }
    if (depth != nullptr && depth->secondTexture != nullptr)
    {
        pass.stencilAttachment.texture = depth->secondTexture;
        pass.stencilAttachment.clearStencil = uint32_t(clearStencil);
        depthRules(pass.stencilAttachment, kGfxClearStencil);
    }
    g_Metal.encoder = MetalCommandBufferRenderCommandEncoder(g_Metal.commandBuffer, pass);
    // A new encoder starts with nothing bound, so what was remembered about the previous one must
    // go, or bindings would be skipped as already made.
    m_ReadyEncoder = nullptr;
    m_ConstantRing.ForgetBindings();
    // Has to precede the two calls below, which return at once while no pass is marked open. They
    // carry over the rectangles recorded before the encoder existed.
    g_MetalPassOpen = true;
    ApplyViewport();
    ApplyScissor();
}

// Clears nothing by flag, so the setup's load actions decide. The depth of 1.0 and stencil of 0
// still matter, because a depth load action of 1 clears to them.
void GfxDeviceMetal::BeginDefaultRenderPassMetal()
{
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    BeginRenderPassMetal(0, none, 0, 1.0f);
}

// Closes the encoder, builds mipmaps for the first colour target if it wants them, then points the
// first colour and the depth back at the back buffer. Does nothing when no pass is open, so
// callers need not check.
void GfxDeviceMetal::EndRenderPassMetal()
{
    if (!g_MetalPassOpen)
        return;
    MetalRenderEncoderEndEncoding(g_Metal.encoder);
    MetalRelease(g_Metal.encoder);
    g_Metal.encoder = nullptr;
    m_ReadyEncoder = nullptr;
    RenderSurfaceMetal* color = AsMetal(m_Setup.color[0]);
    // Both flags are required: the surface must have mip levels and ask for them to be generated.
    // The blit encoder can only be opened once the render encoder has ended, as a command buffer
    // takes one encoder at a time.
    if (color != nullptr && color->texture != nullptr &&
        (color->flags & (kSurfaceHasMipMaps | kSurfaceGenerateMips)) ==
            (kSurfaceHasMipMaps | kSurfaceGenerateMips))
    {
        MetalBlitCommandEncoder* blit = MetalCommandBufferBlitCommandEncoder(g_Metal.commandBuffer);
        MetalBlitEncoderGenerateMipmaps(blit, color->texture);
        MetalBlitEncoderEndEncoding(blit);
        MetalRelease(blit);
    }
    m_Setup.color[0] = &g_Metal.backColor;
    m_Setup.depth = &g_Metal.backDepth;
    m_Setup.mipLevel = 0;
    ForgetPipelineInputs();
    // Both the rectangles as passed in and the applied ones return to the full back buffer, so a
    // viewport set for the finished pass does not carry over.
    const RectInt whole{0, 0, g_Metal.backColor.width, g_Metal.backColor.height};
    m_ViewportPassedIn = m_ScissorPassedIn = m_AppliedViewport = m_AppliedScissor = whole;
    g_MetalPassOpen = false;
}

MetalRenderCommandEncoder* CurrentMetalEncoder()
{
    return g_Metal.encoder;
}

MetalCommandBuffer* CurrentMetalCommandBufferForDevice()
{
    return g_Metal.commandBuffer;
}

MetalDevice* CurrentMetalDevice()
{
    return g_Metal.device;
}

RenderSurfaceMetal& MetalBackBufferColor()
{
    return g_Metal.backColor;
}

// Closes the encoder but, unlike EndRenderPassMetal, leaves m_Setup, viewport and scissor as they
// are and generates no mipmaps. The next pass therefore opens on the same targets.
void CloseMetalEncoderForRead()
{
    if (g_Metal.encoder != nullptr)
    {
        MetalRenderEncoderEndEncoding(g_Metal.encoder);
        MetalRelease(g_Metal.encoder);
        g_Metal.encoder = nullptr;
    }
    g_MetalPassOpen = false;
}

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup)
{
    // Colour and depth surfaces, count, mip level, cube face and flags: load
    // and store actions alone do not make a new pass.
    constexpr size_t kComparedBytes = 22 * sizeof(uint32_t);
    // The comparison covers the first 88 bytes, so it depends on the field order of
    // RenderTargetSetup: a field moved across that boundary changes what counts as a new target.
    // On a match an open pass simply goes on.
    if (std::memcmp(&setup, &m_Setup, kComparedBytes) == 0)
        return;
    ++GetFrameStats().GetCounters().renderTargetChanges;
    InvalidateState();
    SetRenderTargetSetupMetal(setup);
}

void GfxDeviceMetal::SetRenderTargetSetupMetal(const RenderTargetSetup& setup)
{
    // Must run before m_Setup is replaced: it reads the old colour target for mipmaps, and it
    // overwrites the first colour, the depth and the mip level, which would damage the new setup.
    EndRenderPassMetal();
    m_Setup = setup;
    ForgetPipelineInputs();
    const RenderSurface* first = m_Setup.color[0] != nullptr ? m_Setup.color[0] : m_Setup.depth;
    RectInt whole;
    // The rectangle covers the chosen mip level, so a 1024 by 512 surface at level 2 gives 256 by
    // 128. A setup without a first colour takes its size from depth. With no pass open, the two
    // calls below only record it.
    if (first != nullptr)
        whole = RectInt{0, 0, first->width >> m_Setup.mipLevel, first->height >> m_Setup.mipLevel};
    SetViewport(whole);
    SetScissorRect(whole);
}

RenderSurface* GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? m_Setup.color[index] : nullptr;
}

int GfxDeviceMetal::GetCurrentTargetWidth() const
{
    const RenderSurface* first = m_Setup.color[0] != nullptr ? m_Setup.color[0] : m_Setup.depth;
    return first != nullptr ? first->width >> m_Setup.mipLevel : 0;
}

int GfxDeviceMetal::GetCurrentTargetHeight() const
{
    const RenderSurface* first = m_Setup.color[0] != nullptr ? m_Setup.color[0] : m_Setup.depth;
    return first != nullptr ? first->height >> m_Setup.mipLevel : 0;
}

// ---- viewport, scissor, clear ----

void GfxDeviceMetal::MapRect(const RectInt& rect, RectInt& out) const
{
    out = rect;
    const RenderSurface* color = m_Setup.color[0];
    if (color == nullptr || !color->backBuffer)
        return;
    // The engine counts rows bottom-up, Metal top-down.
    const int64_t h = color->height;
    const int64_t a = h - rect.y - rect.height, b = h - rect.y;
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    const int64_t y = std::max<int64_t>(0, lo);
    out.y = int32_t(y);
    out.height = int32_t(std::max<int64_t>(0, hi - y));
}

void GfxDeviceMetal::ApplyViewport()
{
    if (!g_MetalPassOpen || g_Metal.encoder == nullptr)
        return;
    const RectInt& v = m_AppliedViewport;
    MetalRenderEncoderSetViewport(
        g_Metal.encoder, MetalViewport{double(v.x), double(v.y), double(v.width), double(v.height), 0, 1});
}

void GfxDeviceMetal::ApplyScissor()
{
    if (!g_MetalPassOpen || g_Metal.encoder == nullptr)
        return;
    // Metal refuses a scissor reaching outside the target: clip it there.
    const int64_t w = g_Metal.encoder->targetWidth, h = g_Metal.encoder->targetHeight;
    const RectInt& s = m_AppliedScissor;
    // Clips both corners rather than the size: on a target 800 wide, x 700 with width 200 gives
    // 700 to 800, so width 100. Using x0 as the lower bound of x1 keeps the unsigned width from
    // wrapping when the rect has a negative width or lies wholly outside.
    const int64_t x0 = std::clamp<int64_t>(s.x, 0, w), y0 = std::clamp<int64_t>(s.y, 0, h);
    const int64_t x1 = std::clamp<int64_t>(int64_t(s.x) + s.width, x0, w);
    const int64_t y1 = std::clamp<int64_t>(int64_t(s.y) + s.height, y0, h);
    MetalRenderEncoderSetScissorRect(
        g_Metal.encoder, MetalScissorRect{uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0)});
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    // The caller's rectangle is kept beside the mapped one, since the mapping depends on the
    // current target and cannot be undone once it has clipped.
    m_ViewportPassedIn = rect;
    MapRect(rect, m_AppliedViewport);
    ApplyViewport();
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_ScissorPassedIn = rect;
    MapRect(rect, m_AppliedScissor);
    ApplyScissor();
}

void GfxDeviceMetal::DisableScissor()
{
    // Takes the full surface size without the mip shift and leaves the cut to the encoder's target
    // to ApplyScissor. No row flip is needed for a rectangle that covers the whole height.
    // m_ScissorPassedIn keeps the caller's last rectangle.
    const RenderSurface* color = m_Setup.color[0];
    m_AppliedScissor = color != nullptr ? RectInt{0, 0, color->width, color->height} : RectInt{};
    ApplyScissor();
}

// Load actions take effect only when a pass starts. A clear with no pass open therefore opens one,
// and the draws that follow go into that same pass.
void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (g_MetalPassOpen)
    {
        // Inside a pass a clear is a drawn quad.
        if (PassApplyContext* context = GetPassApplyContextPtr())
            ClearRenderTargetWithQuad(clearFlags, color, *context);
        return;
    }
    BeginRenderPassMetal(clearFlags, color, stencil, depth);
}

// ---- the final blit ----

const char kMetalFinalBlitSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct AppData\n"
    "{\n"
    "    float4 in_pos [[attribute(0)]];\n"
    "};\n"
    "struct VProgOutput\n"
    "{\n"
    "    float4 out_pos [[position]];\n"
    "    float2 texcoord;\n"
    "};\n"
    "struct FShaderOutput\n"
    "{\n"
    "    half4 frag_data [[color(0)]];\n"
    "};\n"
    "vertex VProgOutput vprog(AppData input [[stage_in]])\n"
    "{\n"
    "    VProgOutput out = { float4(input.in_pos.xy, 0, 1), input.in_pos.zw };\n"
    "    return out;\n"
    "}\n"
    "constexpr sampler blit_tex_sampler(address::clamp_to_edge, filter::linear);\n"
    "fragment FShaderOutput fshader(VProgOutput input [[stage_in]], texture2d<half> "
    "tex [[texture(0)]])\n"
    "{\n"
    "    FShaderOutput out = { tex.sample(blit_tex_sampler, input.texcoord) };\n"
    "    return out;\n"
    "}\n";

const size_t kMetalFinalBlitSourceLength = sizeof(kMetalFinalBlitSource);

// Builds the shaders and buffers on the first call only. Later calls just refresh the target, and
// rebuild the pipeline when the display's pixel format differs from the one it was made for.
void MetalFinalBlit::Prepare(MetalFinalBlit& blit, GfxDeviceMetal&, RenderSurface* displayColor)
{
    if (!blit.prepared)
    {
        blit.prepared = true;
        blit.library = CompileMetalLibrary(kMetalFinalBlitSource, kMetalFinalBlitSourceLength);
        blit.vertexFunction = MetalLibraryNewFunctionWithName(blit.library, "vprog");
        blit.fragmentFunction = MetalLibraryNewFunctionWithName(blit.library, "fshader");
        // Four corners, each a clip-space x and y followed by a texture u and v. The top left (-1,
        // 1) takes (0, 0) because Metal's texture rows start at the top. The indices split the
        // quad into triangles 0-1-2 and 2-3-0.
        const float quad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        blit.vertices = NewMetalBuffer(g_Metal.device, quad, sizeof(quad));
        blit.indices = NewMetalBuffer(g_Metal.device, indices, 12);
        blit.vertexDescriptor.attributes[0] = MetalVertexAttributeDescriptor{kMTLVertexFormatFloat4, 0, 0};
        // The stride of 16 bytes is the four floats of one corner, read by the shader as a single
        // float4.
        blit.vertexDescriptor.layouts[0] =
            MetalVertexBufferLayoutDescriptor{16, kMTLVertexStepFunctionPerVertex, 1};
    }
    MetalTexture* target = displayColor != nullptr ? AsMetal(displayColor)->texture : nullptr;
    const uint32_t format = target != nullptr ? target->descriptor.pixelFormat : 0;
    blit.target = target;
    // A null pipeline with a real format does not count as up to date, so a failed creation is
    // tried again on the next call.
    if (blit.pipelineFormat == format && (blit.pipeline != nullptr || format == 0))
        return;
    MetalRenderPipelineDescriptor d;
    d.sampleCount = 1;
    d.colorAttachments[0].pixelFormat = format;
    d.colorAttachments[0].blendingEnabled = false;
    d.vertexFunction = blit.vertexFunction;
    d.fragmentFunction = blit.fragmentFunction;
    d.vertexDescriptor = blit.vertexDescriptor;
    d.hasVertexDescriptor = true;
    d.label = "Final Blit";
    MetalError error;
    MetalRelease(blit.pipeline);
    blit.pipeline = MetalDeviceNewRenderPipelineState(g_Metal.device, d, &error);
    blit.pipelineFormat = format;
    if (blit.pipeline == nullptr)
        ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
}

void MetalFinalBlit::Draw(MetalFinalBlit& blit, GfxDeviceMetal& device, TextureID texture)
{
    // The blit opens its own encoder on the same command buffer, which is possible only after the
    // current one has ended. This happens even if the blit then finds no target.
    CloseMetalEncoderForRead();
    if (blit.target == nullptr || g_Metal.commandBuffer == nullptr)
        return;
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = blit.target;
    // The quad covers the whole target, so its old contents need not be loaded.
    pass.colorAttachments[0].loadAction = kMTLLoadActionDontCare;
    pass.colorAttachments[0].storeAction = kMTLStoreActionStore;
    MetalRenderCommandEncoder* encoder = MetalCommandBufferRenderCommandEncoder(g_Metal.commandBuffer, pass);
    const MetalTextureEntry* entry = device.FindTextureEntry(texture);
    // Without a pipeline (its creation failed) the blit draws nothing.
    if (encoder != nullptr && blit.pipeline != nullptr)
    {
        MetalRenderEncoderSetRenderPipelineState(encoder, blit.pipeline);
        MetalRenderEncoderSetCullMode(encoder, kMTLCullModeNone);
        MetalRenderEncoderSetVertexBuffer(encoder, blit.vertices, 0, 0);
        MetalRenderEncoderSetFragmentTexture(encoder, entry != nullptr ? entry->texture : nullptr, 0);
        MetalRenderEncoderDrawIndexedPrimitives(encoder, kMTLPrimitiveTypeTriangle, 6, kMTLIndexTypeUInt16,
                                                blit.indices, 0);
    }
    // The encoder is ended even when nothing was drawn, since the command buffer could not be
    // committed with it still open.
    MetalRenderEncoderEndEncoding(encoder);
    MetalRelease(encoder);
}

void MetalFinalBlit::Release(MetalFinalBlit& blit)
{
    MetalRelease(blit.pipeline);
    MetalRelease(blit.vertices);
    MetalRelease(blit.indices);
    MetalRelease(blit.vertexFunction);
    MetalRelease(blit.fragmentFunction);
    MetalRelease(blit.library);
    // Resets prepared as well, so the next Prepare builds everything anew. The target is only
    // dropped, not released, because Prepare took no reference to it.
    blit = MetalFinalBlit();
}
