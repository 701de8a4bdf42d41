#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/VertexChannels.h"

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
struct PassApplyContext;

// The small steps between the renderers and the device: clearing the active
// target (by the device, or with a quad where the device cannot clear part
// of a target), the textured quad of a blit, the parameter values of every
// stage of a pass in one buffer, binding surfaces as targets, and the device
// matrices, viewports and point projections of cameras and full-screen
// draws. Main thread.

// Clear flags: 1 colour, 2 depth, 4 stencil. Callers pass depth 1 and stencil 0.
void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int stencil,
                       PassApplyContext& passContext);
// Draws a full-target quad with pass (flags & 7) of the built-in clear shader;
// nothing without that shader or when its active subshader lacks 8 passes.
void ClearRenderTargetWithQuad(uint32_t clearFlags, const float color[4], PassApplyContext& passContext);

// Applies pass `pass` of the clear shader's active subshader, answering its
// channel bindings, or false when there is no usable clear shader. The shader
// asset installs it.
using ClearShaderPassFunc = bool (*)(int pass, PassApplyContext& passContext,
                                     const VertexChannelsInfo*& channels);
void SetClearShaderPassFunc(ClearShaderPassFunc function);

// A quad over (0, 0)-(1, 1) at z 0.1 with texture coordinates up to (uMax,
// vMax), v flipped on request.
void DrawBlitQuad(GfxDevice& device, const VertexChannelsInfo* channels, bool flipVertically, float uMax,
                  float vMax);

// One stage's selected variant: its device program and parameter set.
struct StageProgram
{
    GpuProgram* program = nullptr;
    GpuProgramParameters* parameters = nullptr;
};
// Appends the values of every stage that has a program to buffer and points
// each stage's value pointer into it (formed only once all are appended, as
// the buffer may move while growing). Stages without a program get nulls.
void PrepareGpuProgramValuesForAllStages(dynamic_array<uint8_t>& buffer,
                                         GpuProgram* outPrograms[kShaderStageCount],
                                         const GpuProgramParameters* outParameters[kShaderStageCount],
                                         const uint8_t* outValues[kShaderStageCount],
                                         const StageProgram subPrograms[kShaderStageCount],
                                         const ShaderPropertySheet* properties,
                                         const ShaderPropertySheet* globalProperties);

// Binds the surfaces, handing on (and consuming) their pending load and store
// actions.
bool SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurface* const* colorSurfaces,
                                  RenderSurface* depthSurface, int mipLevel, int cubeFace, uint32_t flags);

// ---- device matrices and viewports

// A viewport or scissor rectangle as the platform wants it before it reaches
// the device (this platform wants it as it is).
inline void AdjustViewportRectForDevice(RectInt&) {}
// Pixels of a float rectangle: the corner rounded half up, the far edge
// (x + width + 0.5, a negative one counting as 0) truncated, so that
// neighbouring rectangles share their edges.
RectInt RectfToRectInt(const Rectf& rect);
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);
// Left x, right x + width, bottom y, top y + height, near -1, far 100.
Matrix4x4f MakeOrthoForRect(const Rectf& rect);
// Moves the projection by half a texel where the device samples texel
// corners: the y the other way on the back buffer, and once more when asked.
void ApplyHalfTexelOffset(Matrix4x4f& projection, bool backBuffer, bool flipY = false);
// The pixel projection of the rectangle for the active target, and an
// identity view when asked.
void LoadPixelMatrix(GfxDevice& device, const Rectf& rect, bool identityView, bool flipY = false);
// A projection over 0..1 in x and y (half a texel of the viewport off where
// the device needs it, unless the caller says not) and an identity view.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar, bool noHalfTexelOffset = false);
// The viewport over the whole screen and its pixel matrix.
void LoadScreenPixelMatrix(GfxDevice& device);

// The six planes of a projection (left, right, bottom, top, near, far): row
// 3 plus and minus rows 0, 1 and 2, each divided by the length of its normal.
void ExtractFrustumPlanes(const Matrix4x4f& matrix, Vector4f planes[6]);
// The planes of the device's projection times its view in the built-in
// tavro_CameraWorldClipPlanes0..5.
void UpdateCameraClipPlanes(GfxDevice& device);

// Saves the device's world, view and projection matrices; its end puts back
// projection, view and world, in that order, and the clip planes.
class GfxMatrixStateScope
{
public:
    explicit GfxMatrixStateScope(GfxDevice& device);
    ~GfxMatrixStateScope();
    GfxMatrixStateScope(const GfxMatrixStateScope&) = delete;
    GfxMatrixStateScope& operator=(const GfxMatrixStateScope&) = delete;

private:
    GfxDevice& m_Device;
    float m_World[16];
    float m_View[16];
    float m_Projection[16];
};

// The same for view and projection only.
class GfxViewProjectionScope
{
public:
    explicit GfxViewProjectionScope(GfxDevice& device);
    ~GfxViewProjectionScope();
    GfxViewProjectionScope(const GfxViewProjectionScope&) = delete;
    GfxViewProjectionScope& operator=(const GfxViewProjectionScope&) = delete;

private:
    GfxDevice& m_Device;
    float m_View[16];
    float m_Projection[16];
};

// M * (p, 1) with the divide by w; false and (0, 0, 0) when |w| <= 1e-7.
bool ProjectPointWithDivide(const Matrix4x4f& m, const Vector3f& p, Vector3f& out);

// What the point conversions need of a camera.
struct CameraProjection
{
    Matrix4x4f worldToClip;
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    // An orthographic projection's last row is (0, 0, 0, 1).
    Matrix4x4f projection;
    RectInt viewport;
};
// The point in the viewport's pixels, z its distance ahead of the camera;
// false and (0, 0, 0) when it projects to infinity.
bool WorldToScreenPoint(const CameraProjection& camera, const Vector3f& point, Vector3f& out);
// The world point under the pixel (x, y) at view depth z; false and (0, 0, 0)
// when the pixel does not unproject or its ray runs across the view axis.
bool ScreenToWorldPoint(const CameraProjection& camera, const Vector3f& screen, Vector3f& out);
