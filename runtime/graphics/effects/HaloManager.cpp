/*
 * Keeps a list of halos addressed by handle and draws the ones a camera can see as camera-facing
 * fans in one triangle strip. Creating the manager registers it as a renderable with the camera
 * registry, and destroying it takes it out again. A render moves each halo's centre into camera
 * space, copies the visible ones into job records and schedules geometry jobs that expand them
 * into vertices. The strip is then drawn with an identity view matrix, because the vertices are
 * already in camera space.
 */
#include "runtime/graphics/effects/HaloManager.h"

#include <cmath>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/shaders/ColorSpaceConversion.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr int kHaloMaterialHideFlags = 61;
// 130 visible halos make three jobs of 64, 64 and 2; a full job writes 64 x 21 = 1344 vertices.
constexpr int kHalosPerJob = 64;

HaloManager* g_HaloManager = nullptr;

// One job's input, allocated by the render and freed by the job itself, so the render must not
// touch a record once its job is scheduled.
struct HaloGeometryJobData
{
    // Must stay the first member: the device is handed only this field's address, while the job
    // casts the pointer it receives to the whole record.
    GeometryJobOutput output;
    HaloEntry items[kHalosPerJob];
    int32_t count;
};

void HaloGeometryJob(void* data)
{
    auto* job = static_cast<HaloGeometryJobData*>(data);
    // Without vertex memory nothing is written, but the record is still freed below.
    if (auto* vertices = static_cast<HaloVertex*>(job->output.vertices))
        for (int i = 0; i < job->count; ++i)
            BuildHaloVertices(job->items[i], vertices + kHaloVertexCount * i);
    TAVRO_FREE(kMemTempJobAlloc, job);
}

VertexChannelsLayout HaloVertexLayout()
{
    // Offsets 0, 12 and 16 mirror the fields of HaloVertex; a change to that struct must be
    // repeated here and in kHaloChannels.
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    return layout;
}
constexpr ChannelMask kHaloChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
} // namespace

