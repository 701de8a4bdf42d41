// The realtime GI manager's four inputs to the kit: solver settings, lights,
// environment and each system's albedo and emission.
#include <cmath>
#include <cstring>

#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/EnlightenUpdateManager.h"
#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/gi/realtime/EnlightenRuntimeManager.h"
#include "runtime/gi/realtime/GIAlbedoRendering.h"
#include "runtime/gi/realtime/GIInputHashing.h"
#include "runtime/gi/realtime/GIValueGrid.h"
#include "runtime/gi/realtime/HLRTManager.h"
#include "runtime/graphics/camera/Skybox.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/ColorSpaceConversion.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
// Passed to both ConvertEmissiveImage calls. RenderSystemAlbedo and UpdateFastEmission write the
// same emissive buffer, so the two must keep using one scale or emission would jump in brightness
// between them.
constexpr float kEmissiveScale = 97.0f;
// Normalised distances of the falloff table's entries.
constexpr float kFalloffDistances[16] = {
    1.0f,  1.0f,       0.68138516f, 0.5345225f, 0.44320264f, 0.37796447f, 0.32732683f,  0.2857143f,
    0.25f, 0.2182179f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.071428575f, 0.0f};

// Without lightmap settings all three values fall back to 1.
void ReadGISettings(float& indirect, float& bounce, float& coherence)
{
    const LightmapSettings* settings = GetLightmapSettingsIfPresent();
    indirect = settings ? settings->GetGISettings().m_IndirectOutputScale : 1.0f;
    bounce = settings ? settings->GetGISettings().m_BounceScale : 1.0f;
    coherence = settings ? settings->GetGISettings().m_TemporalCoherenceThreshold : 1.0f;
}

// The five buffers a system's albedo needs, made on first use.
bool EnsureAlbedoBuffers(RadiosityData& data)
{
    // Each buffer is made only when it is missing, so after a failed allocation the next call
    // retries just what is absent. The kit reports the sizes from the system's own data and then
    // initialises the memory in place, which is why these three inputs must exist first.
    if (!data.system || !data.inputWorkspace || !data.materialData)
        return false;
    if (!data.dynamicMaterialWorkspace)
    {
        data.dynamicMaterialWorkspace =
            Geo::GeoAlloc(Enlighten::GetDynamicMaterialWorkspaceSize(data.materialData), 16,
                          "dynamicMaterialWorkspaceSize 16");
        if (data.dynamicMaterialWorkspace)
            Enlighten::CreateDynamicMaterialWorkspace(data.materialData, data.dynamicMaterialWorkspace);
    }
    if (!data.albedoBuffer)
    {
        data.albedoBuffer =
            Geo::GeoAlloc(Enlighten::GetAlbedoBufferSize(data.inputWorkspace), 16, "albedoBuffersSize 16");
        if (data.albedoBuffer)
            Enlighten::CreateAlbedoBuffer(data.inputWorkspace, data.albedoBuffer);
    }
    if (!data.emissiveBuffer)
    {
        data.emissiveBuffer = Geo::GeoAlloc(Enlighten::GetEmissiveBufferSize(data.inputWorkspace), 16,
                                            "emissiveBuffersSize 16");
        if (data.emissiveBuffer)
            Enlighten::CreateEmissiveBuffer(data.inputWorkspace, data.emissiveBuffer);
    }
    // The two images are replaced as a pair, even if only one is missing, so that both match the
    // size just queried.
    if (!data.albedoTextureData || !data.emissiveTextureData)
    {
        int32_t width = 0, height = 0;
        if (!Enlighten::GetAlbedoSize(data.system, width, height))
            return false;
        // Four bytes per texel: a 64 x 32 system needs 8192 bytes. The casts make the product
        // size_t arithmetic instead of 32-bit.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        Geo::GeoFree(data.albedoTextureData);
        Geo::GeoFree(data.emissiveTextureData);
        data.albedoTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(bytes, 16, "width*height*4 16"));
        data.emissiveTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(bytes, 16, "width*height*4 16"));
        // Cleared so that a conversion which runs before a successful render reads black instead
        // of uninitialised memory.
        if (data.albedoTextureData)
            std::memset(data.albedoTextureData, 0, bytes);
        if (data.emissiveTextureData)
            std::memset(data.emissiveTextureData, 0, bytes);
    }
    return data.dynamicMaterialWorkspace && data.albedoBuffer && data.emissiveBuffer &&
           data.albedoTextureData && data.emissiveTextureData;
}

