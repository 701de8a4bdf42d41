/*
 * Turns an object's movement into a ring of timed position samples and draws them as a
 * camera-facing triangle strip. Each scene update runs UpdateTrail, which drops expired samples at
 * the tail, may add one at the head, and asks for the next update. For visible trails, a
 * registered callback copies the points into job records, and the jobs write the strips into one
 * shared dynamic-buffer chunk. The draw methods pick ranges of that chunk, so the build for a view
 * has to come first: Render triggers it itself, while RenderMultiple relies on a chunk that is
 * already there.
 */
#include "runtime/graphics/renderers/TrailRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
// Has to name the same three channels that TrailVertexLayout describes, because both go into the
// same DrawChunk call.
constexpr ChannelMask kTrailChannels = kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0;
constexpr uint32_t kTrailVertexStride = sizeof(TrailStripVertex);
// Up to this many samples, AddSample unrolls the ring through the stack and needs no temporary
// heap memory.
constexpr int kStackSamples = 124;
constexpr int kStackTrailJobs = 24;
constexpr int kStackDrawRanges = 99;
// A negative delay: destroyed at the next processing of delayed calls.
constexpr float kAutodestructDelay = -100.0f;

ITrailCameraViews g_NoTrailCameraViews;
// Never null: SetTrailCameraViews swaps a null for the default object, so
// BuildVisibleTrailGeometry can call through it without a test.
ITrailCameraViews* g_TrailCameraViews = &g_NoTrailCameraViews;

void TrailOnTransformChanged(Object* receiver, int, MessageData&)
{
    // The cast is unchecked; it holds because the handler is registered for the class ID of
    // TrailRenderer.
    static_cast<TrailRenderer*>(receiver)->OnTransformChanged();
}

// Picks trails out of a renderer list by their type tag. Null entries and other renderer types
// give null, which the callers skip.
TrailRenderer* AsTrail(BaseRenderer* renderer)
{
    if (renderer == nullptr || renderer->GetRendererType() != kRendererTrail)
        return nullptr;
    return static_cast<TrailRenderer*>(static_cast<Renderer*>(renderer));
}

// The offsets follow TrailStripVertex: a 12-byte position at 0, a 4-byte colour at 12 and an
// 8-byte uv at 16, together 24 bytes. A change to that struct has to be repeated here.
VertexChannelsLayout TrailVertexLayout()
{
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    return layout;
}

