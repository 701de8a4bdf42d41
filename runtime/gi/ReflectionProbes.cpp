/*
 * Keeps the registered reflection probes, renders the realtime ones and mixes up to two cube
 * probes into what a renderer reflects. Update turns every-frame probes into requests, rebuilds
 * the flat cube and planar arrays and then works off the request lists. A request sequence renders
 * faces, filters in two steps and finishes, and the probe holds one pooled pair of render textures
 * until the finish. Renderers read the flat arrays instead of the probes, so a changed probe shows
 * after the next rebuild or finish. Create has to run first; until then GetReflectionProbes
 * returns null.
 */
#include "runtime/gi/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/utility/SpookyHash.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gi/CubemapBlur.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/BuiltinTextures.h"

namespace
{
// Hidden, not saved, not editable: what the manager makes for itself.
constexpr int kProbeHideFlags = 61;
// Bits 0 to 5, one for a cube face: 1 + 2 + 4 + 8 + 16 + 32 = 63.
constexpr int32_t kAllFaces = 63;
// Serves as the floor for overlaps and volumes, which keeps the blend divisions away from zero,
// and as the tolerance on squared weight differences when candidates are sorted.
constexpr float kMinimumWeight = 0.00001f;

ReflectionProbes* g_Probes = nullptr;
// A counter and not a flag, so that a nested probe render does not clear it for the outer one.
int g_RenderingDepth = 0;

int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

bool LinearColorSpace()
{
    return GetActiveColorSpace() == ActiveColorSpace::kLinear;
}

Transform* TransformOf(const ReflectionProbe& probe)
{
    return probe.gameObject != nullptr ? probe.gameObject->QueryComponent<Transform>() : nullptr;
}

Vector4f DecodeValues(const Texture* texture, float intensity)
{
    // Without a texture the plain values are used and the intensity is ignored.
    if (texture == nullptr)
    {
        const HDRDecodeValues values = GetTextureHDRDecodeValues(0, false);
        return Vector4f(values.x, values.y, values.z, values.w);
    }
    // The linear variant needs both a linear project and a texture whose stored colour space is
    // not 0.
    const bool linear = LinearColorSpace() && texture->GetStoredColorSpace() != 0;
    const HDRDecodeValues values =
        GetTextureHDRDecodeValuesWithIntensity(texture->GetUsageMode(), linear, intensity);
    return Vector4f(values.x, values.y, values.z, values.w);
}

TextureID TextureIDOr(const Texture* texture, TextureID fallback)
{
    return texture != nullptr ? texture->GetTextureID() : fallback;
}

float Volume(const Vector3f& extents)
{
    // Extents are half sizes, hence the factor 2 * 2 * 2. Extents (1, 2, 3) give 48, the same as 2
    // * 4 * 6.
    return 8.0f * extents.x * extents.y * extents.z;
}

// The volume two boxes share (0 when they do not overlap).
float IntersectionVolume(const AABB& a, const AABB& b)
{
    const Vector3f low = Max(a.GetMin(), b.GetMin());
    const Vector3f high = Min(a.GetMax(), b.GetMax());
    // A gap on one axis is enough to give -1. Boxes that just touch give 0 instead, and the caller
    // keeps those while it skips negative results.
    if (low.x > high.x || low.y > high.y || low.z > high.z)
        return -1.0f;
    return (high.x - low.x) * (high.y - low.y) * (high.z - low.z);
}

// Shared faces count as inside, so two equal boxes contain each other.
bool Contains(const AABB& outer, const AABB& inner)
{
    const Vector3f oMin = outer.GetMin(), oMax = outer.GetMax();
    const Vector3f iMin = inner.GetMin(), iMax = inner.GetMax();
    return oMin.x <= iMin.x && oMin.y <= iMin.y && oMin.z <= iMin.z && iMax.x <= oMax.x && iMax.y <= oMax.y &&
           iMax.z <= oMax.z;
}

struct Candidate
{
    int32_t index;
    float weight;
    int32_t importance;
    int32_t padding;
};
static_assert(sizeof(Candidate) == 16, "a probe candidate is 16 bytes");

float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Pooled textures are dropped when the active scene changes, and are created again when a probe
// next needs them.
void OnActiveSceneChangedReleaseProbeTargets(int32_t, int32_t)
{
    if (g_Probes != nullptr)
        g_Probes->ReleaseRenderTargets();
}

// Takes the pointer by reference so that the owner's field is null afterwards and a second call
// does nothing.
void DestroyTexture(RenderTexture*& texture)
{
    if (texture != nullptr)
        DestroyObjectUnchecked(texture);
    texture = nullptr;
}
} // namespace

// ---- the probe