// Intensity and bounce are multiplied in before the conversion, so they scale the gamma-space
// colour: intensity 2 with bounce 0.5 gives k = 1 and leaves the colour as it is. Alpha is scaled
// but not converted. The light must have a record, which SendLight checks before any call leads
// here.
void LinearColour(const LightNode& light, float out[4])
{
    const LightRecord& record = *light.record;
    const float k = record.intensity * light.bounceIntensity;
    out[0] = GammaToLinearSpace(record.color.r * k);
    out[1] = GammaToLinearSpace(record.color.g * k);
    out[2] = GammaToLinearSpace(record.color.b * k);
    out[3] = record.color.a * k;
}

void CopyGuid(const Hash128& hash, Geo::GeoGuid& guid)
{
    guid = ToGeoGuid(hash);
}

// Faces of one colour, as an 8-bit image would hold it, into linear floats.
void FillFaceFromByteColour(float* face, int32_t texels, const float colour[4])
{
    // The trip through bytes rounds each channel to one of 256 levels, and this happens in gamma
    // space, before the conversion. The input's alpha isn't used; the face always gets 1.
    const ColorRGBA bytes(ColorRGBAf(colour[0], colour[1], colour[2], colour[3]));
    const float linear[4] = {GammaToLinearSpace(float(bytes.r) / 255.0f),
                             GammaToLinearSpace(float(bytes.g) / 255.0f),
                             GammaToLinearSpace(float(bytes.b) / 255.0f), 1.0f};
    for (int32_t t = 0; t < texels; ++t)
        std::memcpy(face + size_t(t) * 4, linear, sizeof(linear));
}
// The cube-map face bases: right, up, and the face direction (negated for the view's third row).
struct CubeFaceBasis
{
    Vector3f s, t, direction;
};
// Faces run +X, -X, +Y, -Y, +Z, -Z. This order also indexes kSkyboxFacePass, kFaceColour and the
// faces in the environment buffer, so all of them must change together. For example, face 4 is +Z,
// which a six-sided skybox draws with pass 0.
const CubeFaceBasis kCubeFaceBases[6] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
};
// A six-sided skybox's cube is drawn +Z, -Z, +X, -X, +Y, -Y.
const int kSkyboxFacePass[6] = {2, 3, 4, 5, 0, 1};

// Starts from -1 so that an unknown name can be told apart; the code that writes through a slot
// tests for >= 0 first.
int BuiltinVectorSlot(const char* name)
{
    int slot = -1;
    FindBuiltinVector(name, &slot);
    return slot;
}

// An 8-bit read-back (A, R, G, B bytes) into linear floats.
void ConvertByteFace(const uint8_t* argb, int32_t texels, float exposure, float* face)
{
    for (int32_t t = 0; t < texels; ++t)
    {
        const uint8_t* texel = argb + size_t(t) * 4;
        float* out = face + size_t(t) * 4;
        // The 1 + c steps over the leading alpha byte. Exposure is applied to the gamma value
        // before the conversion, and nothing here clamps the product, so an exposure above 1 can
        // pass values above 1 to GammaToLinearSpace.
        for (int c = 0; c < 3; ++c)
            out[c] = GammaToLinearSpace(float(texel[1 + c]) * exposure / 255.0f);
        out[3] = 1.0f;
    }
}

void ConvertFloatFace(const float* rgba, int32_t texels, float exposure, bool linear, float* face)
{
    for (int32_t t = 0; t < texels; ++t)
    {
        const float* texel = rgba + size_t(t) * 4;
        float* out = face + size_t(t) * 4;
        for (int c = 0; c < 3; ++c)
            out[c] =
                linear ? exposure * LinearToGammaSpace(texel[c]) : GammaToLinearSpace(exposure * texel[c]);
        out[3] = 1.0f;
    }
}

