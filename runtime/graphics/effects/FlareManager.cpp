/*
 * Fades each registered flare per camera and draws the visible ones as textured quads. Entries and
 * visibility arrays share one index, the flare's handle, so each array holds one value per entry.
 * RenderFlares takes the registry's current camera, lets Update move its visibility through
 * ray-cast jobs, has geometry jobs write the vertices, then draws neighbouring flares of one
 * texture together. Job records are filled on the calling thread and freed by the jobs that read
 * them. A camera needs AddCamera first, or it gets neither step.
 */
#include "runtime/graphics/effects/FlareManager.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/scene/collision/IPhysXRaycast.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ColorSpaceConversion.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr int kFlareMaterialHideFlags = 61;
constexpr int kFlaresPerVisibilityJob = 10;
constexpr int kElementsPerGeometryJob = 64;
// A directional flare has no distance of its own, so its ray ends here: an occluder farther than
// 10000 units from the camera does not hide it.
constexpr float kDirectionalRayLength = 10000.0f;
constexpr uint32_t kFlareVertexStride = sizeof(FlareVertex);

FlareManager* g_FlareManager = nullptr;
// Constant initialization makes both the default fog and the pointer usable before any dynamic
// initializer runs. The pointer is never null, so RenderFlares calls through it without a check.
constinit IFlareFog g_NoFlareFog;
constinit IFlareFog* g_FlareFog = &g_NoFlareFog;

void CleanupFlareManager(void*)
{
    DestroyFlareManager();
}
const StaticInitAndCleanupRegistration g_FlareRegistration(nullptr, &CleanupFlareManager);

int32_t FlareTextureName()
{
    // -1 marks a name not yet looked up; the first call fills it in and later calls reuse it.
    static int32_t name = -1;
    if (name < 0)
        FastPropertyName::Init(name, "_FlareTexture");
    return name;
}

// One flare's input to a visibility job. The entry is a copy, while visibility points at the
// flare's own value in the camera's array, so no two items write the same float.
struct FlareVisibilityItem
{
    FlareEntry entry;
    float* visibility;
    Vector3f viewport;
};

struct FlareVisibilityJobData
{
    FlareVisibilityItem items[kFlaresPerVisibilityJob];
    int32_t count;
    float farPlane;
    Vector3f cameraPosition;
    // The visibility change of a whole step this frame.
    float timeStep;
};

// Moves each item's visibility toward 1 when the flare is on screen and unoccluded, otherwise
// toward 0, and then frees the record. Update must not touch a record once it is submitted.
void FlareVisibilityJob(void* data)
{
    auto* job = static_cast<FlareVisibilityJobData*>(data);
    IPhysXRaycast* raycast = GetPhysXRaycast();
    for (int i = 0; i < job->count; ++i)
    {
        const FlareVisibilityItem& item = job->items[i];
        const FlareEntry& entry = item.entry;
        const Vector3f& v = item.viewport;
        float target = 0.0f;
        // The far plane limits only positioned flares, as a directional one has no depth to
        // compare.
        const bool inRange = entry.directional != 0 || v.z < job->farPlane;
        // The comparisons are strict, so a flare exactly on the viewport's edge counts as off
        // screen and starts to fade out.
        if (inRange && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f)
        {
            // Without a physics raycaster nothing can occlude, and being on screen alone makes the
            // flare visible.
            bool occluded = false;
            if (raycast != nullptr)
            {
                PhysicsRay ray;
                ray.origin = job->cameraPosition;
                float length = kDirectionalRayLength;
                if (entry.directional != 0)
                {
                    // A directional entry stores the way the light travels, so the ray toward the
                    // light runs against it.
                    ray.direction = -entry.position;
                }
                else
                {
                    const Vector3f toFlare = entry.position - job->cameraPosition;
                    length = Magnitude(toFlare);
                    // A flare exactly at the camera has no direction; the fixed axis avoids
                    // dividing by zero, and the ray's length is 0 anyway.
                    ray.direction = length > 0.0f ? toFlare / length : Vector3f(0, 0, 1);
                }
                RaycastHit hit;
                // The mask is inverted because the entry names the layers to ignore. An entry with
                // all bits set gives a mask of 0, which selects no layer.
                occluded = raycast->Raycast(ray, ~entry.ignoreLayers, 0, &hit, length);
            }
            target = occluded ? 0.0f : 1.0f;
        }
        float& value = *item.visibility;
        // Fading out runs at half the speed of fading in. With fadeSpeed 3 and a time step of 0.1
        // the step is 0.3: visibility climbs 0, 0.3, 0.6, 0.9, 1, but falls from 1 to 0.85 in the
        // same time. The clamps keep it within 0 and 1.
        const float step = entry.fadeSpeed * job->timeStep;
        if (target > value)
            value = std::min(value + step, 1.0f);
        else if (target < value)
            value = std::max(value - step * 0.5f, 0.0f);
    }
    TAVRO_FREE(kMemTempJobAlloc, job);
}

