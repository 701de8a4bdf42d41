#include "runtime/graphics/camera/Skybox.h"

#include <cmath>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kEvenSubdivisions = 3;
constexpr float kHorizonThresholds[2] = {0.5f, 0.25f};
constexpr ChannelMask kSkyboxChannels = kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0;

VertexBuffer* g_CubeBuffer = nullptr;
VertexBuffer* g_SphereBuffer = nullptr;
int g_SphereVertexCount = 0;
constinit ISkyboxLighting g_NoSkyboxLighting;
constinit ISkyboxLighting* g_SkyboxLighting = &g_NoSkyboxLighting;

// The buffers belong to the device: they go while it still runs, and the
// next device makes its own on first use.
void ReleaseBuffersOnDeviceEvent(int eventKind, int)
{
    if (eventKind == kGfxDeviceEventShutdown)
        ReleaseSkyboxBuffers();
}

const StaticInitAndCleanupRegistration g_DeviceShutdown(
    [](void*) { GlobalCallbacks::Get().gfxDeviceEvent.Register(&ReleaseBuffersOnDeviceEvent); },
    [](void*) { GlobalCallbacks::Get().gfxDeviceEvent.Unregister(&ReleaseBuffersOnDeviceEvent); });

// The six faces: for each, the corners at texture coordinates (0, 1), (1, 1),
// (1, 0), (0, 0), as offsets along the face's normal, right and up axes.
struct Face
{
    Vector3f normal, right, up;
};
constexpr Face kFaces[6] = {
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  // +Z
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  // -Z
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // +X
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, // -X
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}, // +Y
    {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}, // -Y
};
// Per face vertex: the texture coordinate; the corner is normal + (2u - 1)
// right + (2v - 1) up.
constexpr float kFaceUV[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};

struct CubeData
{
    SkyboxCubeVertex vertices[kSkyboxCubeVertexCount];
    CubeData()
    {
        for (int face = 0; face < 6; ++face)
            for (int v = 0; v < 6; ++v)
            {
                const Face& f = kFaces[face];
                float u = kFaceUV[v][0], w = kFaceUV[v][1];
                Vector3f p = f.normal + f.right * (2 * u - 1) + f.up * (2 * w - 1);
                vertices[face * 6 + v] = {{p.x, p.y, p.z}, kWhite, {u, w}};
            }
    }
};
const CubeData g_Cube;

using Triangle = Vector3f[3];