// Draws the skybox once per cube face into one temporary square target, reads each face back and
// writes it to the buffer as four floats per texel. The buffer must hold six faces of resolution *
// resolution texels. It answers false before touching any device state when there is no usable
// device, no pool or no render-to-texture support.
bool RenderSkyboxIntoCube(Material& material, const RenderSettings& settings, int32_t resolution,
                          float* buffer)
{
    GfxDevice* devicePtr = CurrentGfxDevice();
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (!devicePtr || devicePtr->GetRenderer() == kGfxRendererNull || !pool || !caps.reportsRenderToTexture)
        return false;
    GfxDevice& device = *devicePtr;
    const bool useFloat = caps.supportsRenderTextureFormat[kRTFormatHalfColor] != 0;
    // A frame is opened only when the caller isn't already inside one, and each later exit closes
    // it under the same condition, so the caller's own frame is never ended here.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    RenderTexture* target =
        pool->GetTemporary(resolution, resolution, 1, useFloat ? kRTFormatHalfColor : 0, 0, 0, 1);
    if (!target)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    const int32_t texels = resolution * resolution;
    dynamic_array<uint8_t> image(kMemTempAlloc);
    // The half-float target is read back as full floats, 16 bytes per texel against 4 for the
    // 8-bit one. This size, the format and rowBytes all follow useFloat and must stay in
    // agreement.
    image.resize_uninitialized(size_t(texels) * (useFloat ? 16u : 4u));
    const TextureFormat format = useFloat ? kTexFormatRGBAFloat : kTexFormatARGB32;
    const int32_t rowBytes = resolution * (useFloat ? 16 : 4);

    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    RenderTexture::SetActive(target, 0, -1);
    device.SetUserFrontFaceFlip(true);
    // A 90 degree view with an aspect of 1 covers exactly one cube face, so the six views meet
    // without gaps or overlap.
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(perspective);

    // The sun's local (0, 0, -1) is rotated into world space for shaders that draw a sun disc or
    // sky gradient. Without a sun the unrotated vector is used.
    Vector3f towardsSun(0, 0, -1);
    if (LightNode* sun = settings.GetSun(); sun && sun->record)
        towardsSun = sun->record->localToWorld.MultiplyVector3(Vector3f(0, 0, -1));
    // The slots are looked up on the first call and kept for the life of the process.
    static const int lightPosition = BuiltinVectorSlot("_WorldSpaceLightPos0");
    static const int lightColor = BuiltinVectorSlot("_LightColor0");
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    // A w of 0 marks the vector as a direction and not a position.
    if (lightPosition >= 0)
        params.GetVector(lightPosition) = Vector4f(towardsSun.x, towardsSun.y, towardsSun.z, 0.0f);
    if (lightColor >= 0)
        params.GetVector(lightColor) = Vector4f(0, 0, 0, 0);

    Shader* shader = material.GetShader();
    Tintforge::ParsedShader* form = shader ? shader->GetParsedForm() : nullptr;
    Tintforge::SubShader* subShader = form ? form->GetActiveSubShader() : nullptr;
    // The pass count of the active subshader decides between one pass per face and a single sphere
    // drawn for every view. A material without a parsed shader is drawn as a sphere.
    const bool sixFaces = subShader && SkyboxDrawsSixFaces(int(subShader->passes.size()), false);
    const bool linear = GetActiveColorSpace() == ActiveColorSpace::kLinear;
    bool ok = true;
    for (int face = 0; face < 6 && ok; ++face)
    {
        const CubeFaceBasis& basis = kCubeFaceBases[face];
        Matrix4x4f faceView;
        faceView.SetBasisTransposed(basis.s, basis.t, -basis.direction);
        device.SetViewMatrix(faceView);
        device.SetWorldMatrix(Matrix4x4f::identity);
        const float clear[4] = {0, 0, 0, 0};
        // All six faces reuse the same target, so the previous face's colour and depth must be
        // cleared first.
        device.Clear(kGfxClearAll, clear, 1.0f, 0);
        if (sixFaces)
            DrawSkyboxFace(material, kSkyboxFacePass[face]);
        else
            DrawSkyboxSphere(material);
        ImageReference readBack(resolution, resolution, rowBytes, format, image.data());
        // A failed read-back ends the loop but not the function, so the device state is still
        // restored below. Faces converted before the failure stay in the buffer, and the caller
        // must go by the result.
        ok = device.ReadbackImage(readBack, 0, 0, resolution, resolution, 0, 0);
        if (!ok)
            break;
        // The flip works on the same memory that the conversion below reads, so it has to come
        // first.
        if (!caps.noRenderTargetFlip)
            readBack.FlipImageY();
        // At a resolution of 64, face 2 starts at float 2 * 4096 * 4 = 32768.
        float* out = buffer + size_t(face) * size_t(texels) * 4;
        if (useFloat)
            ConvertFloatFace(reinterpret_cast<const float*>(image.data()), texels,
                             settings.m_AmbientIntensity, linear, out);
        else
            ConvertByteFace(image.data(), texels, settings.m_AmbientIntensity, out);
    }

    // Reached on success and on a failed read-back alike: the matrices go back to the saved ones,
    // and the temporary target is unbound before it is returned to the pool.
    device.SetUserFrontFaceFlip(false);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    RenderTexture::SetActive(nullptr);
    pool->ReleaseTemporary(target);
    if (beganFrame)
        device.EndFrame();
    return ok;
}
} // namespace