// Everything one element's quad needs, copied by value so that the worker reads neither the asset
// nor the manager's entries.
struct FlareElementSlot
{
    FlareElement element;
    float brightness;
    ColorRGBAf color;
    int32_t layout;
    Vector3f center;
    float halfTexelX, halfTexelY;
};

// One geometry job's input. The output must stay the first member: the device is given only its
// address, and the job casts the pointer it receives back to the whole record.
struct FlareGeometryJobData
{
    GeometryJobOutput output;
    FlareElementSlot slots[kElementsPerGeometryJob];
    int32_t count;
};

// Writes four vertices per slot, slot i starting at vertex 4 * i. Without an output buffer it
// writes nothing, but it still frees the record.
void FlareGeometryJob(void* data)
{
    auto* job = static_cast<FlareGeometryJobData*>(data);
    if (auto* vertices = static_cast<FlareVertex*>(job->output.vertices))
        for (int i = 0; i < job->count; ++i)
        {
            const FlareElementSlot& slot = job->slots[i];
            BuildFlareElementVertices(slot.element, slot.brightness, slot.color, slot.layout, slot.center,
                                      slot.halfTexelX, slot.halfTexelY, vertices + 4 * i);
        }
    TAVRO_FREE(kMemTempJobAlloc, job);
}

// Describes FlareVertex to the device: 12 bytes of position, 4 of colour at offset 12, and two
// floats at offset 16, together the 24-byte stride. The struct, these offsets and kFlareChannels
// have to change together.
VertexChannelsLayout FlareVertexLayout()
{
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    return layout;
}
constexpr ChannelMask kFlareChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

struct TextureRect
{
    float x0, y0, x1, y1;
};

// Finds an image's part of the atlas, with y counted from the top; the vertex builder flips it.
// The rectangle is drawn in by half a texel, hx and hy, so that filtering at a quad's border does
// not pick up the neighbouring image.
TextureRect ElementTextureRect(int32_t layout, int32_t image, float hx, float hy)
{
    if (layout == 0)
    {
        if (image == 0)
            return {hx, hy, 1.0f - hx, 0.5f - hy};
        // The four small images fill the lower half, two per row. Image 3 gives k = 2, column 0
        // and row 1, so it spans x 0 to 0.5 and y 0.75 to 1 before the inset.
        const int k = image - 1;
        const int column = k & 1, row = k >> 1;
        return {0.5f * float(column) + hx, 0.5f + 0.25f * float(row) + hy, 0.5f * float(column + 1) - hx,
                0.5f + 0.25f * float(row + 1) - hy};
    }
    if (layout == 1)
    {
        // The three images along the left edge keep their left and top texels.
        if (image == 0)
            return {0.0f, 0.0f, 1.0f - hx, 0.5f - hy};
        if (image == 1)
            return {0.0f, 0.5f, 0.5f - hx, 0.75f - hy};
        if (image == 2)
            return {0.0f, 0.75f, 0.5f - hx, 1.0f - hy};
        // The eight small images fill the lower right quarter in two columns and four rows. Image
        // 6 gives k = 3, column 1 and row 1: x 0.75 to 1 and y 0.625 to 0.75 before the inset.
        const int k = image - 3;
        const int column = k & 1, row = k >> 1;
        return {0.5f + 0.25f * float(column) + hx, 0.5f + 0.125f * float(row) + hy,
                0.5f + 0.25f * float(column + 1) - hx, 0.5f + 0.125f * float(row + 1) - hy};
    }
    // Layouts from 2 up are grids of n by n images, counted row by row. Layout 4 has n = 3, so
    // image 5 lies in column 2, row 1. A negative layout falls back to the whole image, which also
    // keeps n from being zero in the division below.
    const int n = layout - 1;
    if (n <= 0)
        return {hx, hy, 1.0f - hx, 1.0f - hy};
    const float u = 1.0f / float(n);
    const int column = image % n, row = image / n;
    return {float(column) * u + hx, float(row) * u + hy, float(column + 1) * u - hx, float(row + 1) * u - hy};
}
} // namespace