// Expects z <= -size, which the render's visibility test ensures. A nearer halo would make the
// fade factor below zero or negative, and it would wrap when turned unsigned.
void BuildHaloVertices(const HaloEntry& halo, HaloVertex out[kHaloVertexCount])
{
    const float x = halo.viewPosition.x, y = halo.viewPosition.y, z = halo.viewPosition.z;
    const float r = halo.size;
    uint32_t color = halo.color.ToUInt32();
    // Close to the camera the glow fades out, reaching almost nothing at one
    // radius.
    if (z > -2.0f * r)
    {
        // k runs from 1 at z = -r to 256 at z = -2r, where the colour is unchanged; z = -1.5r
        // gives 129, about half. A size of 0 never gets here with z <= 0, so there is no division
        // by zero.
        const uint32_t k = uint32_t(int32_t(std::floor(-255.0f * z / r - 255.0f + 0.5f)) + 1);
        // Scales two channels per multiplication. 255 x 256 still fits in 16 bits, so no channel
        // spills into its neighbour.
        color =
            ((((color & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) | ((((color >> 8) & 0xFF00FFu) * k) & 0xFF00FF00u);
    }
    if (GetActiveColorSpace() == ActiveColorSpace::kLinear)
    {
        // The fade has already been applied to the gamma values; alpha is passed through
        // unconverted.
        const ColorRGBAf gamma = ColorRGBA::FromUInt32(color).ToFloat();
        color = ColorRGBA(ColorRGBAf(GammaToLinearSpace(gamma.r), GammaToLinearSpace(gamma.g),
                                     GammaToLinearSpace(gamma.b), gamma.a))
                    .ToUInt32();
    }
    // The camera looks down negative z, so the centre is pulled a third of the radius towards the
    // viewer and the fan forms a shallow cone.
    const Vector3f center(x, y, z + 0.333f * r);
    const HaloVertex c{center, color, 0.5f, 0.5f};
    auto rim = [&](float dx, float dy, float u, float v) {
        return HaloVertex{Vector3f(x + dx, y + dy, z), color, u, v};
    };
    // The centre alternates with nine rim points, the first repeated to close the square, which
    // gives eight real triangles. The centre is doubled at both ends so that the triangles joining
    // one halo to the next in the strip have no area.
    int n = 0;
    out[n++] = c;
    out[n++] = c;
    out[n++] = rim(-r, 0, 0.0f, 0.5f);
    out[n++] = c;
    out[n++] = rim(-r, -r, 0.0f, 0.0f);
    out[n++] = c;
    out[n++] = rim(0, -r, 0.5f, 0.0f);
    out[n++] = c;
    out[n++] = rim(r, -r, 1.0f, 0.0f);
    out[n++] = c;
    out[n++] = rim(r, 0, 1.0f, 0.5f);
    out[n++] = c;
    out[n++] = rim(r, r, 1.0f, 1.0f);
    out[n++] = c;
    out[n++] = rim(0, r, 0.5f, 1.0f);
    out[n++] = c;
    out[n++] = rim(-r, r, 0.0f, 1.0f);
    out[n++] = c;
    out[n++] = rim(-r, 0, 0.0f, 0.5f);
    out[n++] = c;
    out[n++] = c;
}

HaloManager* GetHaloManager()
{
    return g_HaloManager;
}

void CreateHaloManager()
{
    // A repeated call must not replace the manager or register it twice.
    if (g_HaloManager != nullptr)
        return;
    g_HaloManager = TavroNew<HaloManager>(kMemRenderer);
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->AddRenderable(*g_HaloManager, HaloManager::kRenderQueue);
}

void DestroyHaloManager()
{
    if (g_HaloManager == nullptr)
        return;
    // Removed before deletion, so that the registry keeps no pointer to a dead object.
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveRenderable(*g_HaloManager);
    TavroDelete(g_HaloManager, kMemRenderer);
    g_HaloManager = nullptr;
}

HaloManager::HaloManager() = default;
HaloManager::~HaloManager() = default;

int32_t HaloManager::AddHalo()
{
    HaloEntry entry;
    entry.position = Vector3f(0, 0, 0);
    entry.viewPosition = Vector3f(0, 0, 0);
    entry.color = ColorRGBA(0, 0, 0, 255);
    entry.size = 1.0f;
    // With handles 1, 2 and 3 stored, deleting 3 lets the next halo take 3 again, while deleting 2
    // leads to 4.
    entry.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    entry.layerMask = 1;
    m_Halos.push_back(entry);
    return entry.handle;
}

// The pointer refers into the array, so it holds only until a halo is added or deleted.
HaloEntry* HaloManager::Find(int32_t handle)
{
    for (HaloEntry& entry : m_Halos)
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

void HaloManager::UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA color, uint32_t layerMask,
                             int32_t, float size)
{
    if (HaloEntry* entry = Find(handle))
    {
        entry->position = position;
        entry->color = color;
        entry->size = size;
        entry->layerMask = layerMask;
    }
}

void HaloManager::DeleteHalo(int32_t handle, int32_t)
{
    if (HaloEntry* entry = Find(handle))
        m_Halos.erase(entry);
}

// Returns null while the shader cannot be found; the render then draws nothing and the lookup is
// tried again next time.
Material* HaloManager::GetMaterial()
{
    Material* material = m_Material.Get();
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString("Hidden/Internal-Halo")) : nullptr;
    if (shader == nullptr)
        return nullptr;
    // A material whose shader was unloaded takes the one now under the name.
    if (material != nullptr)
    {
        material->SetShader(shader);
        return material;
    }
    material = Material::CreateMaterial(shader, kHaloMaterialHideFlags);
    m_Material = material;
    return material;
}

void HaloManager::RenderRenderable(Camera& camera, int, const CullResults& results)
{
    // Cameras rendering with a replacement shader get no halos.
    if (m_Halos.empty() || results.replacementShader != nullptr || !GfxDeviceExists())
        return;
    Material* material = GetMaterial();
    if (material == nullptr || material->GetShader() == nullptr)
        return;
    const Tintforge::ParsedShader* form = material->GetShader()->GetParsedForm();
    const int subShader = form != nullptr ? form->activeSubShader : 0;
    const uint32_t cullingMask = camera.GetCullingMask();
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();

    dynamic_array<HaloGeometryJobData*> records(kMemTempAlloc);
    HaloGeometryJobData* open = nullptr;
    int32_t visible = 0;
    for (HaloEntry& entry : m_Halos)
    {
        entry.viewPosition = view.MultiplyPoint3(entry.position);
        // The whole radius must lie in front of the camera: with size 2, z = -1.5 is skipped, z =
        // -3 is drawn faded and z = -4 at full strength. The negated comparison also rejects a NaN
        // depth.
        if (!(entry.viewPosition.z <= -entry.size) || (entry.layerMask & cullingMask) == 0)
            continue;
        if (open == nullptr)
        {
            open = static_cast<HaloGeometryJobData*>(
                TAVRO_MALLOC(kMemTempJobAlloc, sizeof(HaloGeometryJobData)));
            // The memory is raw, so the output and the count are set by hand; items are filled
            // only as far as count.
            open->output = GeometryJobOutput();
            open->count = 0;
        }
        // Copied by value, so the workers never read m_Halos, which may change while they run.
        open->items[open->count++] = entry;
        ++visible;
        if (open->count == kHalosPerJob)
        {
            records.push_back(open);
            open = nullptr;
        }
    }
    if (open != nullptr)
        records.push_back(open);
    // A geometry-job handle only for jobs there are: none is left behind
    // when no halo shows.
    if (records.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    const uint32_t handle = device.AllocateGeometryJobHandle();
    dynamic_array<GeometryJobData> jobs(kMemTempAlloc);
    jobs.resize_initialized(records.size(), GeometryJobData());
    for (uint64_t r = 0; r < records.size(); ++r)
    {
        jobs[r].handle = handle;
        jobs[r].output = &records[r]->output;
        jobs[r].dynamicVBO = GeometryJobData::DynamicVBOPart{
            uint32_t(sizeof(HaloVertex)), uint32_t(records[r]->count * kHaloVertexCount), 0};
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&HaloGeometryJob, jobs.data(), int(jobs.size()),
                                          kPrimitiveTriangleStrip, &chunk);
    device.EndGeometryJob(handle);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The saved view and world matrices are put back below even when the pass could not be set.
    device.SetViewMatrix(Matrix4x4f::identity);
    const VertexChannelsInfo* channels = material->SetPass(0, GetPassApplyContext(), subShader);
    if (channels != nullptr && chunk.vertices != nullptr)
    {
        DynamicVBOSubRange range;
        // Uses the separate counter because the records may already be freed. One range covers the
        // output of all jobs, so 130 halos draw 2730 vertices.
        range.vertexCount = uint32_t(visible * kHaloVertexCount);
        device.GetDynamicVBO().DrawChunk(chunk, *channels, kHaloChannels,
                                         device.GetVertexDeclaration(HaloVertexLayout()), &range, 1);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