Vector3f ReflectionProbe::GetPosition() const
{
    const Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

AABB ReflectionProbe::GetBounds() const
{
    // The box follows the probe's position but not its rotation or scale. Abs keeps the extents
    // positive: a size of (-4, 2, 6) gives extents (2, 1, 3).
    return AABB(GetPosition() + boxOffset, Abs(boxSize) * 0.5f);
}

int32_t ReflectionProbe::GetTexture() const
{
    switch (mode)
    {
    case kModeCustom:
        return customTextureID;
    case kModeRealtime:
        // Until a render has finished, a realtime probe shows the black cube instead of a texture
        // with undefined contents.
        if (realtimeTexture != nullptr && realtimeTextureValid)
            return realtimeTexture->GetInstanceID();
        if (const Cubemap* black = GetBuiltinBlackCube())
            return black->GetInstanceID();
        return 0;
    case kModeBaked:
        return bakedTextureID;
    default:
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Unknown probe mode: %d", mode);
        return 0;
    }
}

// Starts a new render of the probe and returns the frame of the request. How the work is split
// depends on slicing: one immediate request, three queued ones, or eight with the faces apart. An
// unregistered probe gets its frame number but no work.
int32_t ReflectionProbe::RequestRender(int32_t slicing, int32_t targetTexture, bool force)
{
    // A sequence is still under way, so the caller gets the frame of that earlier request and
    // nothing is queued twice.
    if (renderPending && !force)
        return requestFrame;
    renderPending = false;
    // The old sequence's context goes back to the pool rather than being
    // dropped while still marked in use.
    if (context != nullptr)
        context->free = true;
    context = nullptr;
    targetTextureID = targetTexture;

    ReflectionProbes* manager = GetReflectionProbes();
    if (manager != nullptr && manager->IsRegistered(*this))
    {
        using Request = ReflectionProbeUpdateRequest;
        if (slicing == kSliceNone)
        {
            needsUpdate = true;
            if (mode == kModeRealtime)
            {
                // A forced repeat finds the earlier immediate request still waiting and lets it do
                // the work.
                if (!manager->HasImmediateRequest(*this))
                    manager->QueueRequest(Request{Request::kRenderWithBounces, kAllFaces, this}, true);
                renderPending = true;
            }
        }
        else if (slicing == kSliceIndividualFaces)
        {
            // One bit for one face, so face 2 has mask 4. Since an Update runs one queued request,
            // these six and the two filter steps take eight updates.
            for (int32_t face = 0; face < 6; ++face)
                manager->QueueRequest(Request{Request::kRenderFaces, 1 << face, this}, false);
            manager->QueueRequest(Request{Request::kFilterFirst, kAllFaces, this}, false);
            manager->QueueRequest(Request{Request::kFilterFinish, kAllFaces, this}, false);
            renderPending = true;
        }
        else
        {
            // The same sequence with the six faces in one request, which makes three updates.
            manager->QueueRequest(Request{Request::kRenderFaces, kAllFaces, this}, false);
            manager->QueueRequest(Request{Request::kFilterFirst, kAllFaces, this}, false);
            manager->QueueRequest(Request{Request::kFilterFinish, kAllFaces, this}, false);
            renderPending = true;
        }
    }
    requestFrame = CurrentFrame();
    return requestFrame;
}

// ---- the manager

ReflectionProbes::ReflectionProbes()
    : m_Probes(kMemRenderer), m_Contexts(kMemRenderer), m_Immediate(kMemRenderer), m_CubeBounds(kMemRenderer),
      m_CubeData(kMemRenderer), m_PlanarFrames(kMemRenderer), m_PlanarData(kMemRenderer)
{
    // Fills the default data at once, so that renderers asking before the first Update get a valid
    // default reflection.
    RebuildProbeData();
}

ReflectionProbes::~ReflectionProbes()
{
    // Textures are left to object teardown.
    for (ReflectionProbeRenderContext* context : m_Contexts)
        TavroDelete(context, kMemRenderer);
    // The probes are owned elsewhere and may outlive the manager, so their pointers to the deleted
    // contexts are cleared.
    for (ReflectionProbe* probe : m_Probes)
        probe->context = nullptr;
}

void ReflectionProbes::Create()
{
    if (g_Probes != nullptr)
        return;
    g_Probes = TavroNew<ReflectionProbes>(kMemRenderer);
    // Registered with the instance and unregistered in Destroy, before the instance is deleted.
    GlobalCallbacks::Get().activeSceneChanged.Register(&OnActiveSceneChangedReleaseProbeTargets);
}

void ReflectionProbes::Destroy()
{
    if (g_Probes == nullptr)
        return;
    GlobalCallbacks::Get().activeSceneChanged.Unregister(&OnActiveSceneChangedReleaseProbeTargets);
    TavroDelete(g_Probes, kMemRenderer);
    g_Probes = nullptr;
}

ReflectionProbes* GetReflectionProbes()
{
    return g_Probes;
}

int GetReflectionProbeRenderingDepth()
{
    return g_RenderingDepth;
}

void ReflectionProbes::SetDefaultReflection(int32_t cubemapID, float intensity)
{
    m_DefaultReflectionID = cubemapID;
    m_DefaultReflectionIntensity = intensity;
    // The default slot is derived data, so a new default takes effect here and not at the next
    // Update.
    RebuildProbeData();
}

void ReflectionProbes::Register(ReflectionProbe& probe)
{
    // A probe must be in the list once at most, because Unregister erases a single entry. The flat
    // arrays pick it up at the next rebuild.
    if (!IsRegistered(probe))
        m_Probes.push_back(&probe);
}

void ReflectionProbes::Unregister(ReflectionProbe& probe)
{
    ReflectionProbe** at = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (at != m_Probes.end())
        m_Probes.erase(at);
    // Requests hold raw probe pointers, so both lists are purged before the probe can go away.
    auto mentions = [&](const ReflectionProbeUpdateRequest& request) { return request.probe == &probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), mentions), m_Immediate.end());
    m_Queued.erase(std::remove_if(m_Queued.begin(), m_Queued.end(), mentions), m_Queued.end());
    // The context belongs to the pool, so it is marked free for another probe and not deleted.
    if (probe.context != nullptr)
        probe.context->free = true;
    probe.context = nullptr;
    probe.renderPending = false;
    probe.index = -1;
}