// ---------------------------------------------------------------------------
// Solver settings

void EnlightenRuntimeManager::PushWorkerProperties(bool force)
{
    // Sends the solver settings to the update manager only when one of them differs from the last
    // values stored, or when forced. The mode is compared too, so properties with another mode are
    // pushed even if the three settings match.
    float indirect, bounce, coherence;
    ReadGISettings(indirect, bounce, coherence);
    Enlighten::UpdateManagerWorkerProperties& p = m_WorkerProperties;
    if (!force && p.m_IndirectOutputScale == indirect && p.m_BounceScale == bounce &&
        p.m_TemporalCoherenceThreshold == coherence && p.m_Mode == 2)
        return;
    p.m_ConvergenceRate = 0.2f;
    p.m_IndirectOutputScale = indirect;
    p.m_BounceScale = bounce;
    p.m_TemporalCoherenceThreshold = coherence;
    p.m_Mode = 2;
    // The values are stored even without an update manager. A later call with the same settings
    // then sees no difference, so the first push to a newly made manager has to be forced.
    if (!m_UpdateManager)
        return;
    m_UpdateManager->SetWorkerProperties(p);
    m_UpdateManager->SetUpdateCounter(-1);
}

// ---------------------------------------------------------------------------
// Lights

const float* EnlightenRuntimeManager::GetLightFalloffTable()
{
    // Built on first use and kept by the manager. The spot and point lights sent to the kit carry
    // this pointer, not a copy, so the table must outlive them.
    if (!m_LightFalloffTable)
    {
        m_LightFalloffTable = static_cast<float*>(TAVRO_MALLOC(kMemGI, 16 * sizeof(float)));
        Enlighten::InitialiseFalloffTable(m_LightFalloffTable);
        // The table runs from the edge of the range to the light itself. Its first two entries
        // both stand for distance 1 and are forced to zero, so a light ends at its range with no
        // visible step.
        m_LightFalloffTable[0] = 0.0f;
        m_LightFalloffTable[1] = 0.0f;
        // The attenuation function takes a squared distance: entry 8 is distance 0.25 and is
        // evaluated at 0.0625. The last entry keeps the value that InitialiseFalloffTable gave it.
        for (int i = 2; i <= 14; ++i)
        {
            const float d = kFalloffDistances[i];
            m_LightFalloffTable[i] = BuiltinTextureGenerators::EvaluateLightAttenuation(d * d);
        }
    }
    return m_LightFalloffTable;
}

