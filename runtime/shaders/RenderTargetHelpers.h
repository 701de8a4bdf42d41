#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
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
// stage of a pass in one buffer, and binding surfaces as targets. Main thread.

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

// Saves the device's world, view and projection matrices and puts them back
// at the end of its scope.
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

// A 0-to-1 orthographic projection and identity view and world matrices.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar);