// The pointer is used at every later draw of a fogged flare, so an installed fog has to stay alive
// until another one, or null, replaces it.
void SetFlareFog(IFlareFog* fog)
{
    g_FlareFog = fog != nullptr ? fog : &g_NoFlareFog;
}

FlareAsset::FlareAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

FlareAsset* FlareAsset::Create()
{
    auto* asset = TavroNew<FlareAsset>(kMemBaseObject, kMemBaseObject, kCreateObjectDefault);
    AllocateAndRegisterInstanceID(asset);
    return asset;
}

// Turns one element into a camera-space quad. The centre slides along the line from the flare to
// the view axis at the flare's own depth, and the corners are laid out around it from the two
// offsets c and d.
void BuildFlareElementVertices(const FlareElement& element, float brightness, const ColorRGBAf& entryColor,
                               int32_t layout, const Vector3f& center, float halfTexelX, float halfTexelY,
                               FlareVertex out[4])
{
    const float px = center.x, py = center.y, pz = center.z;
    const float r = std::sqrt(px * px + py * py);
    float cs = 1.0f, sn = 0.0f;
    // On the view axis there is no direction to turn toward; the default of (1, 0) stands and the
    // division by r is avoided.
    if (r > 0.00001f)
    {
        cs = px / r;
        sn = py / r;
    }
    const TextureRect t = ElementTextureRect(layout, element.imageIndex, halfTexelX, halfTexelY);
    const float k = element.sizeByBrightness != 0 ? brightness * 0.01f : 0.01f;
    // Scaling by the depth cancels the perspective division, so an element keeps its screen size
    // at any distance. Size 10 at brightness 0.5 gives h / pz = 10 * 0.005 = 0.05, whatever pz is.
    // The offset h carries the sign of pz.
    const float h = element.size * pz * k;
    // Equal offsets give an upright square with corners at plus and minus h.
    float c = h, d = h;
    if (element.turnTowardCenter != 0)
    {
        // Here the offsets point a corner along the line to the centre. The factor 1.4 is about
        // the square root of 2, the ratio of a square's half diagonal to its half side, so the
        // turned quad stays about as large as the upright one. A flare straight to the right has
        // cs = 1 and sn = 0, which puts the corners on the two axes.
        c = 1.4f * h * cs;
        d = 1.4f * h * sn;
    }
    // Position 0 leaves the element on the flare, 1 puts it on the view axis, and 1.5 carries it
    // past the axis to minus half of px.
    const float cx = (1.0f - element.position) * px;
    const float cy = (1.0f - element.position) * py;

    // Brightness reaches the colour through the gamma curve, while the size above uses it
    // unchanged.
    const float g = LinearToGammaSpace(brightness);
    ColorRGBAf color = element.color;
    if (element.tintByLight != 0)
    {
        color = ColorRGBAf(color.r * entryColor.r, color.g * entryColor.g, color.b * entryColor.b,
                           color.a * entryColor.a);
        if (element.colorByBrightness != 0)
            color = ColorRGBAf(color.r * g, color.g * g, color.b * g, color.a * g);
    }
    else
    {
        // An element without the light's tint is dimmed by brightness in every case;
        // colorByBrightness matters only to tinted ones.
        color = ColorRGBAf(color.r * g, color.g * g, color.b * g, color.a * g);
    }
    ColorRGBA bytes(color);
    if (GetActiveColorSpace() == ActiveColorSpace::kLinear)
    {
        // The conversion to linear starts from the colour already rounded to 8 bits, and alpha is
        // left as it is.
        const ColorRGBAf gamma = bytes.ToFloat();
        bytes = ColorRGBA(ColorRGBAf(GammaToLinearSpace(gamma.r), GammaToLinearSpace(gamma.g),
                                     GammaToLinearSpace(gamma.b), gamma.a));
    }
    const uint32_t packed = bytes.ToUInt32();
    out[0] = FlareVertex{Vector3f(cx - c, cy - d, pz), packed, t.x1, 1.0f - t.y0};
    out[1] = FlareVertex{Vector3f(cx + d, cy - c, pz), packed, t.x0, 1.0f - t.y0};
    out[2] = FlareVertex{Vector3f(cx + c, cy + d, pz), packed, t.x0, 1.0f - t.y1};
    out[3] = FlareVertex{Vector3f(cx - d, cy + c, pz), packed, t.x1, 1.0f - t.y1};
}