// Dereferences the light's record without a test, so the caller must have checked it. The hash
// becomes the kit's guid for the light, and UpdateLights later removes the light by the same hash.
Enlighten::Spotlight EnlightenRuntimeManager::MakeSpotlight(const Hash128& hash, const LightNode& light,
                                                            const float* falloffTable)
{
    const LightRecord& record = *light.record;
    Enlighten::Spotlight spot;
    const float position[4] = {record.position.x, record.position.y, record.position.z, 1.0f};
    const float direction[4] = {record.direction.x, record.direction.y, record.direction.z, 0.0f};
    std::memcpy(spot.m_Position, position, sizeof(position));
    std::memcpy(spot.m_Direction, direction, sizeof(direction));
    LinearColour(light, spot.m_Colour);
    spot.m_Range = record.range;
    // The angle changes from degrees to radians, so 60 becomes about 1.047. The inner cone scales
    // the tangent of the half angle, not the angle: 0.71875 * tan(30 degrees) is about 0.415,
    // which gives an inner angle of about 45 degrees.
    spot.m_SpotAngle = 2.0f * 3.14159265358979323846f * record.spotAngle / 360.0f;
    spot.m_InnerAngle = 2.0f * std::atan(0.71875f * std::tan(spot.m_SpotAngle / 2.0f));
    spot.m_FalloffTable = falloffTable;
    CopyGuid(hash, spot.m_Guid);
    return spot;
}

// Builds the kit's form of one light and passes it to the worker, as a queued command when the
// worker is threaded and as a direct call otherwise. A light without a record or with zero bounce
// is not sent, yet its entry is already in m_Lights, so it isn't tried again while its hash stays
// in the set.
void EnlightenRuntimeManager::SendLight(const GILightEntry& entry, const LightNode& light)
{
    if (!light.record || light.bounceIntensity == 0.0f || !m_UpdateManager)
        return;
    const LightRecord& record = *light.record;
    Enlighten::UpdateManagerWorker* worker = m_UpdateManager->GetWorker();
    const Vector3f& p = record.position;
    const Vector3f& d = record.direction;
    switch (record.type)
    {
    case kLightSpot:
    {
        const Enlighten::Spotlight spot = MakeSpotlight(entry.hash, light, GetLightFalloffTable());
        if (worker->IsThreaded())
            worker->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>(spot));
        else
            worker->UpdateLight(spot);
        break;
    }
    case kLightPoint:
    {
        Enlighten::PointLight point;
        const float position[4] = {p.x, p.y, p.z, 1.0f};
        std::memcpy(point.m_Position, position, sizeof(position));
        LinearColour(light, point.m_Colour);
        point.m_Range = record.range;
        point.m_FalloffTable = GetLightFalloffTable();
        CopyGuid(entry.hash, point.m_Guid);
        if (worker->IsThreaded())
            worker->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(point));
        else
            worker->UpdateLight(point);
        break;
    }
    case kLightDirectional:
    {
        // A directional light has no position, range or falloff table to fill in.
        Enlighten::DirectionalLight directional;
        const float direction[4] = {d.x, d.y, d.z, 0.0f};
        std::memcpy(directional.m_Direction, direction, sizeof(direction));
        LinearColour(light, directional.m_Colour);
        CopyGuid(entry.hash, directional.m_Guid);
        if (worker->IsThreaded())
            worker->EnqueueCommand(
                Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(directional));
        else
            worker->UpdateLight(directional);
        break;
    }
    default:
        break; // area lights never reach the kit
    }
}

