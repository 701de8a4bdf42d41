/*
 * Helpers that render code uses around the device: clearing, packing shader values, switching
 * targets, loading pixel and full-screen projections, and converting points between world and
 * screen. The matrix loaders overwrite the device's matrices, so code that needs the old ones back
 * wraps them in a scope object, as the quad clear does. The scopes' destructors restore the
 * matrices and then recompute the clip planes derived from them. The point conversions touch no
 * device and work only from the camera data passed in.
 */
#include "runtime/shaders/RenderTargetHelpers.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
ClearShaderPassFunc g_ClearShaderPass = nullptr;
// Must stay a power of two, because the quad clear masks the flags with this value minus one:
// flags 13 & 7 select pass 5.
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
    // Where a device's clear ignores the viewport, clearing a partial one would wipe the whole
    // target; a quad stays inside it. A viewport equal to the whole target can still use the plain
    // clear.
    if ((!caps.clearRespectsViewport && !(viewport == whole)) || caps.clearWithQuad)
        ClearRenderTargetWithQuad(clearFlags, color, passContext);
    else
        device->Clear(clearFlags, color, depth, stencil);
}

void ClearRenderTargetWithQuad(uint32_t clearFlags, const float color[4], PassApplyContext& passContext)
{
    GfxDevice* device = CurrentGfxDevice();
    const VertexChannelsInfo* channels = nullptr;
    // The clear function applies the pass and supplies the channels for the quad, so a false
    // answer means there is nothing to draw with.
    if (device == nullptr || g_ClearShaderPass == nullptr ||
        !g_ClearShaderPass(int(clearFlags & (kClearPassCount - 1)), passContext, channels))
        return;
    // Puts the caller's matrices back when the function returns, after the full-screen matrix
    // below has replaced them.
    GfxMatrixStateScope matrices(*device);
    LoadFullScreenOrthoMatrix(*device, -1.0f, 100.0f);
    device->ImmediateBegin(kPrimitiveQuads, channels);
    device->ImmediateColor(color[0], color[1], color[2], color[3]);
    // With a depth range of -1 to 100, z -100 lies on the far plane, so the quad covers the unit
    // square at the farthest depth.
    device->ImmediateVertex(0.0f, 0.0f, -100.0f);
    device->ImmediateVertex(0.0f, 1.0f, -100.0f);
    device->ImmediateVertex(1.0f, 1.0f, -100.0f);
    device->ImmediateVertex(1.0f, 0.0f, -100.0f);
    device->ImmediateEnd();
}