// The trail's range of its chunk: the strip from the object through every
// sample but the oldest (whose pair is built but not drawn).
DynamicVBOSubRange TrailRange(const TrailRenderer& trail)
{
    DynamicVBOSubRange range;
    // A trail of three samples behind one that took 192 bytes starts at vertex 192 / 24 = 8 and
    // draws 2 * 3 = 6 of its 8 built vertices.
    range.firstVertex = trail.GetChunkByteOffset() / kTrailVertexStride;
    range.vertexCount = uint32_t(2 * trail.GetSampleCount());
    return range;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(TrailRenderer, &TrailRendererClassInitialize, nullptr, &TrailRendererClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

void TrailRendererClassInitialize()
{
    AddMessageHandler(TrailRenderer::kClassID, kOnTransformChanged, &TrailOnTransformChanged,
                      MessageIdentifier::kIntParameter);
    GlobalCallbacks::Get().visibleRenderersByType[kRendererTrail].Register(
        &TrailRenderer::BuildVisibleTrailGeometry);
}

void TrailRendererClassCleanup()
{
    // Has to name the same function as the Register call, or the callback would stay in the list
    // after the class is cleaned up.
    GlobalCallbacks::Get().visibleRenderersByType[kRendererTrail].Unregister(
        &TrailRenderer::BuildVisibleTrailGeometry);
}

void SetTrailCameraViews(ITrailCameraViews* views)
{
    g_TrailCameraViews = views != nullptr ? views : &g_NoTrailCameraViews;
}

template <class TransferFunction> void TrailGradient::Transfer(TransferFunction& transfer)
{
    // The keys are stored one by one under these literal names, brackets included, so renaming one
    // loses the stored colour. If kTrailColorKeyCount grows, add names as well: missing
    // initialisers would be null pointers.
    static const char* const kKeyNames[kTrailColorKeyCount] = {"m_Color[0]", "m_Color[1]", "m_Color[2]",
                                                               "m_Color[3]", "m_Color[4]"};
    for (int k = 0; k < kTrailColorKeyCount; ++k)
        transfer.Transfer(keys[k], kKeyNames[k]);
}

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererTrail), m_Points(label)
{
    // The constructor makes the last key opaque too; the fade to transparent at the old end comes
    // from Reset or from stored data.
    for (ColorRGBA& key : m_Colors.keys)
        key = ColorRGBA(255, 255, 255, 255);
}

TrailRenderer::~TrailRenderer() = default;

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Time, "m_Time", 0x800);
    transfer.Transfer(m_StartWidth, "m_StartWidth", 0x800);
    transfer.Transfer(m_EndWidth, "m_EndWidth", 0x800);
    transfer.Transfer(m_Colors, "m_Colors", 0x800);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // Reading data with autodestruction off also disarms the trail. If the option is turned on
    // later, the trail has to reach two samples again before it can destroy its object.
    if constexpr (TransferFunction::IsReading())
        if (!m_Autodestruct)
            m_Armed = false;
}
INSTANTIATE_OBJECT_TRANSFER(TrailRenderer)

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int k = 0; k < kTrailColorKeyCount - 1; ++k)
        m_Colors.keys[k] = ColorRGBA(255, 255, 255, 255);
    // White with zero alpha at the oldest end, so a reset trail fades out along its length.
    m_Colors.keys[kTrailColorKeyCount - 1] = ColorRGBA(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Makes the next UpdateTrail take a first sample even if the object has not moved since.
    m_Moved = true;
    m_Points.clear_dealloc();
    // The indices have to be cleared together with the array. With count and size both 0,
    // AddSample takes its growing branch; a stale count would lead to a modulo by zero.
    m_Head = m_Tail = m_Count = 0;
}

// Only raises a flag. The position is read later in UpdateTrail, so several moves between two
// updates give at most one sample.
void TrailRenderer::OnTransformChanged()
{
    Renderer::OnTransformChanged();
    m_Moved = true;
}

// Walks back from the head and wraps. With size 4, head 1 and i = 3, (1 - 3) % 4 is -2 in C++, and
// adding 4 gives slot 2. The index must be below m_Count; an empty ring would divide by zero.
const TrailPoint& TrailRenderer::GetSample(int i) const
{
    const int size = int(m_Points.size());
    return m_Points[uint64_t(((m_Head - i) % size + size) % size)];
}

void TrailRenderer::UpdateSceneRegistration()
{
    Renderer::UpdateSceneRegistration();
    // The trail's clock is the game time, or 0 when there is no time manager.
    TimeManager* time = GetTimeManagerPtr();
    UpdateTrail(time != nullptr ? float(time->GetCurTime()) : 0.0f);
}