FlareManager::FlareManager()
{
    FlareTextureName();
}

// The flares' material is a hidden object that only the manager names: it goes
// with the manager (after the player's shutdown has destroyed every object it
// names nothing any more).
FlareManager::~FlareManager()
{
    DestroyObjectUnchecked(m_Material.Get());
}

// Creation on demand has no lock, so the first call must not race with another one.
FlareManager& GetFlareManager()
{
    if (g_FlareManager == nullptr)
        g_FlareManager = TavroNew<FlareManager>(kMemRenderer);
    return *g_FlareManager;
}

FlareManager* GetFlareManagerPtr()
{
    return g_FlareManager;
}

// Clearing the pointer lets a later GetFlareManager start over with an empty manager; handles and
// cameras from before mean nothing to the new one.
void DestroyFlareManager()
{
    TavroDelete(g_FlareManager, kMemRenderer);
    g_FlareManager = nullptr;
}

// Reuses the first free slot before growing the list. With handles 0, 1 and 2 in use and 1
// deleted, the next call returns 1 and the one after it 3.
int32_t FlareManager::AddFlare()
{
    for (uint64_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].used == 0)
        {
            m_Entries[i].used = 1;
            // The slot may still hold the deleted flare's visibility, which would make the new
            // flare start partly faded in.
            for (auto& [camera, visibility] : m_Visibility)
                visibility[i] = 0.0f;
            return int32_t(i);
        }
    FlareEntry entry;
    entry.color = ColorRGBAf(0, 0, 0, 0);
    entry.position = Vector3f(0, 0, 0);
    entry.flareAsset = 0;
    entry.layerMask = 0xFFFFFFFFu;
    // Until UpdateFlare sets a mask, all layers are ignored by the occlusion ray.
    entry.ignoreLayers = 0xFFFFFFFFu;
    entry.brightness = 0.0f;
    entry.fadeSpeed = 3.0f;
    entry.directional = 0;
    entry.used = 1;
    m_Entries.push_back(entry);
    // Every camera's array grows along with the entries, because Update and RenderFlares index
    // both with the same i.
    for (auto& [camera, visibility] : m_Visibility)
        visibility.push_back(0.0f);
    return int32_t(m_Entries.size() - 1);
}

