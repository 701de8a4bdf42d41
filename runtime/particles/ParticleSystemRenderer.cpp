/*
 * Turns the particles of visible systems into vertex data in the device's dynamic buffer and draws
 * them as quads or as mesh copies. WillRender first finishes the particle updates, then
 * PrepareGeometryBatch schedules a geometry job for each renderer that needs new data and stores
 * chunk handle, byte offsets and layout in the renderer. DrawList works from those stored fields
 * and skips renderers whose chunk is no longer valid, so preparation has to come before drawing:
 * Render triggers it itself, while RenderMultiple relies on it having run. The meshes are cached
 * on load, and a message clears them from the cache when they are deleted.
 */
#include "runtime/particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/mesh/SharedMeshData.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr int kStackRenderers = 24;
// Has to name the same five channels that QuadLayout fills, since DrawList passes both to one
// draw.
constexpr ChannelMask kQuadChannels = kChannelMaskPosition | kChannelMaskNormal | kChannelMaskColor |
                                      kChannelMaskTexCoord0 | kChannelMaskTangent;

ParticleSystemRenderer* AsParticleRenderer(BaseRenderer* renderer)
{
    // Batches arrive as base pointers, so the type tag is checked before the cast. Null and other
    // kinds of renderer give null, which the loops over a batch skip.
    if (renderer == nullptr || renderer->GetRendererType() != kRendererParticleSystem)
        return nullptr;
    return static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderer));
}

VertexChannelsLayout QuadLayout()
{
    // All channels are interleaved in one stream: position at byte 0, normal at 12, a four-byte
    // colour at 24, texture coordinates at 28 and the tangent from 36 to 52. The vertices written
    // by the geometry jobs and kParticleQuadStride have to agree with this.
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 24, kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 28, kChannelFormatFloat, 2};
    layout.channels[kVertexChannelTangent] = ChannelInfo{0, 36, kChannelFormatFloat, 4};
    return layout;
}

void HandleMeshDeleted(Object* receiver, int, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(static_cast<Mesh*>(data.pointerValue));
}

} // namespace

IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer, &ParticleSystemRendererClassInitialize, nullptr,
                       &ParticleSystemRendererClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRendererClassInitialize()
{
    AddMessageHandler(ParticleSystemRenderer::kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted,
                      MessageIdentifier::kNoParameter);
    GlobalCallbacks::Get().visibleRenderersByType[kRendererParticleSystem].Register(
        &ParticleSystemRenderer::WillRender);
}

void ParticleSystemRendererClassCleanup()
{
    GlobalCallbacks::Get().visibleRenderersByType[kRendererParticleSystem].Unregister(
        &ParticleSystemRenderer::WillRender);
}

bool GetParticleRendererInfo(const ParticleSystem& system, ParticleRendererInfo& out)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    auto* renderer = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
    // On false, out stays as the caller passed it, including its present flag.
    if (renderer == nullptr)
        return false;
    const ParticleRendererSettings& s = renderer->GetSettings();
    out.present = true;
    out.renderMode = s.renderMode;
    out.velocityScale = s.velocityScale;
    out.lengthScale = s.lengthScale;
    out.largestMeshExtent = s.largestMeshExtent;
    out.pivot = s.pivot;
    return true;
}

void SetParticleRendererBounds(ParticleSystem& system, const AABB& bounds)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    if (auto* renderer =
            gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr)
        renderer->SetWorldBounds(bounds);
}

bool IsParticleRendererInScene(const ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    auto* renderer = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
    return renderer != nullptr && renderer->IsInScene();
}

bool AddParticleRenderer(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    // True also covers having nothing to do: no game object, or a renderer that is already there.
    // False means that adding one failed, which is reported against the system.
    if (gameObject == nullptr || gameObject->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return true;
    EngineString error;
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        AddComponentWithRequirements(*gameObject, ParticleSystemRenderer::kClassID, nullptr, error));
    if (renderer == nullptr)
    {
        ReportMessage(error.c_str(), 0, "", 0, 4, system.GetInstanceID());
        return false;
    }
    renderer->SetMaterialAt(0, 0);
    return true;
}