// Puts a sample after the head, reusing a free slot if there is one and growing the ring
// otherwise. It does not check distance or age; UpdateTrail does that first.
void TrailRenderer::AddSample(const Vector3f& position, float now)
{
    const int size = int(m_Points.size());
    if (m_Count == size)
    {
        // Every slot is alive: the ring grows by one, oldest sample first.
        TrailPoint stackScratch[kStackSamples];
        dynamic_array<TrailPoint> heapScratch(kMemTempAlloc);
        TrailPoint* scratch = stackScratch;
        if (m_Count > kStackSamples)
        {
            heapScratch.resize_uninitialized(uint64_t(m_Count));
            scratch = heapScratch.data();
        }
        // The live samples may wrap around the end, so they are copied out in age order before
        // being written back from slot 0. With size 3 and tail 1, slots 1, 2, 0 become 0, 1, 2 and
        // the new sample goes to slot 3.
        for (int i = 0; i < m_Count; ++i)
            scratch[i] = m_Points[uint64_t((m_Tail + i) % size)];
        // Doubling the capacity (0, 1, 2, 4, 8) keeps reallocations rare, although the size itself
        // grows by one slot at a time.
        if (m_Points.size() == m_Points.capacity())
            m_Points.reserve(std::max<uint64_t>(1, m_Points.capacity() * 2));
        m_Points.push_back(TrailPoint{});
        for (int i = 0; i < m_Count; ++i)
            m_Points[uint64_t(i)] = scratch[i];
        m_Tail = 0;
        m_Head = m_Count;
    }
    else
        m_Head = (m_Head + 1) % size;
    ++m_Count;
    m_Points[uint64_t(m_Head)] = TrailPoint{position, now};
}

void TrailRenderer::UpdateTrail(float now)
{
    // Samples are stored in time order, so expiry can stop at the first one that is still young
    // enough. With m_Time 5, a sample taken at 10 goes once now is above 15.
    while (m_Count > 0 && now > m_Points[uint64_t(m_Tail)].time + m_Time)
    {
        m_Tail = (m_Tail + 1) % int(m_Points.size());
        --m_Count;
    }
    if (m_Moved)
    {
        Transform* transform = GetBoundsTransform();
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        // Compares squared lengths to avoid a square root: a minimum of 0.1 means more than 0.01
        // here. The empty test has to come first, since without samples the head slot holds no
        // valid position.
        if (m_Count == 0 || SqrMagnitude(position - m_Points[uint64_t(m_Head)].position) >
                                m_MinVertexDistance * m_MinVertexDistance)
            AddSample(position, now);
        if (m_Count > 0)
        {
            // Ribbon edges lie half the local width from the path, and that width runs between the
            // start and end widths, so half the larger one covers both.
            const float h = std::max(m_StartWidth, m_EndWidth) * 0.5f;
            const Vector3f& newest = m_Points[uint64_t(m_Head)].position;
            const Vector3f half(h, h, h);
            m_BoundsMin = Min(m_BoundsMin, newest - half);
            m_BoundsMax = Max(m_BoundsMax, newest + half);
        }
        MarkBoundsDirty();
    }
    // Armed once the trail has had two samples. Without this, a new object with autodestruction
    // would be destroyed on its first update, before it had moved.
    if (m_Count > 1)
        m_Armed = true;
    else if (m_Autodestruct && m_Armed && IsPlayModeActive())
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            DestroyObjectDelayed(gameObject, kAutodestructDelay);
    }
    // Asked for on each update, moved or not, because samples must go on expiring while the object
    // stands still.
    SetPendingSceneUpdate(true);
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    Transform* transform = GetBoundsTransform();
    if (transform != nullptr)
        m_TransformType = transform->GetWorldMatrixCached(m_WorldMatrix);
    else
    {
        m_WorldMatrix = Matrix4x4f::identity;
        m_TransformType = 0;
    }
    // The bounds are already in world space, so the world box needs no transform; only the local
    // box is derived from it.
    const Vector3f centre = (m_BoundsMin + m_BoundsMax) * 0.5f;
    const Vector3f extent = (m_BoundsMax - m_BoundsMin) * 0.5f;
    m_WorldAABB = AABB(centre, extent);
    // The local box: the world box in the space of the transform's position
    // and rotation, scale left out.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Quaternionf inverse =
        Inverse(transform != nullptr ? transform->GetRotation() : Quaternionf::identity);
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(inverse, rotation);
    Vector3f localExtent;
    // Taking absolute values of the rotation gives the axis-aligned box that encloses the turned
    // one. A quarter turn about z makes extent (2, 1, 0) into (1, 2, 0); signed terms could cancel
    // and shrink it.
    for (int row = 0; row < 3; ++row)
        localExtent[row] = std::fabs(rotation.Get(row, 0)) * extent.x +
                           std::fabs(rotation.Get(row, 1)) * extent.y +
                           std::fabs(rotation.Get(row, 2)) * extent.z;
    m_LocalAABB = AABB(RotateVectorByQuat(inverse, centre - position), localExtent);
}