// Brings the kit's lights in line with the scene by comparing sets of hashes. Nothing is updated
// in place: a light whose hash changes is removed under the old hash and added under the new one.
void EnlightenRuntimeManager::UpdateLights()
{
    LightList* list = GetGlobalLightList();
    dynamic_array<LightNode*> lights(kMemTempAlloc);
    lights.reserve(list ? uint64_t(list->Count()) : 0u);
    GatherGILights(lights, 4);
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    hashes.resize_uninitialized(lights.size());
    for (uint64_t i = 0; i < lights.size(); ++i)
        hashes[i] = ComputeLightHash(*lights[i]);
    // Most frames gather the same lights in the same order: then the set
    // cannot have changed, and sorting and hashing it is skipped.
    if (hashes.size() == m_GatheredLightHashes.size() &&
        (hashes.empty() || std::memcmp(hashes.data(), m_GatheredLightHashes.data(), hashes.size() * 16) == 0))
        return;
    // Stored before the sets are compared. If the same lights merely came in another order, the
    // comparison below finds no difference, and the next frame with this order leaves through the
    // quick test above.
    m_GatheredLightHashes = hashes;

    SortedGuidSet<Hash128> wanted;
    for (const Hash128& hash : hashes)
        wanted.Append(hash);
    dynamic_array<Hash128> toAdd(kMemTempAlloc);
    dynamic_array<GILightEntry> toRemove(kMemTempAlloc);
    if (DiffSets(m_Lights, wanted, toAdd, toRemove) == 0)
        return;
    // Removals go first, so a changed light's old version is gone before its new one is sent. The
    // entry leaves m_Lights even without an update manager.
    for (const GILightEntry& entry : toRemove)
    {
        if (m_UpdateManager)
            m_UpdateManager->RemoveLight(ToGeoGuid(entry.hash));
        m_Lights.Remove(KeyOf(entry));
    }
    for (const Hash128& hash : toAdd)
        for (uint64_t i = 0; i < lights.size(); ++i)
            if (hashes[i] == hash)
            {
                // No light component to look the light up by: the gathered
                // node is the light.
                const GILightEntry entry{hash, lights[i]->instanceID};
                m_Lights.Append(entry);
                SendLight(entry, *lights[i]);
                break;
            }
}

// ---------------------------------------------------------------------------
// Environment

bool EnlightenRuntimeManager::CaptureEnvironment(int32_t resolution, float* buffer)
{
    // Fills six faces of linear RGBA floats from the ambient mode: the rendered skybox, three
    // colours by direction, or one flat sky colour. Skybox mode without a material falls through
    // to the flat colour, but a skybox that fails to render answers false without a substitute.
    if (!buffer || resolution <= 0)
        return false;
    const RenderSettings* settings = GetRenderSettings();
    const int32_t texels = resolution * resolution;
    if (settings && settings->m_AmbientMode == kAmbientSkybox)
        if (Material* skybox = settings->m_SkyboxMaterial)
            return RenderSkyboxIntoCube(*skybox, *settings, resolution, buffer);
    if (settings && settings->m_AmbientMode == kAmbientTrilight)
    {
        float colours[3][4];
        GetAmbientEquatorColorScaled(colours[0]);
        GetAmbientSkyColorScaled(colours[1]);
        GetAmbientGroundColorScaled(colours[2]);
        // The indices pick equator, sky and ground in the order read above: +Y gets the sky
        // colour, -Y the ground colour and the four side faces the equator colour.
        static const int kFaceColour[6] = {0, 0, 1, 2, 0, 0};
        for (int face = 0; face < 6; ++face)
            FillFaceFromByteColour(buffer + size_t(face) * size_t(texels) * 4, texels,
                                   colours[kFaceColour[face]]);
        return true;
    }
    float sky[4];
    GetAmbientSkyColorLinear(sky);
    for (int32_t t = 0; t < texels * 6; ++t)
        std::memcpy(buffer + size_t(t) * 4, sky, sizeof(sky));
    return true;
}