void Emit(dynamic_array<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

Vector3f Mid(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

void SubdivideEvenly(const dynamic_array<Vector3f>& in, dynamic_array<Vector3f>& out)
{
    out.clear();
    for (uint64_t i = 0; i + 2 < in.size(); i += 3)
    {
        const Vector3f &a = in[i], &b = in[i + 1], &c = in[i + 2];
        Vector3f ab = Mid(a, b), ac = Mid(a, c), bc = Mid(b, c);
        Emit(out, a, ab, ac);
        Emit(out, ab, b, bc);
        Emit(out, bc, ac, ab);
        Emit(out, c, ac, bc);
    }
}

void RefineHorizon(const dynamic_array<Vector3f>& in, dynamic_array<Vector3f>& out, float threshold)
{
    out.clear();
    for (uint64_t i = 0; i + 2 < in.size(); i += 3)
    {
        const Vector3f &a = in[i], &b = in[i + 1], &c = in[i + 2];
        float largest = std::fmax(std::fabs(a.y), std::fmax(std::fabs(b.y), std::fabs(c.y)));
        if (largest > threshold)
        {
            Emit(out, a, b, c);
            continue;
        }
        float dab = std::fabs(a.y - b.y), dbc = std::fabs(b.y - c.y), dca = std::fabs(c.y - a.y);
        const Vector3f *e, *f, *r;
        if (dab < dbc && dab < dca)
            e = &a, f = &b, r = &c;
        else if (dbc < dab && dbc < dca)
            e = &b, f = &c, r = &a;
        else
            e = &c, f = &a, r = &b;
        Vector3f m = Mid(*r, *e), n = Mid(*r, *f);
        Emit(out, *r, m, n);
        if (SqrMagnitude(n - *e) > SqrMagnitude(m - *f))
        {
            Emit(out, m, *e, *f);
            Emit(out, n, m, *f);
        }
        else
        {
            Emit(out, n, m, *e);
            Emit(out, n, *e, *f);
        }
    }
}

VertexBuffer* UploadVertices(GfxDevice& device, const void* data, size_t size)
{
    VertexBuffer* buffer = device.CreateVertexBuffer();
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, 0, 0, size, data);
    return buffer;
}

VertexDeclaration* SkyboxDeclaration(int uvDimension, ChannelMask requested)
{
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = {0, 12, kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = {0, 16, kChannelFormatFloat, uint8_t(uvDimension)};
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetOrCreateVertexFormat(layout);
    return format != nullptr ? format->GetVertexDeclaration(requested, nullptr) : nullptr;
}

void DrawVertices(GfxDevice& device, VertexBuffer* buffer, int stride, int first, int count,
                  VertexDeclaration* declaration, ChannelMask channels)
{
    VertexStream stream{buffer, uint32_t(stride)};
    DrawRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = uint32_t(first);
    range.vertexCount = uint32_t(count);
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}

Tintforge::SubShader* ActiveSubShader(Material& material, Shader*& shader)
{
    shader = material.GetShader();
    Tintforge::ParsedShader* form = shader != nullptr ? shader->GetParsedForm() : nullptr;
    return form != nullptr ? form->GetActiveSubShader() : nullptr;
}

bool IsSphereLightMode(int lightMode)
{
    return lightMode == Tintforge::kLightModeAlways || lightMode == Tintforge::kLightModeVertex ||
           lightMode == Tintforge::kLightModeForwardBase;
}

int VectorSlot(const char* name)
{
    int slot = -1;
    FindBuiltinVector(name, &slot);
    return slot;
}
} // namespace

const SkyboxCubeVertex* GetSkyboxCubeVertices()
{
    return g_Cube.vertices;
}

void BuildSkyboxSphere(dynamic_array<SkyboxSphereVertex>& out)
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    dynamic_array<Vector3f> current(kMemTempAlloc), next(kMemTempAlloc);
    Emit(current, py, nz, px);
    Emit(current, py, px, pz);
    Emit(current, py, pz, nx);
    Emit(current, py, nx, nz);
    Emit(current, ny, px, nz);
    Emit(current, ny, pz, px);
    Emit(current, ny, nx, pz);
    Emit(current, ny, nz, nx);
    for (int i = 0; i < kEvenSubdivisions; ++i)
    {
        SubdivideEvenly(current, next);
        current.swap(next);
    }
    for (float threshold : kHorizonThresholds)
    {
        RefineHorizon(current, next, threshold);
        current.swap(next);
    }
    out.resize_uninitialized(current.size());
    for (uint64_t i = 0; i < current.size(); ++i)
    {
        const Vector3f& p = current[i];
        out[i] = {{p.x, p.y, p.z}, kWhite, {p.x, p.y, p.z}};
    }
}

bool SkyboxDrawsSixFaces(int passCount, bool specialSkybox)
{
    return passCount == 6 && !specialSkybox;
}

Matrix4x4f MakeSkyboxProjection(const Camera& camera)
{
    const float nearPlane = camera.GetNear() * 0.01f;
    Matrix4x4f projection =
        camera.GetOrthographic() ? Matrix4x4f::identity : camera.GetCullingProjectionWithNear(nearPlane);
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * nearPlane;
    return projection;
}

Matrix4x4f MakeSkyboxWorldMatrix(const Camera& camera)
{
    const float farPlane = camera.GetFar() * 10.0f;
    const Vector3f position = camera.GetCameraPosition();
    Matrix4x4f world = Matrix4x4f::identity;
    world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = farPlane;
    world.Get(0, 3) = position.x, world.Get(1, 3) = position.y, world.Get(2, 3) = position.z;
    return world;
}