void TrailRenderer::BuildVisibleTrailGeometry(BaseRenderer* const* renderers, int32_t count, Camera* camera)
{
    TrailCameraView view;
    // These tests come before a job handle is allocated, so an early return has nothing to give
    // back.
    if (count <= 0 || !g_TrailCameraViews->GetCameraView(camera, view) || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();

    GeometryJobData stackJobs[kStackTrailJobs];
    TrailStripJob stackRecords[kStackTrailJobs];
    TrailRenderer* stackTrails[kStackTrailJobs];
    dynamic_array<GeometryJobData> heapJobs(kMemTempAlloc);
    dynamic_array<TrailStripJob> heapRecords(kMemTempAlloc);
    dynamic_array<TrailRenderer*> heapTrails(kMemTempAlloc);
    GeometryJobData* jobs = stackJobs;
    TrailStripJob* records = stackRecords;
    TrailRenderer** rebuilt = stackTrails;
    if (count > kStackTrailJobs)
    {
        heapJobs.resize_uninitialized(uint64_t(count));
        heapRecords.resize_uninitialized(uint64_t(count));
        heapTrails.resize_uninitialized(uint64_t(count));
        jobs = heapJobs.data();
        records = heapRecords.data();
        rebuilt = heapTrails.data();
    }

    const uint32_t handle = device.AllocateGeometryJobHandle();
    int jobCount = 0;
    uint32_t byteOffset = 0;
    for (int i = 0; i < count; ++i)
    {
        TrailRenderer* trail = AsTrail(renderers[i]);
        if (trail == nullptr)
            continue;
        // The cached strip is kept only if the handle is still valid and both the culling mask and
        // the matrix match. The matrix is compared byte by byte, so the smallest camera move
        // causes a rebuild.
        if (vbo.IsHandleValid(trail->m_Chunk) && trail->m_ChunkCullingMask == view.cullingMask &&
            std::memcmp(trail->m_ChunkWorldToClip, view.worldToClip.GetPtr(), sizeof(float) * 16) == 0)
            continue; // built for this view already
        if (trail->m_Count < 2)
            continue;
        // One point more than there are samples, for the object's present position. Three samples
        // give 4 points, 8 vertices and 192 bytes.
        const int points = trail->m_Count + 1;
        TrailStripJobData* data = CreateTrailStripJobData(points);
        std::copy(trail->m_Colors.keys, trail->m_Colors.keys + kTrailColorKeyCount, data->colors);
        data->worldToCamera = view.worldToCamera;
        data->cameraToWorld = view.cameraToWorld;
        data->startWidth = trail->m_StartWidth;
        data->endWidth = trail->m_EndWidth;
        Vector3f* positions = GetTrailStripPoints(data);
        Transform* transform = trail->GetBoundsTransform();
        // Starting at the live position keeps the ribbon attached to the object while it is still
        // closer to the last sample than the minimum distance.
        positions[0] = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        for (int s = 0; s < trail->m_Count; ++s)
            positions[s + 1] = trail->GetSample(s).position;

        // The job gets a pointer into records, so that array has its full size before the loop and
        // must outlive the EndGeometryJob call. The job frees data itself.
        records[jobCount] = TrailStripJob{GeometryJobOutput(), data};
        GeometryJobData& job = jobs[jobCount];
        job = GeometryJobData();
        job.handle = handle;
        job.output = &records[jobCount].output;
        job.dynamicVBO = GeometryJobData::DynamicVBOPart{kTrailVertexStride, uint32_t(2 * points), 0};
        // Offsets add up in job order, since the strips lie one behind the other in the shared
        // chunk. TrailRange turns this offset into a first vertex.
        trail->m_ChunkByteOffset = byteOffset;
        std::memcpy(trail->m_ChunkWorldToClip, view.worldToClip.GetPtr(), sizeof(float) * 16);
        trail->m_ChunkCullingMask = view.cullingMask;
        rebuilt[jobCount++] = trail;
        byteOffset += uint32_t(2 * points) * kTrailVertexStride;
    }
    if (jobCount > 0)
    {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&TrailStripGeometryJob, jobs, jobCount, kPrimitiveTriangleStrip,
                                              &chunk);
        // The handle is known only after scheduling, so the rebuilt trails get it in a second
        // loop.
        for (int j = 0; j < jobCount; ++j)
            rebuilt[j]->m_Chunk = chunk;
    }
    // Waits for the jobs and commits the chunk; with nothing rebuilt it only
    // gives the handle back.
    device.EndGeometryJob(handle);
}

