// What the frame benchmarks on the recording device share: programs that the
// recording device can make without compiling GLSL, their stored records, and
// box meshes, and the device itself installed with the capabilities the frames
// use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tools/shaderblobs/CompiledProgramWriter.h"

namespace recordedframe
{
// They take no values and make the shader supported.
class RecordedProgram : public GpuProgram
{
public:
    RecordedProgram() { m_Stage = kStageLinked; }
    const uint8_t* ApplyValues(const GpuProgramParameters&, const uint8_t* buffer, const uint8_t*) override
    {
        return buffer;
    }
};

inline std::vector<std::unique_ptr<GpuProgram>> g_Programs;

inline GpuProgram* MakeRecordedProgram(int32_t, const uint8_t*, size_t, GpuProgramCreateOutput&)
{
    return g_Programs.emplace_back(std::make_unique<RecordedProgram>()).get();
}
class RecordedProgramMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                            GpuProgramCreateOutput& output) override
    {
        return MakeRecordedProgram(type, blob, blobSize, output);
    }
};
inline RecordedProgramMaker g_RecordedProgramMaker;

// The GLSL the records carry: the recording device never compiles it.
inline const char* const kRecordedProgramCode = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = vec4(1.0); }
#endif
)";

// A stored OpenGL ES 3 record of a stage; a vertex stage binds channel 0.
inline std::vector<uint8_t> Record(bool vertex, std::vector<std::string> keywords = {})
{
    CompiledSubProgram program;
    program.programType = 4; // OpenGL ES 3
    program.code = kRecordedProgramCode;
    if (vertex)
        program.bindings.push_back({0, 0});
    program.keywords = std::move(keywords);
    return WriteCompiledSubProgram(program);
}

inline Mesh* NewBox(const Vector3f& half)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(
            Vector3f((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z));
    mesh->SetVertices(corners.data(), uint32_t(corners.size()));
    const uint16_t triangles[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles, Mesh::kIndicesAreUInt16);
    return mesh;
}
// The recording device, without its log or kept draws, installed as the
// current and the real device with OpenGL ES 3 capabilities: render textures
// and cubemaps, native depth textures and shadow maps, 512 MB of video memory.
// Restore puts back what Install replaced and drops the programs made since.
struct InstalledDevice
{
    RecordingGfxDevice* device = nullptr;
    GfxDevice* previousReal = nullptr;
    float savedVideoMemory = 0.0f;

    void Install()
    {
        device = new RecordingGfxDevice();
        device->SetLogging(false);
        device->SetKeepDraws(false);
        SetCurrentGfxDevice(device);
        previousReal = GetRealGfxDevice();
        SetRealGfxDevice(device);
        SetGlslGpuProgramMaker(&g_RecordedProgramMaker);
        GraphicsCapabilities& caps = GetGraphicsCapabilities();
        caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasNativeDepthTexture =
            caps.hasNativeShadowMaps = true;
        caps.npotRenderTextureSupport = 2;
        caps.gles.glesLevel = 2;
        caps.gles.shaderPlatformTokenCount = 1;
        caps.gles.shaderPlatformTokens[0] = "gles3 ";
        caps.maxRenderTextureSize = 4096;
        caps.supportsRenderTextureFormat[3] = 1;
        savedVideoMemory = caps.videoMemoryMB;
        caps.videoMemoryMB = 512.0f;
    }

    void Restore()
    {
        GetGraphicsCapabilities().videoMemoryMB = savedVideoMemory;
        SetGlslGpuProgramMaker(nullptr);
        SetRealGfxDevice(previousReal);
        SetCurrentGfxDevice(nullptr);
        delete device;
        device = nullptr;
        g_Programs.clear();
    }
};
} // namespace recordedframe