void FlareManager::UpdateFlare(int32_t handle, int32_t flareAssetID, const Vector3f& positionOrDirection,
                               bool directional, const ColorRGBAf& color, uint32_t layerMask,
                               uint32_t ignoreLayers, float brightness, float fadeSpeed)
{
    if (!IsUsed(handle))
        return;
    FlareEntry& entry = m_Entries[handle];
    entry.flareAsset = flareAssetID;
    entry.position = positionOrDirection;
    entry.directional = directional ? 1 : 0;
    entry.color = color;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
}

// The entry stays in place and is only marked free. Removing it would shift the later entries and
// change the flares that their handles name.
void FlareManager::DeleteFlare(int32_t handle)
{
    if (IsUsed(handle))
        m_Entries[handle].used = 0;
}

void FlareManager::AddCamera(const Camera* camera)
{
    dynamic_array<float> visibility(kMemRenderer);
    visibility.resize_initialized(m_Entries.size(), 0.0f);
    // Adding a camera that is already known replaces its array, so all its flares fade in again
    // from 0.
    m_Visibility.insert_or_assign(camera, std::move(visibility));
}

void FlareManager::RemoveCamera(const Camera* camera)
{
    m_Visibility.erase(camera);
}

// The pointer lasts until the camera is removed. The values behind it may move when AddFlare grows
// the array.
const dynamic_array<float>* FlareManager::GetVisibility(const Camera* camera) const
{
    auto found = m_Visibility.find(camera);
    return found != m_Visibility.end() ? &found->second : nullptr;
}

// Gathers the used entries into jobs of up to ten and waits for them all, so the array holds
// finished values on return. 23 flares make jobs of 10, 10 and 3.
void FlareManager::Update()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? PPtr<Camera>(registry->GetCurrentCameraID()).Get() : nullptr;
    auto found = m_Visibility.find(camera);
    // Null can be a key in the map, so finding an entry does not prove that there is a camera.
    if (camera == nullptr || found == m_Visibility.end())
        return;
    dynamic_array<float>& visibility = found->second;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play mode a whole unit of time passes per step. At the default fadeSpeed of 3 a
    // flare then appears or vanishes in a single update.
    const float timeStep = IsPlayModeActive() && time != nullptr ? time->GetDeltaTime() : 1.0f;
    const Vector3f position = camera->GetCameraPosition();

    dynamic_array<JobDescription> jobs(kMemTempAlloc);
    FlareVisibilityJobData* open = nullptr;
    for (uint64_t i = 0; i < m_Entries.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        if (entry.used == 0)
            continue;
        if (open == nullptr)
        {
            open = static_cast<FlareVisibilityJobData*>(
                TAVRO_MALLOC(kMemTempJobAlloc, sizeof(FlareVisibilityJobData)));
            open->count = 0;
            open->farPlane = camera->GetFar();
            open->cameraPosition = position;
            open->timeStep = timeStep;
        }
        FlareVisibilityItem& item = open->items[open->count++];
        item.entry = entry;
        // The jobs write straight into the camera's array. The array must not be resized before
        // the wait below ends.
        item.visibility = &visibility[i];
        // A directional flare is tested through a point one direction vector away from the camera,
        // since it has no position to project.
        item.viewport =
            camera->WorldToViewportPoint(entry.directional != 0 ? position + entry.position : entry.position);
        if (open->count == kFlaresPerVisibilityJob)
        {
            jobs.push_back(JobDescription{&FlareVisibilityJob, open});
            open = nullptr;
        }
    }
    // The last record is usually not full and still has to be submitted.
    if (open != nullptr)
        jobs.push_back(JobDescription{&FlareVisibilityJob, open});
    if (jobs.empty())
        return;
    JobHandle fence;
    SubmitJobList(fence, jobs.data(), int(jobs.size()));
    WaitForJob(fence);
}