bool CopyParticleMeshIndices(const uint16_t* source, uint32_t count, GfxPrimitiveType topology,
                             uint32_t vertexCount, dynamic_array<uint16_t>& out)
{
    // The result is a plain triangle list. A null source, or a topology other than triangles and
    // strips, leaves it empty and still counts as success.
    out.clear();
    if (source == nullptr)
        return true;
    // The integer division drops an incomplete last triangle: 8 indices keep 8 / 3 * 3 = 6.
    if (topology == kPrimitiveTriangles)
        out.assign(source, source + count / 3 * 3);
    else if (topology == kPrimitiveTriangleStrip)
        for (uint32_t i = 2; i < count; ++i)
        {
            uint16_t a = source[i - 2], b = source[i - 1], c = source[i];
            // Strips repeat indices to join separate pieces. Such triangles have no area and are
            // left out.
            if (a == b || b == c || a == c)
                continue;
            uint16_t triangle[3] = {a, b, c};
            // Every second triangle of a strip winds the other way, and the swap turns it back:
            // the strip 0, 1, 2, 3 becomes 0, 1, 2 and 2, 1, 3.
            if (i & 1)
                std::swap(triangle[0], triangle[1]);
            out.insert(out.end(), triangle, triangle + 3);
        }
    // An index past the vertices would reach the device.
    for (uint16_t index : out)
        if (index >= vertexCount)
        {
            // One bad index rejects the whole list, so that false never comes with a partly usable
            // result.
            out.clear();
            return false;
        }
    return true;
}

bool GetParticleCameraView(Camera* camera, ParticleCameraView& out)
{
    // A null camera, as Render passes it, stands for the registry's current one. If that is
    // missing too, the result is false and out is not written.
    if (camera == nullptr)
        if (CameraRegistry* registry = GetCameraRegistryPtr())
            camera = PPtr<Camera>(registry->GetCurrentCameraID()).Get();
    if (camera == nullptr)
        return false;
    out.worldToCamera = camera->GetWorldToCameraMatrix();
    out.worldToClip = camera->GetWorldToClipMatrix();
    out.velocity = camera->GetVelocity();
    out.cullingMask = camera->GetCullingMask();
    out.farClip = camera->GetFar();
    out.orthographic = camera->GetOrthographic();
    Rectf rect = camera->GetPixelRect();
    bool ok = true;
    // The view width is the world distance between two corners of the pixel rectangle, both taken
    // at the far clip distance, so the same code serves perspective and orthographic cameras.
    Vector3f left = camera->ScreenToWorldPoint(Vector3f(rect.x, rect.y, out.farClip), &ok);
    Vector3f right = camera->ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, out.farClip), &ok);
    out.viewWidth = Magnitude(right - left);
    return true;
}

// Each list node carries this object as its owner, so a mesh's user list leads back to the
// renderer. There is one node per mesh slot because a node can sit in only one list at a time.
ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererParticleSystem), m_MeshUsers{
                                                          ListNode<Object>(this), ListNode<Object>(this),
                                                          ListNode<Object>(this), ListNode<Object>(this)}
{
    for (dynamic_array<uint16_t>& indices : m_MeshIndices)
        indices.set_label(kMemDynamicArray);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Settings.renderMode, "m_RenderMode");
    transfer.Transfer(m_Settings.sortMode, "m_SortMode");
    transfer.Transfer(m_Settings.minParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_Settings.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Settings.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Settings.velocityScale, "m_VelocityScale");
    transfer.Transfer(m_Settings.lengthScale, "m_LengthScale");
    transfer.Transfer(m_Settings.sortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Settings.normalDirection, "m_NormalDirection");
    transfer.Transfer(m_Settings.renderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Settings.pivot, "m_Pivot", 0x200000);
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    // Values just read may be out of range and are corrected at once. Writing leaves them alone.
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}
INSTANTIATE_OBJECT_TRANSFER(ParticleSystemRenderer)

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_Settings = ParticleRendererSettings();
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = nullptr;
    m_Bounds = AABB(Vector3f::zero, Vector3f::zero);
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleRendererSettings& s = m_Settings;
    s.minParticleSize = ClampAtLeast(s.minParticleSize, 0.0f);
    // Uses the minimum after its own correction, so the order of these two lines matters: minimum
    // 0.3 with maximum 0.1 ends as 0.3 for both.
    s.maxParticleSize = ClampAtLeast(s.maxParticleSize, s.minParticleSize);
    s.normalDirection = ClampBetween(s.normalDirection, 0.0f, 1.0f);
    // Damaged data: modes past the known ones draw as the default.
    if (s.renderMode > kParticleMesh)
        s.renderMode = kParticleBillboard;
    if (s.sortMode > kParticleSortYoungestOnTop)
        s.sortMode = kParticleSortNone;
    if (s.renderAlignment < 0 || s.renderAlignment > kParticleAlignEmitterAxes)
        s.renderAlignment = kParticleAlignCameraPlane;
    // A NaN or an infinity would spread into whatever is computed from these settings, so it
    // becomes 0.
    for (float* value : {&s.cameraVelocityScale, &s.velocityScale, &s.lengthScale, &s.sortingFudge})
        if (!std::isfinite(*value))
            *value = 0.0f;
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(s.pivot[a]))
            s.pivot[a] = 0.0f;
}