bool ReflectionProbes::IsRegistered(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

void ReflectionProbes::QueueRequest(const ReflectionProbeUpdateRequest& request, bool immediate)
{
    if (immediate)
        m_Immediate.push_back(request);
    else
        m_Queued.push_back(request);
}

bool ReflectionProbes::HasImmediateRequest(const ReflectionProbe& probe) const
{
    for (const ReflectionProbeUpdateRequest& request : m_Immediate)
        if (request.probe == &probe)
            return true;
    return false;
}

// Writes the flat arrays anew from the probe list. Cube and planar probes are counted separately,
// so the order cube, planar, cube gives the indices 0, 0 and 1, and an index has meaning just
// together with the probe's type.
void ReflectionProbes::RebuildProbeData()
{
    const size_t count = m_Probes.size();
    m_CubeBounds.clear();
    m_CubeData.clear();
    m_PlanarFrames.clear();
    m_PlanarData.clear();
    // The full count is an upper bound for either kind and avoids growing the arrays in the loop
    // below.
    m_CubeBounds.reserve(count);
    m_CubeData.reserve(count);
    m_PlanarFrames.reserve(count);
    m_PlanarData.reserve(count);

    const Texture* defaultTexture = PPtr<Texture>(m_DefaultReflectionID).Get();
    const Texture* black = GetBuiltinBlackCube();
    // The default cubemap can be unset or gone; the black cube then takes its place.
    const Texture* reflected = defaultTexture != nullptr ? defaultTexture : black;
    ReflectionProbeSample slot;
    slot.cube = TextureIDOr(reflected, 0);
    slot.hdrDecode = DecodeValues(reflected, m_DefaultReflectionIntensity);
    slot.boxCenter = Vector3f(0, 0, 0);
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinite extents make the default reflection reach everywhere. Its position has w = 0, which
    // keeps it out of the box growing in ComputeBlendData, where infinities would produce an
    // undefined centre.
    slot.boxExtents = Vector3f(infinity, infinity, infinity);
    slot.position = Vector4f(0, 0, 0, 0);
    // Both slots get the same sample, so the blend factor makes no difference to the default.
    m_DefaultData.probes[0] = slot;
    m_DefaultData.probes[1] = slot;
    m_DefaultData.blend = 0.0f;

    for (ReflectionProbe* probe : m_Probes)
    {
        int32_t index = -1;
        if (probe->type == ReflectionProbe::kTypePlanar)
        {
            index = int32_t(m_PlanarFrames.size());
            // The empty entry is added first because UpdateProbeEntry writes into an existing
            // element. FinishProbe uses the same function to refresh one probe in place.
            m_PlanarFrames.push_back(PlanarProbeFrame());
            m_PlanarData.push_back(PlanarProbeData());
        }
        else if (probe->type == ReflectionProbe::kTypeCube)
        {
            index = int32_t(m_CubeBounds.size());
            m_CubeBounds.push_back(AABB());
            m_CubeData.push_back(CubeProbeData());
        }
        else
        {
            continue;
        }
        UpdateProbeEntry(*probe, index);
    }
}

void ReflectionProbes::UpdateProbeEntry(ReflectionProbe& probe, int32_t index)
{
    // A probe without an entry, such as one registered since the last rebuild, has nothing to
    // update.
    if (index == -1)
        return;
    const Texture* texture = PPtr<Texture>(probe.GetTexture()).Get();
    probe.index = index;
    Transform* transform = TransformOf(probe);
    const Vector3f position = probe.GetPosition();
    if (probe.type == ReflectionProbe::kTypePlanar)
    {
        const Matrix4x4f world =
            transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
        m_PlanarFrames[index] = PlanarProbeFrame{position, world.GetAxisZ()};
        PlanarProbeData& data = m_PlanarData[index];
        // The floor of 0.01 stops a zero scale from dividing by zero, and a negative scale is
        // raised to it as well.
        data.xAxis = world.GetAxisX() / std::max(scale.x, 0.01f);
        data.yAxis = world.GetAxisY() / std::max(scale.y, 0.01f);
        data.texture = TextureIDOr(texture, GetBuiltinBlackTextureID());
        data.hdrDecode = DecodeValues(texture, probe.intensity);
        return;
    }
    m_CubeBounds[index] = probe.GetBounds();
    CubeProbeData& data = m_CubeData[index];
    // The fallback has to match the dimension of the entry: a black cube here, a flat black
    // texture for planar probes above.
    data.texture = TextureIDOr(texture, GetBuiltinBlackCubeTextureID());
    data.hdrDecode = DecodeValues(texture, probe.intensity);
    data.position = position;
    // Stored as a float because it later becomes the w of the sample's position, where zero means
    // no box projection.
    data.boxProjection = probe.boxProjection ? 1.0f : 0.0f;
    data.importance = probe.importance;
}

bool ReflectionProbes::Update()
{
    // Scheduling comes first so that its requests can run in this same call. The rebuild follows,
    // so they render with the probes' present positions and settings.
    ScheduleEveryFrameProbes();
    RebuildProbeData();
    return ProcessRequests();
}

void ReflectionProbes::ScheduleEveryFrameProbes()
{
    for (ReflectionProbe* probe : m_Probes)
        if (probe->refreshMode == ReflectionProbe::kRefreshEveryFrame &&
            probe->mode == ReflectionProbe::kModeRealtime)
            probe->RequestRender(probe->timeSlicing, 0, false);
}

// Runs the whole immediate list and then at most one queued request, which spreads a sliced render
// over several updates. The result is true just when that queued request was a finishing step;
// immediate work is not reported.
bool ReflectionProbes::ProcessRequests()
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    const int32_t realtime = quality != nullptr && quality->realtimeReflectionProbes ? 1 : 0;
    if (realtime != m_RealtimeProbesSetting)
        m_RealtimeProbesSetting = realtime;
    // With realtime probes off, or no quality level at hand, both lists stay as they are and their
    // requests wait until the setting is on.
    if (m_RealtimeProbesSetting == 0)
        return false;

    // A request may queue more; the immediate list is taken whole first.
    dynamic_array<ReflectionProbeUpdateRequest> immediate(kMemTempAlloc);
    // After the swap, requests added while these run go into the emptied member list and are
    // handled in the next call, so the loop ends.
    immediate.swap(m_Immediate);
    for (const ReflectionProbeUpdateRequest& request : immediate)
        RunRequest(request);

    if (m_Queued.empty())
        return false;
    // Copied by value, because pop_front destroys the element and the type is still needed for the
    // result.
    const ReflectionProbeUpdateRequest request = m_Queued.front();
    m_Queued.pop_front();
    RunRequest(request);
    return request.type == ReflectionProbeUpdateRequest::kFilterFinish;
}

