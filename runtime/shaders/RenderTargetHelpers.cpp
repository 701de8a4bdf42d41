#include "runtime/shaders/RenderTargetHelpers.h"

#include <cstring>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
ClearShaderPassFunc g_ClearShaderPass = nullptr;
constexpr int kClearPassCount = 8;

void CopyMatrix(float destination[16], const Matrix4x4f& source)
{
    std::memcpy(destination, &source, sizeof(float) * 16);
}

Matrix4x4f ToMatrix(const float values[16])
{
    Matrix4x4f matrix;
    std::memcpy(&matrix, values, sizeof(float) * 16);
    return matrix;
}
} // namespace

GfxMatrixStateScope::GfxMatrixStateScope(GfxDevice& device) : m_Device(device)
{
    CopyMatrix(m_World, device.GetWorldMatrix());
    CopyMatrix(m_View, device.GetViewMatrix());
    CopyMatrix(m_Projection, device.GetProjectionMatrix());
}

GfxMatrixStateScope::~GfxMatrixStateScope()
{
    m_Device.SetProjectionMatrix(ToMatrix(m_Projection));
    m_Device.SetViewMatrix(ToMatrix(m_View));
    m_Device.SetWorldMatrix(ToMatrix(m_World));
}

void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void SetClearShaderPassFunc(ClearShaderPassFunc function)
{
    g_ClearShaderPass = function;
}

void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int stencil,
                       PassApplyContext& passContext)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const RectInt viewport = device->GetViewport();
    const RectInt whole{0, 0, device->GetCurrentTargetWidth(), device->GetCurrentTargetHeight()};
    if ((!caps.clearRespectsViewport && !(viewport == whole)) || caps.clearWithQuad)
        ClearRenderTargetWithQuad(clearFlags, color, passContext);
    else
        device->Clear(clearFlags, color, depth, stencil);
}

void ClearRenderTargetWithQuad(uint32_t clearFlags, const float color[4], PassApplyContext& passContext)
{
    GfxDevice* device = CurrentGfxDevice();
    const VertexChannelsInfo* channels = nullptr;
    if (device == nullptr || g_ClearShaderPass == nullptr ||
        !g_ClearShaderPass(int(clearFlags & (kClearPassCount - 1)), passContext, channels))
        return;
    GfxMatrixStateScope matrices(*device);
    LoadFullScreenOrthoMatrix(*device, -1.0f, 100.0f);
    device->ImmediateBegin(kPrimitiveQuads, channels);
    device->ImmediateColor(color[0], color[1], color[2], color[3]);
    device->ImmediateVertex(0.0f, 0.0f, -100.0f);
    device->ImmediateVertex(0.0f, 1.0f, -100.0f);
    device->ImmediateVertex(1.0f, 1.0f, -100.0f);
    device->ImmediateVertex(1.0f, 0.0f, -100.0f);
    device->ImmediateEnd();
}

void DrawBlitQuad(GfxDevice& device, const VertexChannelsInfo* channels, bool flipVertically, float uMax,
                  float vMax)
{
    const float vBottom = flipVertically ? vMax : 0.0f;
    const float vTop = flipVertically ? 0.0f : vMax;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, vBottom, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, vTop, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uMax, vTop, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uMax, vBottom, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void PrepareGpuProgramValuesForAllStages(dynamic_array<uint8_t>& buffer,
                                         GpuProgram* outPrograms[kShaderStageCount],
                                         const GpuProgramParameters* outParameters[kShaderStageCount],
                                         const uint8_t* outValues[kShaderStageCount],
                                         const StageProgram subPrograms[kShaderStageCount],
                                         const ShaderPropertySheet* properties,
                                         const ShaderPropertySheet* globalProperties)
{
    const ShaderPropertyLookup* local = properties != nullptr ? GetPropertySheetLookup(*properties) : nullptr;
    const ShaderPropertyLookup* global =
        globalProperties != nullptr ? GetPropertySheetLookup(*globalProperties) : nullptr;
    GfxDevice* device = GetUncheckedRealGfxDevice();
    static const BuiltinShaderParamValues kNoBuiltins;
    const BuiltinShaderParamValues& builtins =
        device != nullptr ? device->GetBuiltinParamValues() : kNoBuiltins;

    uint64_t offsets[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        outPrograms[stage] = nullptr;
        outParameters[stage] = nullptr;
        outValues[stage] = nullptr;
        GpuProgramParameters* parameters = subPrograms[stage].parameters;
        if (subPrograms[stage].program == nullptr || parameters == nullptr)
            continue;
        parameters->PrepareForUseIfDirty();
        offsets[stage] = buffer.size();
        parameters->PrepareValues(local, global, builtins, buffer, 0, nullptr, nullptr);
        outPrograms[stage] = subPrograms[stage].program;
        outParameters[stage] = parameters;
    }
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (outPrograms[stage] != nullptr)
            outValues[stage] = buffer.data() + offsets[stage];
}

bool SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurface* const* colorSurfaces,
                                  RenderSurface* depthSurface, int mipLevel, int cubeFace, uint32_t flags)
{
    RenderTargetSetup setup;
    if (colorCount > RenderTargetSetup::kMaxColorSurfaces)
        colorCount = RenderTargetSetup::kMaxColorSurfaces;
    setup.colorCount = colorCount;
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurface* surface = colorSurfaces[i];
        setup.color[i] = surface;
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    setup.depth = depthSurface;
    if (depthSurface != nullptr)
    {
        setup.depthLoadAction = depthSurface->loadAction;
        setup.depthStoreAction = depthSurface->storeAction;
        depthSurface->loadAction = 0;
        depthSurface->storeAction = 0;
    }
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
    return true;
}