void DrawBlitQuad(GfxDevice& device, const VertexChannelsInfo* channels, bool flipVertically, float uMax,
                  float vMax)
{
    // Flipping swaps the v coordinates and leaves the vertices alone, so the winding stays the
    // same. With vMax 0.75, a flipped quad samples 0.75 along its bottom edge and 0 along its top.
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
    // Stands in when there is no real device, so that PrepareValues still gets a valid reference.
    static const BuiltinShaderParamValues kNoBuiltins;
    const BuiltinShaderParamValues& builtins =
        device != nullptr ? device->GetBuiltinParamValues() : kNoBuiltins;

    // Offsets are kept instead of pointers because appending a later stage may reallocate the
    // buffer. If the first stage adds 96 bytes to an empty buffer, the second records offset 96,
    // and both become pointers only after the last append.
    uint64_t offsets[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        outPrograms[stage] = nullptr;
        outParameters[stage] = nullptr;
        outValues[stage] = nullptr;
        GpuProgramParameters* parameters = subPrograms[stage].parameters;
        // A stage without a program or parameters keeps the three null outputs set above and adds
        // no bytes.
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
    // Surfaces beyond the limit are ignored and keep their load and store actions.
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
        // The actions are good for one switch: they move into the setup and are zeroed here, so
        // binding the surface again uses 0 unless someone sets them anew. A null slot stays in
        // place as a null colour target.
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

// ---- device matrices and viewports

RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt out;
    // Both edges are rounded and the size is taken as their difference, so rectangles that touch
    // still touch afterwards. With x 0.4 and width 1.2, the left edge becomes 0 and the right edge
    // 2, giving width 2; a neighbour starting at 1.6 also starts at 2.
    out.x = int32_t(std::floor(rect.x + 0.5f));
    out.y = int32_t(std::floor(rect.y + 0.5f));
    const float right = rect.x + rect.width + 0.5f;
    const float top = rect.y + rect.height + 0.5f;
    // A far edge below zero is held at 0, since converting a negative float to an unsigned integer
    // is undefined.
    out.width = int32_t(right > 0.0f ? uint32_t(right) : 0u) - out.x;
    out.height = int32_t(top > 0.0f ? uint32_t(top) : 0u) - out.y;
    return out;
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    RectInt viewport = RectfToRectInt(rect);
    AdjustViewportRectForDevice(viewport);
    device.SetViewport(viewport);
}

Matrix4x4f MakeOrthoForRect(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return matrix;
}

void ApplyHalfTexelOffset(Matrix4x4f& projection, bool backBuffer, bool flipY)
{
    if (!GetGraphicsCapabilities().needsHalfTexelOffset)
        return;
    // The vertical shift changes sign for the back buffer and again for flipY, so the two together
    // cancel out.
    float y = backBuffer ? -0.5f : 0.5f;
    if (flipY)
        y = -y;
    // Scaling by the projection's own diagonal turns half a pixel into clip units. For a rectangle
    // 200 wide the diagonal is 0.01 and the shift 0.005, half of one pixel's 0.01.
    projection.Get(0, 3) -= 0.5f * projection.Get(0, 0);
    projection.Get(1, 3) -= y * projection.Get(1, 1);
}

namespace
{
bool BackBufferIsActive(GfxDevice& device)
{
    RenderSurface* color = device.GetActiveRenderColorSurface(0);
    // No colour surface at all counts as the back buffer.
    return color == nullptr || color->backBuffer;
}
} // namespace

void LoadPixelMatrix(GfxDevice& device, const Rectf& rect, bool identityView, bool flipY)
{
    Matrix4x4f projection = MakeOrthoForRect(rect);
    ApplyHalfTexelOffset(projection, BackBufferIsActive(device), flipY);
    device.SetProjectionMatrix(projection);
    // Otherwise the device's current view matrix stays in force.
    if (identityView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar, bool noHalfTexelOffset)
{
    float dx = 0.0f, dy = 0.0f;
    if (GetGraphicsCapabilities().needsHalfTexelOffset && !noHalfTexelOffset)
    {
        const RectInt viewport = device.GetViewport();
        // Here the offset is in units of the 0 to 1 square, so a viewport 200 wide gives 0.0025.
        // An empty viewport gives no offset instead of a division by zero.
        dx = viewport.width > 0 ? 0.5f / float(viewport.width) : 0.0f;
        dy = viewport.height > 0 ? 0.5f / float(viewport.height) : 0.0f;
        if (BackBufferIsActive(device))
            dy = -dy;
    }
    Matrix4x4f projection;
    // The window itself is moved by the offset, which shifts the drawn geometry the opposite way.
    projection.SetOrtho(dx, 1.0f + dx, dy, 1.0f + dy, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadScreenPixelMatrix(GfxDevice& device)
{
    const ScreenManager* screen = GetScreenManager();
    // Without a screen manager, the viewport and matrices stay as they are.
    if (screen == nullptr)
        return;
    const Rectf rect(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()));
    SetViewportFromRect(device, rect);
    LoadPixelMatrix(device, rect, true);
}

void ExtractFrustumPlanes(const Matrix4x4f& matrix, Vector4f planes[6])
{
    const Vector4f r3 = matrix.GetRow(3);
    for (int axis = 0; axis < 3; ++axis)
    {
        const Vector4f r = matrix.GetRow(axis);
        // A point is inside when each clip coordinate lies between -w and w, so adding a row to
        // the last row gives the lower plane and subtracting it the upper. The order is left,
        // right, bottom, top, near, far, with normals pointing inwards. For an identity matrix,
        // planes[0] is (1, 0, 0, 1), meaning x + 1 >= 0.
        const Vector4f sides[2] = {Vector4f(r3.x + r.x, r3.y + r.y, r3.z + r.z, r3.w + r.w),
                                   Vector4f(r3.x - r.x, r3.y - r.y, r3.z - r.z, r3.w - r.w)};
        for (int side = 0; side < 2; ++side)
        {
            const Vector4f& p = sides[side];
            const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            // Dividing w as well makes the plane equation yield a true distance.
            planes[axis * 2 + side] = Vector4f(p.x / length, p.y / length, p.z / length, p.w / length);
        }
    }
}

void UpdateCameraClipPlanes(GfxDevice& device)
{
    // Looked up on the first call and kept; a negative index turns every later call into a no-op.
    static const int first = []
    {
        int index = -1;
        FindBuiltinVector("tavro_CameraWorldClipPlanes0", &index);
        return index;
    }();
    if (first < 0)
        return;
    Vector4f planes[6];
    ExtractFrustumPlanes(device.GetProjectionMatrix() * device.GetViewMatrix(), planes);
    // The six planes fill consecutive builtin vectors starting at the first.
    for (int i = 0; i < 6; ++i)
        device.GetBuiltinParamValues().GetVector(first + i) = planes[i];
}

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
    // Comes last because it reads the projection and view back from the device.
    UpdateCameraClipPlanes(m_Device);
}

// Saves no world matrix, so a change made to it inside the scope remains afterwards.
GfxViewProjectionScope::GfxViewProjectionScope(GfxDevice& device) : m_Device(device)
{
    CopyMatrix(m_View, device.GetViewMatrix());
    CopyMatrix(m_Projection, device.GetProjectionMatrix());
}

GfxViewProjectionScope::~GfxViewProjectionScope()
{
    m_Device.SetProjectionMatrix(ToMatrix(m_Projection));
    m_Device.SetViewMatrix(ToMatrix(m_View));
    UpdateCameraClipPlanes(m_Device);
}

namespace
{
constexpr float kProjectionEpsilon = 1e-7f;
constexpr float kPerpendicularEpsilon = 1e-6f;

float ViewDepth(const CameraProjection& camera, const Vector3f& point)
{
    // The camera looks down its negative z axis, so negating makes depth positive in front: view z
    // -5 gives depth 5.
    return -camera.worldToCamera.MultiplyPoint3(point).z;
}

} // namespace

bool ProjectPointWithDivide(const Matrix4x4f& m, const Vector3f& p, Vector3f& out)
{
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A w this close to zero has no finite projection. A negative w passes the test and is divided
    // like any other.
    if (std::fabs(w) <= kProjectionEpsilon)
    {
        out = Vector3f::zero;
        return false;
    }
    out = Vector3f(x / w, y / w, z / w);
    return true;
}

bool WorldToScreenPoint(const CameraProjection& camera, const Vector3f& p, Vector3f& out)
{
    const Matrix4x4f& m = camera.worldToClip;
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= kProjectionEpsilon)
    {
        out = Vector3f::zero;
        return false;
    }
    const RectInt& rect = camera.viewport;
    // Maps -1 to 1 onto the viewport: with x 10 and width 200, a divided value of 0.5 lands at
    // 160. The z returned is view depth, not clip depth, and is negative for a point behind the
    // camera even though the answer is true.
    out = Vector3f(float(rect.x) + (x / w + 1.0f) * float(rect.width) * 0.5f,
                   float(rect.y) + (y / w + 1.0f) * float(rect.height) * 0.5f, ViewDepth(camera, p));
    return true;
}

bool ScreenToWorldPoint(const CameraProjection& camera, const Vector3f& p, Vector3f& out)
{
    const RectInt& rect = camera.viewport;
    // Reverses the viewport mapping, so pixel 160 gives 0.5 again; the viewport must not be empty.
    // The clip depth 0.95 merely picks some point on the pixel's ray, which is moved to the
    // requested depth below.
    const Vector3f clip((p.x - float(rect.x)) * 2.0f / float(rect.width) - 1.0f,
                        (p.y - float(rect.y)) * 2.0f / float(rect.height) - 1.0f, 0.95f);
    Matrix4x4f clipToWorld;
    InvertMatrixGeneral(camera.worldToClip, clipToWorld);
    Vector3f world;
    const bool projected = ProjectPointWithDivide(clipToWorld, clip, world);
    const float depth = projected ? ViewDepth(camera, world) : 0.0f;
    // A depth near zero would make the perspective division below blow up.
    if (!projected || std::fabs(depth) < kPerpendicularEpsilon)
    {
        out = Vector3f::zero;
        return false;
    }
    const Matrix4x4f& projection = camera.projection;
    // A last row of 0, 0, 0, 1 leaves w at 1, so there is no perspective.
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    const Vector3f position = camera.cameraToWorld.GetPosition();
    if (!orthographic)
    {
        // Rays meet at the camera, so the point is scaled along its ray: with depth 20 and a
        // requested 5, it ends up a quarter of the way out.
        out = position + (world - position) * (p.z / depth);
        return true;
    }
    const Vector3f forward = -NormalizeSafe(camera.cameraToWorld.GetAxisZ());
    // Parallel rays need a slide along the view direction instead: from depth 20 to a requested 5,
    // the point moves back by 15.
    out = world + forward * (p.z - depth);
    return true;
}