void ParticleSystemRenderer::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // The cache is not part of the transferred data but derived from m_Meshes, so each load builds
    // it again.
    RebuildMeshCache();
}

void ParticleSystemRenderer::ReleaseOnMainThread()
{
    // The nodes are members of this object. Left linked, they would leave the meshes' user lists
    // pointing into a destroyed renderer.
    for (ListNode<Object>& node : m_MeshUsers)
        node.RemoveFromList();
    Super::ReleaseOnMainThread();
}

void ParticleSystemRenderer::RebuildMeshCache()
{
    m_Settings.largestMeshExtent = 0.0f;
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        m_CachedMeshes[j] = nullptr;
        m_MeshUsers[j].RemoveFromList();
        m_MeshIndices[j].clear();
    }
    int k = 0;
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        // Usable meshes are packed to the front: if just slots 0 and 2 hold one, they are cached
        // at 0 and 1. PrepareGeometryBatch depends on this, as it tests entry 0 and stops at the
        // first empty one. A mesh has to have exactly one submesh to be used.
        Mesh* mesh = m_Meshes[j].Get();
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        // A rejected mesh leaves its index list empty and k unchanged, so the next usable mesh
        // takes the same slot.
        if (!CopyParticleMeshIndices(mesh->GetSubMeshIndexPointer(0), subMesh.indexCount, subMesh.topology,
                                     mesh->GetVertexCount(), m_MeshIndices[k]))
            continue;
        m_CachedMeshes[k] = mesh;
        if (!m_MeshUsers[k].IsInList())
            mesh->AddUser(m_MeshUsers[k]);
        // The length of the extent vector, largest over the cached meshes: an extent of (1, 2, 2)
        // counts as 3.
        m_Settings.largestMeshExtent =
            std::max(m_Settings.largestMeshExtent, Magnitude(mesh->GetBounds().m_Extent));
        ++k;
    }
}

void ParticleSystemRenderer::OnMeshDeleted(Mesh* mesh)
{
    // The loop goes on after a match because the same mesh may be assigned to several slots.
    for (int j = 0; j < kMaxMeshes; ++j)
        if (m_CachedMeshes[j] == mesh)
        {
            m_CachedMeshes[j] = nullptr;
            m_MeshUsers[j].RemoveFromList();
            m_MeshIndices[j].clear();
        }
}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

void ParticleSystemRenderer::SetWorldBounds(const AABB& bounds)
{
    m_Bounds = bounds;
    // Marks the stored boxes as stale, so that UpdateTransformInfo derives them again from the new
    // bounds.
    MarkBoundsDirty();
    MarkTransformDirty();
    if (IsInScene())
        SetPendingSceneUpdate(true);
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    Transform* transform = GetBoundsTransform();
    if (transform != nullptr)
        m_TransformType = transform->GetWorldMatrixCached(m_WorldMatrix);
    else
    {
        m_WorldMatrix = Matrix4x4f::identity;
        m_TransformType = 0;
    }
    // The particle bounds are already in world space, so the world box is a plain copy and the
    // local box is the derived one. It encloses the transformed corners and can therefore be
    // larger than the particles need under rotation.
    m_WorldAABB = m_Bounds;
    Matrix4x4f toLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    AABBThroughMatrixByCorners(m_Bounds, toLocal, m_LocalAABB);
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
}

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    // Without a particle system there is nothing to draw, so the renderer leaves the scene instead
    // of being registered.
    if (GetParticleSystem() == nullptr)
    {
        RemoveFromScene();
        return;
    }
    MarkBoundsDirty();
    Renderer::UpdateSceneRegistration();
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Renderer::RendererBecameVisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->OnBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->OnBecameInvisible();
}