void Skybox::Draw(Material* material, const Camera& camera)
{
    if (material == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    device.SetWorldMatrix(MakeSkyboxWorldMatrix(camera));
    device.SetProjectionMatrix(MakeSkyboxProjection(camera));
    SetSkyboxLighting(device);

    Shader* shader;
    Tintforge::SubShader* subShader = ActiveSubShader(*material, shader);
    // The parsed form has no special-skybox flag: no shader is one.
    if (subShader != nullptr && SkyboxDrawsSixFaces(int(subShader->passes.size()), false))
        for (int face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face);
    else
        DrawSkyboxSphere(*material);

    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    device.SetWorldMatrix(savedWorld);
}

void DrawSkyboxFace(Material& material, int face)
{
    if (face < 0 || face >= 6 || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    if (g_CubeBuffer == nullptr)
        g_CubeBuffer = UploadVertices(device, g_Cube.vertices, sizeof(g_Cube.vertices));
    Shader* shader;
    Tintforge::SubShader* subShader = ActiveSubShader(material, shader);
    if (subShader == nullptr || uint64_t(face) >= subShader->passes.size())
        return;
    const VertexChannelsInfo* channels =
        material.ApplyPass(*subShader->passes[uint64_t(face)], GetPassApplyContext(), *shader, face);
    if (channels == nullptr)
        return;
    DrawVertices(device, g_CubeBuffer, sizeof(SkyboxCubeVertex), face * 6, 6,
                 SkyboxDeclaration(2, channels->sourceMask | kSkyboxChannels), channels->sourceMask);
}

void DrawSkyboxSphere(Material& material)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    if (g_SphereBuffer == nullptr)
    {
        dynamic_array<SkyboxSphereVertex> vertices(kMemTempAlloc);
        BuildSkyboxSphere(vertices);
        g_SphereVertexCount = int(vertices.size());
        g_SphereBuffer =
            UploadVertices(device, vertices.data(), vertices.size() * sizeof(SkyboxSphereVertex));
    }
    Shader* shader;
    Tintforge::SubShader* subShader = ActiveSubShader(material, shader);
    if (subShader == nullptr)
        return;
    for (uint64_t i = 0; i < subShader->passes.size(); ++i)
    {
        Tintforge::Pass& pass = *subShader->passes[i];
        if (!IsSphereLightMode(pass.state.lightMode))
            continue;
        const VertexChannelsInfo* channels = material.ApplyPass(pass, GetPassApplyContext(), *shader, int(i));
        if (channels == nullptr)
            continue;
        DrawVertices(device, g_SphereBuffer, sizeof(SkyboxSphereVertex), 0, g_SphereVertexCount,
                     SkyboxDeclaration(3, channels->sourceMask | kSkyboxChannels), channels->sourceMask);
    }
    // A native test run leaves no device buffer behind a draw.
    if (HasCommandLineArgument("runNativeTests"))
        ReleaseSkyboxBuffers();
}

void SetSkyboxLighting(GfxDevice& device)
{
    static const int lightPosition = VectorSlot("_WorldSpaceLightPos0");
    static const int lightColor = VectorSlot("_LightColor0");
    static const int vertexLightParams = VectorSlot("tavro_VertexLightParams");
    static const int firstSH = VectorSlot("tavro_SHAr");
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();

    Vector3f towardsSun(0, 0, -1);
    ColorRGBAf color(0, 0, 0, 0);
    const bool sun = g_SkyboxLighting->GetSun(towardsSun, color);
    if (!sun || g_SkyboxLighting->RenderingReflectionProbe())
        color = ColorRGBAf(0, 0, 0, 0);
    params.GetVector(lightPosition) = Vector4f(towardsSun.x, towardsSun.y, towardsSun.z, 0.0f);
    params.GetVector(lightColor) = Vector4f(color.r, color.g, color.b, color.a);

    // No vertex lights: black colours, lights at the default position.
    for (int i = 0; i < 8; ++i)
    {
        params.GetVector(i) = Vector4f(0, 0, 0, 0);
        params.GetVector(kShaderVecLightPosition0 + i) = Vector4f(0, 0, 1, 0);
    }
    if (vertexLightParams >= 0)
        params.GetVector(vertexLightParams) = Vector4f(0, 0, 0, 0);
    // Ambient spherical harmonics off (SHAr .. SHC are consecutive).
    for (int i = 0; firstSH >= 0 && i < 7; ++i)
        params.GetVector(firstSH + i) = Vector4f(0, 0, 0, 0);
}

void ReleaseSkyboxBuffers()
{
    if (GfxDeviceExists())
    {
        if (g_CubeBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(g_CubeBuffer);
        if (g_SphereBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(g_SphereBuffer);
    }
    g_CubeBuffer = nullptr;
    g_SphereBuffer = nullptr;
    g_SphereVertexCount = 0;
}

void SetSkyboxLighting(ISkyboxLighting* lighting)
{
    g_SkyboxLighting = lighting != nullptr ? lighting : &g_NoSkyboxLighting;
}