// Recaptures the environment when the hash of its source changes. The default hash stands for no
// environment, so turning environment lighting off counts as a change like any other.
void EnlightenRuntimeManager::UpdateEnvironment()
{
    const LightmapSettings* settings = GetLightmapSettingsIfPresent();
    const bool wanted = settings && settings->GetGISettings().UsesRealtimeEnvironmentLighting();
    const Hash128 source = wanted ? ComputeEnvironmentHash() : Hash128();
    // Without an update manager the new source isn't recorded, so the change is still noticed once
    // there is one.
    if (source == m_LastEnvironmentSource || !m_UpdateManager)
        return;
    if (source == Hash128())
        m_UpdateManager->EnvironmentChanged(m_EnvironmentGuid);
    else
    {
        // 96 bytes is six faces of four 4-byte floats, so a resolution of 32 needs 98304 bytes.
        // The buffer is kept between captures and replaced only when this size changes or there is
        // no buffer.
        const int32_t bytes = m_EnvironmentResolution * m_EnvironmentResolution * 96;
        if (bytes != m_EnvironmentBufferSize || !m_EnvironmentBuffer)
        {
            TAVRO_FREE(kMemGI, m_EnvironmentBuffer);
            m_EnvironmentBuffer = static_cast<float*>(TAVRO_MALLOC(kMemGI, size_t(bytes)));
            m_EnvironmentBufferSize = bytes;
        }
        // A failed allocation also ends in the else branch, since CaptureEnvironment refuses a
        // null buffer. The solver is then only told that the environment changed and gets no new
        // data.
        if (CaptureEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer))
            m_UpdateManager->UpdateEnvironment(m_EnvironmentGuid, m_EnvironmentResolution,
                                               m_EnvironmentBuffer);
        else
            m_UpdateManager->EnvironmentChanged(m_EnvironmentGuid);
    }
    m_UpdateManager->MarkAllForUpdate();
    // Recorded after a failed capture too, so another attempt waits until the source hash changes.
    m_LastEnvironmentSource = source;
}

// ---------------------------------------------------------------------------
// Albedo and emission

bool EnlightenRuntimeManager::RenderSystemAlbedo(const Geo::GeoGuid& systemGuid, bool emission,
                                                 bool allEmission)
{
    // Renders a system's albedo and emission into its stored images and converts them into the
    // kit's input buffers. The solver sees none of this until IssueAlbedoUpdate passes the buffers
    // on.
    RadiosityData* data = FindRadiosityData(systemGuid);
    if (!data || !EnsureAlbedoBuffers(*data))
        return false;
    int32_t width = 0, height = 0;
    if (!Enlighten::GetAlbedoSize(data->system, width, height) || width <= 0 || height <= 0)
        return false;

    dynamic_array<MetaRenderObject> objects(kMemTempAlloc);
    if (const LightmapSettings* settings = GetLightmapSettingsIfPresent())
    {
        const EnlightenSceneMapping& mapping =
            const_cast<LightmapSettings*>(settings)->GetEnlightenSceneMapping();
        const EnlightenSystemInformation* system = mapping.GetSystem(ToHash128(systemGuid));
        if (system)
            for (int32_t i = 0; i < system->rendererSize; ++i)
            {
                // The sum is made in 64 bits so that it can't overflow, and an index outside the
                // renderer array ends the gathering instead of reading past it. The objects found
                // so far are still rendered.
                const int64_t index = int64_t(system->rendererIndex) + i;
                if (index < 0 || uint64_t(index) >= mapping.renderers.size())
                    break;
                const EnlightenRendererInformation& renderer = mapping.renderers[uint64_t(index)];
                MetaRenderObject object;
                object.rendererInstanceID = renderer.rendererInstanceID;
                std::memcpy(object.lightmapST, renderer.dynamicLightmapSTInSystem, sizeof(object.lightmapST));
                objects.push_back(object);
            }
    }

    const size_t bytes = size_t(width) * size_t(height) * 4;
    uint8_t* image = static_cast<uint8_t*>(TAVRO_MALLOC(kMemTempAlloc, bytes));
    bool ok =
        RenderGIAlbedo(width * 2, height * 2, objects, image, 1, 1, kGIRenderAlbedo, true, data->chartMap);
    // Rendering goes to a scratch image and is copied over only on success, so a failed render
    // leaves the previous albedo image in place.
    if (ok)
        std::memcpy(data->albedoTextureData, image, bytes);
    // Without emission the stored image is cleared, otherwise the conversion below would bring
    // back light from an earlier render.
    if (ok && !emission)
        std::memset(data->emissiveTextureData, 0, bytes);
    else if (ok)
    {
        const uint32_t flags =
            allEmission ? (kGIRenderRealtimeEmission | kGIRenderBakedEmission) : kGIRenderRealtimeEmission;
        ok = RenderGIEmission(width * 2, height * 2, objects, image, 1, 1, flags, true, data->chartMap);
        if (ok)
            std::memcpy(data->emissiveTextureData, image, bytes);
    }
    // The scratch image serves both renders and is freed here before any return, whether they
    // succeeded or not.
    TAVRO_FREE(kMemTempAlloc, image);
    if (!ok)
        return false;
    // The third size argument is the row length in bytes, four per texel. Both conversions wait
    // until both renders have succeeded, so a failed render doesn't change either kit buffer.
    if (!Enlighten::ConvertAlbedoImage(data->inputWorkspace, data->albedoTextureData, width * 4, width,
                                       height, data->albedoBuffer))
        return false;
    return Enlighten::ConvertEmissiveImage(data->inputWorkspace, data->emissiveTextureData, width * 4, width,
                                           height, kEmissiveScale, data->emissiveBuffer);
}