// Carries out one step. The steps of a sequence share the probe's context: the first one acquires
// it, later ones find it on the probe, and the finish gives it back.
void ReflectionProbes::RunRequest(const ReflectionProbeUpdateRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    const RenderSettings* settings = GetRenderSettings();
    const int32_t bounces = settings != nullptr ? settings->m_ReflectionBounces : 1;
    switch (request.type)
    {
    case ReflectionProbeUpdateRequest::kRenderFaces:
    {
        // Just the flat arrays are blacked out, not the probes themselves, so the rebuild after
        // the render brings the real textures back.
        if (bounces == 1)
        {
            // Probes must not see each other's reflections in a single bounce.
            const Vector4f noTexture = DecodeValues(nullptr, 1.0f);
            for (CubeProbeData& data : m_CubeData)
            {
                data.texture = GetBuiltinBlackCubeTextureID();
                data.hdrDecode = noTexture;
            }
            for (PlanarProbeData& data : m_PlanarData)
            {
                data.texture = GetBuiltinBlackTextureID();
                data.hdrDecode = noTexture;
            }
        }
        RenderProbeFaces(probe, request.faceMask);
        if (bounces == 1)
            RebuildProbeData();
        break;
    }
    case ReflectionProbeUpdateRequest::kFilterFirst:
    {
        ReflectionProbeRenderContext* context = AcquireRenderContext(probe);
        RenderTexture* faces = context->textures[0];
        // Without mip maps there are no levels to filter, so both filter steps do nothing.
        if (faces != nullptr && faces->GetMipMap())
            CubemapBlurMips(faces, context->textures[1], kCubemapBlurNoSeedCopy, uint32_t(request.faceMask),
                            1, 1, false);
        break;
    }
    case ReflectionProbeUpdateRequest::kFilterFinish:
    {
        ReflectionProbeRenderContext* context = AcquireRenderContext(probe);
        RenderTexture* faces = context->textures[0];
        if (faces != nullptr && faces->GetMipMap())
            CubemapBlurMips(faces, context->textures[1], kCubemapBlurNoSeedCopy, uint32_t(kAllFaces), 2, -1,
                            true);
        // Comes after the remaining filtering, since it copies the result out and releases the
        // context.
        FinishProbe(probe);
        break;
    }
    case ReflectionProbeUpdateRequest::kRenderWithBounces:
        // The finish refreshes the probe's entry, so with two bounces the second one can reflect
        // the result of the first. It also frees the context, which the next bounce acquires again
        // under the same key.
        for (int32_t bounce = 0; bounce < bounces; ++bounce)
        {
            RunRequest(
                ReflectionProbeUpdateRequest{ReflectionProbeUpdateRequest::kRenderFaces, kAllFaces, &probe});
            RunRequest(
                ReflectionProbeUpdateRequest{ReflectionProbeUpdateRequest::kFilterFirst, kAllFaces, &probe});
            RunRequest(
                ReflectionProbeUpdateRequest{ReflectionProbeUpdateRequest::kFilterFinish, kAllFaces, &probe});
        }
        break;
    default:
        break;
    }
}