void TrailRenderer::Render(int, const VertexChannelBindings* channels)
{
    if (m_Count < 2 || channels == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    // The strip's vertices are already in world space, so the object's own matrix must not be
    // applied again.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    BaseRenderer* self = this;
    // Runs the build callback for this one trail; the null camera stands for the one rendering
    // now. A trail already built for that view keeps its chunk.
    GlobalCallbacks::Get().visibleRenderersByType[kRendererTrail].Invoke(&self, int32_t(1),
                                                                         static_cast<Camera*>(nullptr));
    if (m_CustomProperties != nullptr)
        device.ApplyPropertySheetShared(m_CustomProperties);
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Still invalid when the callback found no camera view to build for; then there is nothing to
    // draw.
    if (!vbo.IsHandleValid(m_Chunk))
        return;
    const DynamicVBOSubRange range = TrailRange(*this);
    vbo.DrawChunk(m_Chunk, *channels, kTrailChannels, device.GetVertexDeclaration(TrailVertexLayout()),
                  &range, 1);
}

// Draws a batch in one call and builds nothing: the trails need chunks from an earlier
// BuildVisibleTrailGeometry call.
void TrailRenderer::RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels)
{
    if (batch.count <= 0 || channels == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBOSubRange stackRanges[kStackDrawRanges];
    dynamic_array<DynamicVBOSubRange> heapRanges(kMemTempAlloc);
    DynamicVBOSubRange* ranges = stackRanges;
    if (batch.count > kStackDrawRanges)
    {
        heapRanges.resize_uninitialized(uint64_t(batch.count));
        ranges = heapRanges.data();
    }
    int rangeCount = 0;
    const DynamicVBOChunkHandle* chunk = nullptr;
    for (int e = 0; e < batch.count; ++e)
    {
        TrailRenderer* trail = AsTrail(batch.entries[e].renderer);
        if (trail == nullptr || trail->m_Count < 2)
            continue;
        // The first drawable trail supplies the chunk for the whole batch, so the ranges of the
        // others must refer to that same chunk.
        if (chunk == nullptr)
            chunk = &trail->m_Chunk;
        if (trail->m_CustomProperties != nullptr)
            device.ApplyPropertySheetShared(trail->m_CustomProperties);
        ranges[rangeCount++] = TrailRange(*trail);
    }
    // With no range, chunk is still null, so the count has to be tested before the handle is
    // dereferenced.
    if (rangeCount == 0 || !device.GetDynamicVBO().IsHandleValid(*chunk))
        return;
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    device.GetDynamicVBO().DrawChunk(*chunk, *channels, kTrailChannels,
                                     device.GetVertexDeclaration(TrailVertexLayout()), ranges, rangeCount);
}