// Returns the cached material, or creates it on first need. Null means the shader could not be
// found; nothing is cached then, so the next call tries again.
Material* FlareManager::GetMaterial()
{
    Material* material = m_Material.Get();
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString("Hidden/Internal-Flare")) : nullptr;
    if (shader == nullptr)
        return nullptr;
    // A material whose shader was unloaded takes the one now under the name.
    if (material != nullptr)
    {
        material->SetShader(shader);
        return material;
    }
    material = Material::CreateMaterial(shader, kFlareMaterialHideFlags);
    m_Material = material;
    return material;
}

// Runs in two passes over the flares: the first collects their elements into records for the
// geometry jobs, the second walks the drawn list in the same order and turns element counts into
// vertex ranges.
void FlareManager::RenderFlares()
{
    Material* material = GetMaterial();
    if (material == nullptr || material->GetShader() == nullptr || !GfxDeviceExists())
        return;
    CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? PPtr<Camera>(registry->GetCurrentCameraID()).Get() : nullptr;
    auto found = m_Visibility.find(camera);
    if (camera == nullptr || found == m_Visibility.end())
        return;
    const Tintforge::ParsedShader* form = material->GetShader()->GetParsedForm();
    const int subShader = form != nullptr ? form->activeSubShader : 0;
    Update();
    // Update does not add or remove cameras, so the iterator found before it still points at this
    // camera's array.
    const dynamic_array<float>& visibility = found->second;

    // The flares that draw, with the texture each draws with.
    struct DrawnFlare
    {
        Texture* texture;
        int32_t elementCount;
    };
    dynamic_array<DrawnFlare> drawn(kMemTempAlloc);
    dynamic_array<FlareGeometryJobData*> records(kMemTempAlloc);
    FlareGeometryJobData* open = nullptr;
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    const float nearPlane = camera->GetNear();
    for (uint64_t i = 0; i < m_Entries.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        // The negated comparison also skips a visibility that is not a number.
        if (entry.used == 0 || !(visibility[i] > 0.0f))
            continue;
        // The ID may name an object that is gone or is no flare asset; the cast then gives null
        // and the flare is left out.
        const FlareAsset* asset = dynamic_cast<FlareAsset*>(PPtr<Object>(entry.flareAsset).Get());
        Texture* texture = asset != nullptr ? asset->texture.Get() : nullptr;
        if (texture == nullptr)
            continue;
        // A directional flare is placed toward its light, at twice the near distance for a unit
        // direction: 0.6 units away with a near plane of 0.3. The short distance does not change
        // its size on screen, because the quads scale with depth.
        const Vector3f center = entry.directional != 0
                                    ? view.MultiplyVector3(entry.position) * -(2.0f * nearPlane)
                                    : view.MultiplyPoint3(entry.position);
        float brightness = visibility[i] * entry.brightness;
        if (asset->useFog != 0)
            brightness *= 1.0f - g_FlareFog->FogFactor(center.z);
        // Half a texel in texture coordinates, about 0.00195 for a width of 256. A texture that
        // reports no size gets no inset.
        const float halfTexelX = texture->GetDataWidth() > 0 ? 0.5f / float(texture->GetDataWidth()) : 0.0f;
        const float halfTexelY = texture->GetDataHeight() > 0 ? 0.5f / float(texture->GetDataHeight()) : 0.0f;
        const int32_t elementCount = int32_t(asset->elements.size());
        // An asset of more elements than a record holds is split over records.
        for (int32_t e = 0; e < elementCount; ++e)
        {
            const bool startsFlare = e == 0;
            // A new record starts when this one is full or when a whole flare would not fit in the
            // rest. With 60 slots taken, a flare of 10 elements moves to a new record; one of 100
            // elements fills a fresh record with 64 and puts 36 in the next.
            if (open != nullptr &&
                (open->count == kElementsPerGeometryJob ||
                 (startsFlare &&
                  open->count + std::min(elementCount, kElementsPerGeometryJob) > kElementsPerGeometryJob)))
            {
                records.push_back(open);
                open = nullptr;
            }
            if (open == nullptr)
            {
                open = static_cast<FlareGeometryJobData*>(
                    TAVRO_MALLOC(kMemTempJobAlloc, sizeof(FlareGeometryJobData)));
                open->output = GeometryJobOutput();
                open->count = 0;
            }
            FlareElementSlot& slot = open->slots[open->count++];
            slot.element = asset->elements[e];
            slot.brightness = brightness;
            slot.color = entry.color;
            slot.layout = asset->textureLayout;
            slot.center = center;
            slot.halfTexelX = halfTexelX;
            slot.halfTexelY = halfTexelY;
        }
        // The list must match the slots exactly, as the vertex offsets below are sums of these
        // counts. A flare without elements took no slots and is not listed.
        if (elementCount > 0)
            drawn.push_back(DrawnFlare{texture, elementCount});
    }
    if (open != nullptr)
        records.push_back(open);
    if (records.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    const uint32_t handle = device.AllocateGeometryJobHandle();
    dynamic_array<GeometryJobData> jobs(kMemTempAlloc);
    jobs.resize_initialized(records.size(), GeometryJobData());
    for (uint64_t r = 0; r < records.size(); ++r)
    {
        GeometryJobData& job = jobs[r];
        job.handle = handle;
        // This address is the only link between the job and its record, whose ownership passes to
        // the job when it is scheduled.
        job.output = &records[r]->output;
        job.dynamicVBO =
            GeometryJobData::DynamicVBOPart{kFlareVertexStride, uint32_t(records[r]->count) * 4, 0};
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FlareGeometryJob, jobs.data(), int(jobs.size()), kPrimitiveQuads,
                                          &chunk);
    device.EndGeometryJob(handle);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in camera space, so the view transform must not be applied to them
    // again.
    device.SetViewMatrix(Matrix4x4f::identity);
    DynamicVBO& vbo = device.GetDynamicVBO();
    const DynamicVBOChunk* record = vbo.GetChunkRecord(chunk, false);
    const bool indexed = record != nullptr && record->hasIndices;
    VertexDeclaration* declaration = device.GetVertexDeclaration(FlareVertexLayout());
    PassApplyContext& context = GetPassApplyContext();
    const VertexChannelsInfo* channels = nullptr;
    uint32_t first = 0, count = 0;
    // Draws the count vertices from first on, with the pass set last. It does nothing before the
    // first pass is set, or when the pass or the vertex memory is missing.
    auto drawGathered = [&]()
    {
        if (count == 0 || channels == nullptr || chunk.vertices == nullptr)
            return;
        DynamicVBOSubRange range;
        // An indexed chunk is addressed through its indices, six 16-bit ones per quad. For first =
        // 40 and count = 20 the range covers vertices 0 to 59 and starts at index byte 120 with 30
        // indices; without indices it is simply the 20 vertices from 40 on.
        range.firstVertex = indexed ? 0 : first;
        range.vertexCount = indexed ? first + count : count;
        range.firstIndexByte = indexed ? (first / 4) * 6 * uint32_t(sizeof(uint16_t)) : 0;
        range.indexCount = indexed ? (count / 4) * 6 : 0;
        vbo.DrawChunk(chunk, *channels, kFlareChannels, declaration, &range, 1);
    };
    Texture* current = nullptr;
    for (const DrawnFlare& flare : drawn)
    {
        // Flares are joined only while the texture stays the same from one to the next, which
        // keeps the entry order. After a failed SetPass the channels are null, and the next flare
        // tries the pass again.
        if (flare.texture != current || channels == nullptr)
        {
            drawGathered();
            // The offset moves on even if nothing was drawn, since the skipped vertices still take
            // up their place in the chunk.
            first += count;
            count = 0;
            current = flare.texture;
            context.globalProperties.SetTexture(FlareTextureName(), current);
            // The texture has to be in the global properties before the pass is set, because the
            // pass is applied with that context.
            channels = material->SetPass(0, context, subShader);
        }
        count += 4 * uint32_t(flare.elementCount);
    }
    // The loop draws only when the texture changes, so the last group is still waiting here.
    drawGathered();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