void ParticleSystemRenderer::WillRender(BaseRenderer* const* renderers, int32_t count, Camera* camera)
{
    // The batch reads particle counts and storages that running jobs may still write. The call
    // also waits for the last graphics fence, which frees the manager's single fence field for the
    // new one.
    SyncParticleUpdates(true);
    ParticleCameraView view;
    if (count <= 0 || !GetParticleCameraView(camera, view))
        return;
    PrepareGeometryBatch(renderers, count, view);
}

void ParticleSystemRenderer::PrepareGeometryBatch(BaseRenderer* const* renderers, int32_t count,
                                                  const ParticleCameraView& view)
{
    if (count <= 0 || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // The quad arrays have one entry more than the batch has renderers, for the shared index job
    // added after the loop.
    GeometryJobData stackQuads[kStackRenderers + 1], stackMeshes[kStackRenderers];
    ParticleSystemRenderer* stackQuadOwners[kStackRenderers + 1];
    ParticleSystemRenderer* stackMeshOwners[kStackRenderers];
    dynamic_array<GeometryJobData> heapQuads(kMemTempAlloc), heapMeshes(kMemTempAlloc);
    dynamic_array<ParticleSystemRenderer*> heapQuadOwners(kMemTempAlloc), heapMeshOwners(kMemTempAlloc);
    GeometryJobData* quads = stackQuads;
    GeometryJobData* meshes = stackMeshes;
    ParticleSystemRenderer** quadOwners = stackQuadOwners;
    ParticleSystemRenderer** meshOwners = stackMeshOwners;
    if (count > kStackRenderers)
    {
        heapQuads.resize_uninitialized(uint64_t(count) + 1);
        heapMeshes.resize_uninitialized(uint64_t(count));
        heapQuadOwners.resize_uninitialized(uint64_t(count) + 1);
        heapMeshOwners.resize_uninitialized(uint64_t(count));
        quads = heapQuads.data();
        meshes = heapMeshes.data();
        quadOwners = heapQuadOwners.data();
        meshOwners = heapMeshOwners.data();
    }
    const uint32_t quadFence = device.AllocateGeometryJobHandle();
    const uint32_t meshFence = device.AllocateGeometryJobHandle();
    int quadCount = 0, meshCount = 0;
    uint32_t quadOffset = 0, meshVertexOffset = 0, meshIndexOffset = 0, largestQuads = 0;
    for (int r = 0; r < count; ++r)
    {
        ParticleSystemRenderer* renderer = AsParticleRenderer(renderers[r]);
        if (renderer == nullptr)
            continue;
        // Geometry already built for the same matrix and culling mask is used again while its
        // chunk is valid. The matrices are compared bit by bit, so even a tiny camera movement
        // builds new geometry.
        if (vbo.IsHandleValid(renderer->m_Chunk) && renderer->m_CullingMask == view.cullingMask &&
            std::memcmp(renderer->m_WorldToClip, view.worldToClip.GetPtr(), sizeof(float) * 16) == 0)
            continue;
        ParticleSystem* system = renderer->GetParticleSystem();
        uint64_t n = system != nullptr ? system->GetParticleCount() : 0;
        renderer->m_ParticleCount = uint32_t(std::min<uint64_t>(n, UINT32_MAX));
        renderer->m_CullingMask = view.cullingMask;
        std::memcpy(renderer->m_WorldToClip, view.worldToClip.GetPtr(), sizeof(float) * 16);
        // The old handle is dropped before the early exits below, so a renderer that gets no job
        // is not drawn from outdated geometry.
        renderer->m_Chunk = DynamicVBOChunkHandle();
        const bool meshMode = renderer->m_Settings.renderMode == kParticleMesh;
        // Mesh mode needs a first mesh with vertices. Otherwise the zero counts make DrawList pass
        // over this renderer.
        if (meshMode &&
            (renderer->m_CachedMeshes[0] == nullptr || renderer->m_CachedMeshes[0]->GetVertexCount() == 0))
        {
            renderer->m_Layout.meshCount = 0;
            renderer->m_ParticleCount = 0;
            continue;
        }
        if (n == 0)
            continue;
        // The job object has to outlast this loop, so it lives on the heap and holds its own copy
        // of the settings and the values derived from the view.
        auto* job = new ParticleGeometryJob();
        job->renderer = renderer->m_Settings;
        for (int m = 0; m < kMaxMeshes; ++m)
            job->meshes[m] = renderer->m_CachedMeshes[m];
        CaptureParticleSystem(*job, *system);
        FillGeometrySettings(job->renderer, *system, view, job->settings);
        job->attributes.Allocate(n, system->GetUVModule().enabled);
        job->localSpace = system->GetSettings().moveWithTransform;
        // Kept for DrawList, which sets it as the world matrix when it draws mesh particles.
        renderer->m_ParticleToWorld = job->settings.particleToWorld;
        if (meshMode)
        {
            MeshParticleSource sources[kMaxMeshes];
            int usable = 0;
            for (int m = 0; m < kMaxMeshes && renderer->m_CachedMeshes[m] != nullptr; ++m)
                sources[usable++] =
                    MeshParticleSource{renderer->m_CachedMeshes[m], &renderer->m_MeshIndices[m]};
            BuildMeshParticleLayout(sources, usable, system->GetParticles(), job->layout);
            uint32_t stride = job->layout.stride;
            // Mesh renderers with different strides share one chunk, yet DrawList addresses
            // vertices in whole strides. The start is therefore rounded up to a multiple of the
            // stride: with 360 bytes used and a stride of 48, (360 + 47) / 48 * 48 gives 384,
            // which is vertex 8.
            renderer->m_VertexByteOffset =
                stride != 0 ? (meshVertexOffset + stride - 1) / stride * stride : 0;
            renderer->m_IndexByteOffset = meshIndexOffset;
            meshVertexOffset = renderer->m_VertexByteOffset + job->layout.totalVertices * stride;
            meshIndexOffset += job->layout.totalIndices * 2;
            renderer->m_Layout = job->layout;
            // The job gets the address of the renderer's own segments, the ones DrawList turns
            // into draw ranges.
            job->segmentsOut = &renderer->m_Segments;
            GeometryJobData& data = meshes[meshCount];
            data = GeometryJobData();
            data.handle = meshFence;
            data.output = &job->output;
            data.dynamicVBO =
                GeometryJobData::DynamicVBOPart{stride, job->layout.totalVertices, job->layout.totalIndices};
            meshOwners[meshCount++] = renderer;
        }
        else
        {
            job->layout.meshCount = 0;
            renderer->m_Layout.meshCount = 0;
            renderer->m_VertexByteOffset = quadOffset;
            renderer->m_IndexByteOffset = 0;
            // All quad renderers have the same stride, so no rounding is needed. A particle takes
            // four vertices: after a renderer with 10 particles the next one starts 40 strides
            // further on.
            quadOffset += kParticleQuadStride * 4 * uint32_t(n);
            largestQuads = std::max(largestQuads, uint32_t(n));
            GeometryJobData& data = quads[quadCount];
            data = GeometryJobData();
            data.handle = quadFence;
            data.output = &job->output;
            data.dynamicVBO = GeometryJobData::DynamicVBOPart{kParticleQuadStride, uint32_t(4 * n), 0};
            quadOwners[quadCount++] = renderer;
        }
    }
    const bool nativeQuads = GetGraphicsCapabilities().hasNativeQuads;
    int quadJobs = quadCount;
    // Without native quads, each quad is drawn as two triangles with six indices. One extra job
    // supplies indices for all quad renderers, sized for the largest: with 100 and 250 particles
    // it holds 250 * 6 = 1500. The cap at kMaxQuadsPerRange is enough because DrawList starts each
    // range at index byte 0 and moves the base vertex instead.
    if (quadCount > 0 && !nativeQuads)
    {
        auto* indexJob = new ParticleGeometryJob();
        indexJob->indexOnly = true;
        GeometryJobData& data = quads[quadJobs++];
        data = GeometryJobData();
        data.handle = quadFence;
        data.output = &indexJob->output;
        data.dynamicVBO =
            GeometryJobData::DynamicVBOPart{1, 0, 6 * std::min(largestQuads, kMaxQuadsPerRange)};
    }
    if (meshCount > 0)
    {
        // All mesh renderers of the batch share this chunk and are told apart by their stored byte
        // offsets. Quads are scheduled separately because the primitive type applies to a whole
        // call.
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunParticleGeometryJob, meshes, meshCount, kPrimitiveTriangles,
                                              &chunk);
        for (int m = 0; m < meshCount; ++m)
            meshOwners[m]->m_Chunk = chunk;
    }
    device.EndGeometryJob(meshFence);
    if (quadJobs > 0)
    {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunParticleGeometryJob, quads, quadJobs,
                                              nativeQuads ? kPrimitiveQuads : kPrimitiveTriangles, &chunk);
        // Runs to quadCount, not quadJobs: the index job has no owning renderer, and its entry in
        // quadOwners is never set.
        for (int q = 0; q < quadCount; ++q)
            quadOwners[q]->m_Chunk = chunk;
    }
    device.EndGeometryJob(quadFence);
    // The next flushing SyncParticleUpdates waits for this fence. The step through uint32_t keeps
    // a negative value from being sign-extended to 64 bits.
    if (meshCount > 0 || quadJobs > 0)
        SetPendingGraphicsFence(uint64_t(uint32_t(device.InsertCPUFence())));
}