// Finishes the two input buffers against the dynamic materials and queues them for the worker. It
// makes nothing itself, so it answers false until RenderSystemAlbedo has created the system's
// buffers.
bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Geo::GeoGuid& systemGuid)
{
    RadiosityData* data = FindRadiosityData(systemGuid);
    if (!data || !data->albedoBuffer || !data->emissiveBuffer || !data->dynamicMaterialWorkspace ||
        !data->materialData || !m_UpdateManager)
        return false;
    Enlighten::EndAlbedoBuffer(data->albedoBuffer, data->dynamicMaterialWorkspace, data->materialData);
    Enlighten::EndEmissiveBuffer(data->emissiveBuffer, data->dynamicMaterialWorkspace, data->materialData);
    Enlighten::SystemAlbedoData albedo;
    // The command carries pointers to buffers that the radiosity data still owns, so they must not
    // be freed before the worker has run it.
    albedo.m_AlbedoBuffer = data->albedoBuffer;
    albedo.m_EmissiveBuffer = data->emissiveBuffer;
    m_UpdateManager->GetWorker()->EnqueueCommand(
        Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
            systemGuid, &Enlighten::BaseSystem::SetAlbedoData, albedo));
    return true;
}

// Changes the emissive colour of one instance without rendering its materials again. The colour
// goes into the dynamic material workspace, while the emissive buffer is rebuilt from the last
// stored image; the two meet in the EndEmissiveBuffer call of IssueAlbedoUpdate, so that has to
// follow for the change to reach the solver.
bool EnlightenRuntimeManager::UpdateFastEmission(const Hash128& instanceHash, RadiosityData& data,
                                                 const float colour[4])
{
    if (!data.dynamicMaterialWorkspace || !data.emissiveTextureData || !data.emissiveBuffer ||
        !data.materialData)
        return false;
    const float linear[4] = {GammaToLinearSpace(colour[0]), GammaToLinearSpace(colour[1]),
                             GammaToLinearSpace(colour[2]), colour[3]};
    const size_t lookupBytes = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data.materialData);
    // A reported size of zero still allocates 16 bytes, so a null result always means that the
    // allocation failed.
    void* lookup = Geo::GeoAlloc(lookupBytes ? lookupBytes : 16, 16, "emissiveWorkspaceMemory");
    if (!lookup)
        return false;
    const Geo::GeoGuid any = Geo::GeoGuid::Invalid();
    // The instance hash is the only real key here; the other two are passed as the invalid guid.
    bool ok = Enlighten::FindMaterialGuids(data.materialData, lookup, ToGeoGuid(instanceHash), any, any);
    if (ok)
        ok = Enlighten::SetMaterialEmissiveColour(data.materialData, data.dynamicMaterialWorkspace, lookup,
                                                  linear);
    // The lookup is needed only by the two calls above and is freed before their result is tested,
    // so no return leaks it.
    Geo::GeoFree(lookup);
    int32_t width = 0, height = 0;
    if (!ok || !data.system || !Enlighten::GetAlbedoSize(data.system, width, height))
        return false;
    return Enlighten::ConvertEmissiveImage(data.inputWorkspace, data.emissiveTextureData, width * 4, width,
                                           height, kEmissiveScale, data.emissiveBuffer);
}