// Makes one render texture in the probe's format. It is used for both textures of a context and
// for the probe's own realtime texture, so the three agree in size and format.
RenderTexture* ReflectionProbes::CreateProbeTexture(const ReflectionProbe& probe) const
{
    GfxDevice* device = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    texture->Reset();
    texture->SetHideFlags(kProbeHideFlags);
    texture->SetName("ReflectionProbe");
    texture->SetWidth(probe.resolution);
    texture->SetHeight(probe.resolution);
    // Without a device the format stays as Reset left it, and mip maps are turned off below.
    if (device != nullptr)
        texture->SetColorFormat(probe.hdr ? device->GetDefaultHDRRenderTextureFormat()
                                          : device->GetDefaultRenderTextureFormat());
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.type == ReflectionProbe::kTypePlanar ? kTexDim2D : kTexDimCube);
    // HDR formats hold linear values already, so sRGB conversion is for non-HDR targets in linear
    // colour space.
    texture->SetSRGBReadWrite(!probe.hdr && LinearColorSpace());
    const bool mipMapped = device != nullptr && GetGraphicsCapabilities().supportsMipmappedRenderTextures;
    texture->SetMipMap(mipMapped);
    // The lower levels are written by the blur steps, and automatic generation would overwrite
    // them.
    texture->SetAutoGenerateMips(false);
    texture->GetSettings().m_FilterMode = mipMapped ? kTexFilterTrilinear : kTexFilterBilinear;
    texture->GetSettings().m_Aniso = 0;
    texture->OnLoaded(4);
    // Comes last, so that the size, format, dimension and mip settings are in place when the
    // surface is created.
    texture->Create();
    return texture;
}

// Finds or makes the pair of textures a probe renders with. A probe keeps its context through all
// steps of a sequence, because later steps need the faces drawn by earlier ones. Otherwise a free
// context with the same key is taken, and the pool grows when there is none.
ReflectionProbeRenderContext* ReflectionProbes::AcquireRenderContext(ReflectionProbe& probe)
{
    if (probe.context != nullptr)
        return probe.context;
    struct KeyFields
    {
        uint64_t device;
        int32_t type;
        int32_t resolution;
        uint8_t hdr;
        int32_t colorSpace;
        uint8_t linearNotHDR;
    } fields;
    // The device field is not set below and keeps the zero written here.
    std::memset(&fields, 0, sizeof(fields));
    fields.type = probe.type;
    fields.resolution = probe.resolution;
    fields.hdr = probe.hdr ? 1 : 0;
    fields.colorSpace = int32_t(GetActiveColorSpace());
    fields.linearNotHDR = LinearColorSpace() && !probe.hdr ? 1 : 0;
    // The fields are packed into 22 bytes without gaps, so the padding in the struct cannot get
    // into the hash.
    uint8_t message[8 + 4 + 4 + 1 + 4 + 1];
    uint8_t* at = message;
    auto put = [&](const void* value, size_t size)
    {
        std::memcpy(at, value, size);
        at += size;
    };
    put(&fields.device, 8);
    put(&fields.type, 4);
    put(&fields.resolution, 4);
    put(&fields.hdr, 1);
    put(&fields.colorSpace, 4);
    put(&fields.linearNotHDR, 1);
    // Starts as the zero seed of the hash and receives its two halves.
    uint64_t words[2] = {0, 0};
    ComputeSpookyHash128(message, sizeof(message), &words[0], &words[1]);
    Hash128 key;
    std::memcpy(key.bytes, words, 16);

    for (ReflectionProbeRenderContext* context : m_Contexts)
    {
        // The key covers type, resolution, HDR and colour space. Two HDR cube probes of size 128
        // can use one context in turn, but a probe of size 256 cannot.
        if (context->free && context->key == key)
        {
            context->free = false;
            probe.context = context;
            return context;
        }
    }
    ReflectionProbeRenderContext* context = TavroNew<ReflectionProbeRenderContext>(kMemRenderer);
    context->key = key;
    // Index 0 receives the rendered faces, and index 1 is the second texture handed to the blur
    // steps.
    context->textures[0] = CreateProbeTexture(probe);
    context->textures[1] = CreateProbeTexture(probe);
    m_Contexts.push_back(context);
    probe.context = context;
    return context;
}