void ParticleSystemRenderer::DrawList(BaseRenderer* const* renderers, int count,
                                      const VertexChannelBindings* channels)
{
    if (count <= 0 || channels == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int r = 0; r < count; ++r)
    {
        ParticleSystemRenderer* renderer = AsParticleRenderer(renderers[r]);
        if (renderer == nullptr || renderer->m_Settings.renderMode != kParticleMesh ||
            renderer->m_ParticleCount == 0 || renderer->m_Layout.meshCount == 0 ||
            !vbo.IsHandleValid(renderer->m_Chunk))
            continue;
        // Mesh particles get a draw call per renderer, since each brings its own matrix, layout
        // and segments.
        device.SetWorldMatrixAndType(renderer->m_ParticleToWorld, 0);
        if (renderer->m_CustomProperties != nullptr)
            device.ApplyPropertySheetShared(renderer->m_CustomProperties);
        const MeshParticleLayout& layout = renderer->m_Layout;
        const MeshParticleSegments& segments = renderer->m_Segments;
        DynamicVBOSubRange ranges[MeshParticleSegments::kMaxSegments];
        int rangeCount = 0;
        uint32_t vertexBefore = 0, indexBefore = 0;
        uint32_t firstVertex = layout.stride != 0 ? renderer->m_VertexByteOffset / layout.stride : 0;
        for (int s = 0; s < segments.count && s < MeshParticleSegments::kMaxSegments; ++s)
        {
            DynamicVBOSubRange& range = ranges[rangeCount];
            range.firstVertex = firstVertex + vertexBefore;
            range.baseVertex = range.firstVertex;
            // The segments store running ends, so each range is a difference: vertex ends of 60000
            // and 90000 give ranges of 60000 and 30000 vertices, the second starting 60000 after
            // firstVertex. Index ends work the same way, with two bytes per index.
            range.vertexCount = segments.endVertex[s] - vertexBefore;
            range.firstIndexByte = renderer->m_IndexByteOffset + indexBefore * 2;
            range.indexCount = segments.endIndex[s] - indexBefore;
            vertexBefore = segments.endVertex[s];
            indexBefore = segments.endIndex[s];
            // An empty segment is dropped by letting the next range overwrite it. The running ends
            // have already moved on by then.
            if (range.indexCount != 0)
                ++rangeCount;
        }
        if (rangeCount > 0)
            vbo.DrawChunk(renderer->m_Chunk, *channels, layout.channelMask, layout.declaration, ranges,
                          rangeCount);
    }
    // The mesh pass leaves the last renderer's matrix set, while quads are drawn under the
    // identity.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    // Quads: one draw per chunk, so that renderers whose geometry came from
    // another batch of the frame are drawn from their own chunk.
    const bool nativeQuads = GetGraphicsCapabilities().hasNativeQuads;
    VertexDeclaration* declaration = device.GetVertexDeclaration(QuadLayout());
    dynamic_array<DynamicVBOSubRange> ranges(kMemTempAlloc);
    dynamic_array<uint8_t> drawn(kMemTempAlloc);
    drawn.resize_initialized(uint64_t(count), 0);
    for (int r = 0; r < count; ++r)
    {
        ParticleSystemRenderer* first = AsParticleRenderer(renderers[r]);
        if (drawn[uint64_t(r)] || first == nullptr || first->m_Settings.renderMode == kParticleMesh ||
            first->m_ParticleCount == 0 || !vbo.IsHandleValid(first->m_Chunk))
            continue;
        ranges.clear();
        for (int o = r; o < count; ++o)
        {
            ParticleSystemRenderer* renderer = AsParticleRenderer(renderers[o]);
            // Starting at r is enough, as an earlier entry with this chunk would already have
            // collected this one. Since id and frame both have to match, the validity check on the
            // first handle holds for the whole group.
            if (drawn[uint64_t(o)] || renderer == nullptr ||
                renderer->m_Settings.renderMode == kParticleMesh || renderer->m_ParticleCount == 0 ||
                renderer->m_Chunk.id != first->m_Chunk.id || renderer->m_Chunk.frame != first->m_Chunk.frame)
                continue;
            drawn[uint64_t(o)] = 1;
            if (renderer->m_CustomProperties != nullptr)
                device.ApplyPropertySheetShared(renderer->m_CustomProperties);
            uint32_t offset = renderer->m_VertexByteOffset;
            for (uint32_t left = renderer->m_ParticleCount; left > 0;)
            {
                // A renderer with more quads than one range may hold is split. With twice the
                // limit plus 5 particles it gets three ranges, the last with 5 quads: 20 vertices
                // and, without native quads, 30 indices.
                uint32_t c = std::min(left, kMaxQuadsPerRange);
                DynamicVBOSubRange range;
                range.firstVertex = offset / kParticleQuadStride;
                // Indexed ranges all reuse the same indices from byte 0, and the base vertex
                // shifts them to the range's own vertices. Native quads use no indices, so
                // firstVertex alone places the range.
                range.baseVertex = nativeQuads ? 0 : range.firstVertex;
                range.vertexCount = 4 * c;
                range.firstIndexByte = 0;
                range.indexCount = nativeQuads ? 0 : 6 * c;
                ranges.push_back(range);
                offset += 4 * kParticleQuadStride * c;
                left -= c;
            }
        }
        if (!ranges.empty())
            vbo.DrawChunk(first->m_Chunk, *channels, kQuadChannels, declaration, ranges.data(),
                          int(ranges.size()));
    }
}

void ParticleSystemRenderer::Render(int, const VertexChannelBindings* channels)
{
    BaseRenderer* self = this;
    // Runs the same callbacks as a visible batch, with this renderer as the sole entry and a null
    // camera, so that WillRender falls back to the current one. This must precede DrawList, which
    // needs a valid chunk.
    GlobalCallbacks::Get().visibleRenderersByType[kRendererParticleSystem].Invoke(
        &self, int32_t(1), static_cast<Camera*>(nullptr));
    DrawList(&self, 1, channels);
}

void ParticleSystemRenderer::RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels)
{
    dynamic_array<BaseRenderer*> list(kMemTempAlloc);
    for (int e = 0; e < batch.count; ++e)
        list.push_back(batch.entries[e].renderer);
    // Nothing is prepared here: entries without a valid chunk from an earlier will-render callback
    // are left out of the drawing.
    DrawList(list.data(), int(list.size()), channels);
}