void ReflectionProbes::ReleaseRenderTargets()
{
    for (ReflectionProbeRenderContext* context : m_Contexts)
    {
        // A context may carry textures it does not own; those are left alone and just the context
        // is deleted.
        if (context->ownsTextures)
        {
            DestroyTexture(context->textures[0]);
            DestroyTexture(context->textures[1]);
        }
        TavroDelete(context, kMemRenderer);
    }
    m_Contexts.clear();
    // The contexts are gone, so a probe must not keep a pointer to one; the next step then
    // acquires a new context.
    for (ReflectionProbe* probe : m_Probes)
        probe->context = nullptr;
}

Camera& ReflectionProbes::ProbeCamera()
{
    if (m_Camera == nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags("Reflection Probes Camera", true,
                                                               kProbeHideFlags, "Camera", nullptr);
        m_Camera = gameObject->QueryComponent<Camera>();
        // Disabled so that the normal camera loop passes it by; it renders when RenderProbeFaces
        // calls it.
        m_Camera->SetEnabled(false);
    }
    return *m_Camera;
}

// Draws the faces in the mask into the context's first texture. One camera is shared by the
// probes, so its clip planes, clear settings, masks, projection and pose are set again for this
// probe before it renders.
void ReflectionProbes::RenderProbeFaces(ReflectionProbe& probe, int32_t faceMask)
{
    ReflectionProbeRenderContext* context = AcquireRenderContext(probe);
    RenderTexture* target = context->textures[0];
    if (target == nullptr)
        return;
    // The first argument is true just when all six faces are redrawn. With a partial mask, faces
    // from earlier requests are still needed.
    if (target->IsCreated())
        target->DiscardSurfaceContentsIfCreated(faceMask == kAllFaces, true);

    Camera& camera = ProbeCamera();
    Transform* transform = camera.GetGameObject().QueryComponent<Transform>();
    // The shadow distance is a global quality setting, so it is saved here and put back after the
    // render for the other cameras.
    const float savedShadowDistance = GetCurrentShadowDistance();
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr)
        quality->SetShadowDistance(std::max(probe.shadowDistance, 0.0f));
    camera.SetNear(probe.nearClip);
    camera.SetFar(probe.farClip);
    camera.SetClearFlags(probe.clearFlags);
    camera.SetCullingMask(probe.cullingMask);
    camera.SetOcclusionCulling(probe.occlusionCulling);
    // The background goes through 8 bits a channel, opaque.
    auto eightBits = [](float value)
    { return float(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)) / 255.0f; };
    const ColorRGBAf& color = probe.backgroundColor;
    camera.SetBackgroundColor(ColorRGBAf(eightBits(color.r), eightBits(color.g), eightBits(color.b), 1.0f));

    // Paired with the decrement below; a return placed between the two would leave the depth
    // raised for good.
    ++g_RenderingDepth;
    if (probe.type == ReflectionProbe::kTypePlanar)
    {
        Transform* probeTransform = TransformOf(probe);
        const Matrix4x4f world =
            probeTransform != nullptr ? probeTransform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        const Vector3f scale =
            probeTransform != nullptr ? probeTransform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
        const Vector3f zAxis = world.GetAxisZ();
        Quaternionf rotation = Quaternionf::identity;
        // The camera looks back along the probe's z axis. Its offset by nearClip then puts the
        // near plane on the probe's own position.
        LookRotationToQuaternion(-zAxis, -world.GetAxisY(), rotation);
        if (transform != nullptr)
            transform->SetPositionAndRotation(probe.GetPosition() + zAxis * probe.nearClip, rotation);
        camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        camera.SetOrthographic(true);
        // The orthographic size is half the view height, so a scale of (4, 2) gives size 2 and
        // aspect 2, a view 8 wide and 4 high. The floor keeps the division valid for a zero scale.
        camera.SetOrthographicSize(std::max(scale.y, 0.01f));
        camera.SetAspect(std::max(scale.x, 0.01f) / std::max(scale.y, 0.01f));
        camera.SetTargetTexture(target->GetInstanceID());
        camera.StandaloneRender(0, nullptr, nullptr);
        // The camera is reused, so it must not keep pointing at a texture that can be destroyed
        // before its next render.
        camera.SetTargetTexture(0);
    }
    else
    {
        // Cube faces follow the world axes, so the probe's rotation is left out.
        if (transform != nullptr)
            transform->SetPositionAndRotation(probe.GetPosition(), Quaternionf::identity);
        camera.SetOrthographic(false);
        camera.SetAspect(1.0f);
        camera.RenderCubemap(target, uint32_t(faceMask), nullptr, nullptr);
    }
    --g_RenderingDepth;
    if (quality != nullptr)
        quality->SetShadowDistance(savedShadowDistance);
}

// Copies the filtered result out of the pooled texture, so that the context can serve another
// probe, and closes the request.
void ReflectionProbes::FinishProbe(ReflectionProbe& probe)
{
    ReflectionProbeRenderContext* context = AcquireRenderContext(probe);
    RenderTexture* rendered = context->textures[0];
    // An id that is 0, or that does not lead to a render texture, gives null, and the probe's own
    // texture is used instead.
    RenderTexture* target = dynamic_cast<RenderTexture*>(PPtr<Object>(probe.targetTextureID).Get());
    if (target != nullptr)
    {
        // The same texture goes in as both sources, so the output is the rendered result and not a
        // mix of two probes.
        CubemapBlend(rendered, rendered, target, 1.0f);
        // With an outside target the probe's own texture is not needed, and GetTexture falls back
        // to the black cube.
        DestroyTexture(probe.realtimeTexture);
        probe.realtimeTextureValid = false;
    }
    else
    {
        if (probe.realtimeTexture == nullptr)
            probe.realtimeTexture = CreateProbeTexture(probe);
        CubemapBlend(rendered, rendered, probe.realtimeTexture, 1.0f);
        // Set after the copy, because from here on GetTexture hands this texture out.
        probe.realtimeTextureValid = true;
    }
    // Both paths end the request: a probe rendered into a target must be
    // able to ask again without forcing.
    probe.renderPending = false;
    probe.finishFrame = CurrentFrame();
    // Has to follow the change of realtimeTextureValid, since it reads the probe's texture through
    // GetTexture.
    UpdateProbeEntry(probe, probe.index);
    probe.needsUpdate = false;
    context->free = true;
    probe.context = nullptr;
}

// Picks up to two cube probes for a renderer and the share of the first one. A probe on the
// anchor's own object is taken outright. Otherwise the boxes that overlap the renderer are ranked,
// the two best fill the slots, and missing ones are filled with the default reflection.
void ReflectionProbes::ComputeBlendData(const AABB& rendererBounds, int32_t anchorTransformID, int32_t usage,
                                        ReflectionProbeBlend& out) const
{
    AABB bounds = rendererBounds;
    int32_t forced = -1;
    int32_t forcedImportance = 0;
    if (const Transform* anchor = PPtr<Transform>(anchorTransformID).Get())
    {
        for (const ReflectionProbe* probe : m_Probes)
        {
            // The type test matters because a planar probe's index counts in the planar arrays.
            // The range test covers a probe whose index does not fit the current arrays.
            if (probe->gameObject == &anchor->GetGameObject() && probe->type == ReflectionProbe::kTypeCube &&
                probe->index >= 0 && probe->index < int32_t(m_CubeBounds.size()))
            {
                forced = probe->index;
                forcedImportance = probe->importance;
                break;
            }
        }
        if (forced < 0)
            bounds.m_Center = anchor->GetPosition();
    }
    if (m_CubeBounds.empty())
    {
        out = m_DefaultData;
        return;
    }

    dynamic_array<Candidate> candidates(kMemTempAlloc);
    if (forced >= 0)
    {
        candidates.push_back(Candidate{forced, 1.0f, forcedImportance, 0});
        // Usage 3 gives a blend of 1 below, so the forced probe is not mixed with the default in
        // slot 1.
        usage = 3;
    }
    else
    {
        candidates.reserve(m_CubeBounds.size());
        for (size_t i = 0; i < m_CubeBounds.size(); ++i)
        {
            const float shared = IntersectionVolume(m_CubeBounds[i], bounds);
            if (shared < 0.0f)
                continue;
            // A box that just touches the renderer has an overlap of 0 and is raised to 0.00001,
            // so the sum of two weights stays above zero.
            candidates.push_back(
                Candidate{int32_t(i), std::max(shared, kMinimumWeight), m_CubeData[i].importance, 0});
        }
        // Higher importance, then (clearly) larger overlap, then the nearer
        // box centre. An insertion sort: the order is not a strict weak one
        // (the weight test has a tolerance), which std::sort may not be given.
        auto before = [&](const Candidate& a, const Candidate& b)
        {
            if (a.importance != b.importance)
                return a.importance > b.importance;
            const float difference = a.weight - b.weight;
            // The squared difference is compared, so overlaps within about 0.00316 count as equal.
            // 2.000 against 2.003 is decided by distance (0.000009), 2.000 against 2.004 by weight
            // (0.000016).
            if (difference * difference > kMinimumWeight)
                return a.weight > b.weight;
            return SquaredDistance(m_CubeBounds[a.index].m_Center, bounds.m_Center) <
                   SquaredDistance(m_CubeBounds[b.index].m_Center, bounds.m_Center);
        };
        for (size_t i = 1; i < candidates.size(); ++i)
        {
            const Candidate moving = candidates[i];
            size_t j = i;
            // Moves past entries that the new one clearly precedes and stops at the first other
            // one, so equal candidates keep their order.
            while (j > 0 && before(moving, candidates[j - 1]))
            {
                candidates[j] = candidates[j - 1];
                --j;
            }
            candidates[j] = moving;
        }
    }
    if (candidates.empty())
    {
        out = m_DefaultData;
        return;
    }

    for (int slot = 0; slot < 2; ++slot)
    {
        // With a single candidate, slot 1 holds the default reflection, which gives the lone probe
        // something to fade into.
        if (size_t(slot) >= candidates.size())
        {
            out.probes[slot] = m_DefaultData.probes[slot];
            continue;
        }
        const int32_t index = candidates[slot].index;
        const CubeProbeData& data = m_CubeData[index];
        ReflectionProbeSample& sample = out.probes[slot];
        sample.cube = data.texture;
        sample.hdrDecode = data.hdrDecode;
        // The box here is the probe's own; it may be enlarged at the end, in this copy and not in
        // the shared array.
        sample.boxCenter = m_CubeBounds[index].m_Center;
        sample.boxExtents = m_CubeBounds[index].m_Extent;
        sample.position = Vector4f(data.position, data.boxProjection);
    }

    // A flat renderer with extents (1, 1, 0) has no volume, so the floor keeps the divisions below
    // finite.
    const float volume = std::max(Volume(bounds.m_Extent), kMinimumWeight);
    const float w0 = candidates[0].weight;
    if (usage == 3)
    {
        out.blend = 1.0f;
    }
    else if (candidates.size() >= 2)
    {
        const float w1 = candidates[1].weight;
        const AABB& first = m_CubeBounds[candidates[0].index];
        const AABB& second = m_CubeBounds[candidates[1].index];
        // The more important probe takes the share of the renderer that its box covers, and the
        // other gets the rest. With an overlap of 6 and a volume of 8 the first one gets 0.75.
        if (candidates[0].importance > candidates[1].importance)
            out.blend = w0 / volume;
        else if (candidates[1].importance > candidates[0].importance)
            out.blend = 1.0f - w1 / volume;
        else if (Contains(second, first))
            out.blend = w0 / volume;
        else if (Contains(first, second))
            out.blend = 1.0f - w1 / volume;
        else
            out.blend = w0 / (w0 + w1);
    }
    else
    {
        // Usage 2 lets a lone probe fade into the default: an overlap of 6 in a volume of 8 gives
        // 0.75. Other usages that get here take the probe in full.
        out.blend = usage == 2 ? std::clamp(w0 / volume, 0.0f, 1.0f) : 1.0f;
    }

    for (int slot = 0; slot < 2; ++slot)
    {
        ReflectionProbeSample& sample = out.probes[slot];
        if (sample.position.w == 0.0f)
            continue;
        // Box projection works from a point inside the box, so the box is grown until it also
        // holds the renderer's bounds. Samples with w = 0 were skipped above.
        MinMaxAABB box(AABB(sample.boxCenter, sample.boxExtents));
        box.Encapsulate(bounds.GetMin());
        box.Encapsulate(bounds.GetMax());
        sample.boxCenter = box.GetCenter();
        sample.boxExtents = box.GetExtent();
    }
}

// ---- per renderer

bool RendererUsesLightProbes(const BaseRenderer& renderer, bool allowUsage1, bool allowUsage2)
{
    const uint32_t usage = renderer.GetLightProbeUsage();
    const bool asks = (usage == 1 && allowUsage1) || (usage == 2 && allowUsage2);
    // Both indices must be one of the two reserved values, 0xFFFE or 0xFFFF. A renderer with a
    // baked or realtime lightmap does not get probe light on top.
    return asks && renderer.GetLightmapIndex() >= 0xFFFE && renderer.GetLightmapIndexDynamic() >= 0xFFFE;
}

// Writes the probe light for the renderer and returns true, or returns false with the output
// untouched when its usage is neither 1 nor 2.
bool GetRendererProbeSH(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out)
{
    const LightmapSettings* settings = GetLightmapSettingsIfPresent();
    const uint32_t usage = renderer.GetLightProbeUsage();
    if (usage == 2)
    {
        if (settings == nullptr)
            out.SetZero();
        else
            settings->GetLightProbeCoefficients(renderer.m_LightProbeCell, out);
        return true;
    }
    if (usage != 1)
        return false;
    Vector3f position = worldBounds.m_Center;
    // An anchor moves the sampling point away from the bounds' centre, so several renderers with
    // one anchor are lit alike.
    if (const Transform* anchor = renderer.m_ProbeAnchor.Get())
        position = anchor->GetPosition();
    if (settings == nullptr)
    {
        renderer.m_LightProbeCell = -1;
        out.SetZero();
        return true;
    }
    settings->GetInterpolatedLightProbe(position, renderer.m_LightProbeCell, out);
    return true;
}

void GetRendererAmbientSH(BaseRenderer& renderer, const AABB& worldBounds,
                          const SphericalHarmonicsL2& ambient, bool useLightProbes, SphericalHarmonicsL2& out)
{
    // The call is also the test: if it returns false it has written nothing, and the ambient light
    // is used.
    if (useLightProbes && GetRendererProbeSH(renderer, worldBounds, out))
        return;
    out = ambient;
}

void GetRendererReflectionData(const BaseRenderer& renderer, const AABB& worldBounds,
                               const ReflectionProbeBlend& defaultData, ReflectionProbeBlend& out)
{
    const ReflectionProbes* probes = GetReflectionProbes();
    if (renderer.GetReflectionProbeUsage() <= 0 || probes == nullptr)
    {
        out = defaultData;
        return;
    }
    // The anchor is passed as an id and resolved inside, where one that no longer exists is
    // treated like no anchor.
    probes->ComputeBlendData(worldBounds, renderer.m_ProbeAnchor.GetInstanceID(),
                             renderer.GetReflectionProbeUsage(), out);
}
