/*
 * Finds the casters that can throw a shadow into the camera's view and starts the jobs that cull
 * them. PrepareShadowCullData condenses the camera into ShadowCullData; each shadowed light then
 * gets its own copy of the scene parameters, planes computed from that data, and a job on its own
 * fence. The planes are the frustum faces with the light on their inner side, plus silhouette
 * planes where kept and dropped faces meet, so casters between the light and the view survive. The
 * jobs point at the shared cull data, which must outlive them.
 */
#include "runtime/graphics/shadows/ShadowCasterCulling.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/CullingHooks.h"
#include "runtime/graphics/culling/SceneCullingJobs.h"
#include "runtime/settings/QualitySettings.h"

namespace
{
constexpr float kDirectionEpsilon = 1e-5f;
constexpr float kDivideEpsilon = 1e-7f;
constexpr float kOnPlaneEpsilon = 0.01f;
constexpr float kParallelEpsilon = 0.001f;
constexpr float kStableFitFactor = 0.4f;
constexpr int kCasterMinimumBlock = 4096;
// The side planes as a ring: left, bottom, right, top.
constexpr int kRing[4] = {kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumRight, kPlaneFrustumTop};
// The clip-space direction of each plane.
const Vector3f kPlaneAxes[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

Vector3f NormalizeOrZero(const Vector3f& v)
{
    // A vector of length 1e-5 or less becomes zero instead of being blown up by the division.
    const float length = Magnitude(v);
    return length > kDirectionEpsilon ? v / length : Vector3f::zero;
}

// Matrices are stored by column, so m[12] to m[14] hold the translation. The result is divided by
// w; a w within 1e-7 of zero gives the origin instead of infinity.
Vector3f ClipToWorld(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= kDivideEpsilon)
        return Vector3f::zero;
    return Vector3f(x / w, y / w, z / w);
}

// The caster test context of one shadowed light.
CasterRangeContext CasterContext(const CullResults& results, const VisibleLight& entry,
                                 const SceneCullingParameters& camera)
{
    const LightRecord& light = *entry.light;
    CasterRangeContext context;
    context.shadowData = results.shadowCullData;
    context.skipLightmapped =
        results.isForward && light.type != kLightArea && light.bakedForLightmapped[0] != 0 ? 1 : 0;
    // A caster must be in a layer that both the light and the camera accept: masks 0110 and 0011
    // leave 0010.
    context.lightCullingMask = light.cullingMask & camera.cullingMask;
    return context;
}

void ScheduleLightCasters(CullResults& results, ShadowedLight& shadowed, const SceneCullingParameters& camera,
                          int32_t kind, JobHandle dependency)
{
    const VisibleLight& entry = results.lights.lights[uint64_t(shadowed.visibleLightIndex)];
    // Each light works on its own copy, since its planes replace the scene's. The copy must come
    // first: the setup call reads the renderer counts and the orthographic flag from it.
    shadowed.cullingParameters = camera;
    SetupShadowCasterCullingParameters(entry, *results.shadowCullData, shadowed.cullingParameters, shadowed);
    CullingJobData* data =
        CreateCullingJobData(kind, shadowed.cullingParameters, shadowed.casterLists, kCasterMinimumBlock);
    // Without job data nothing is scheduled and the light's fence is left as it was.
    if (data == nullptr)
        return;
    data->caster = CasterContext(results, entry, camera);
    data->lightType = entry.light->type;
    if (kind == kCullingJobLocalCasters && entry.light->type == kLightSpot)
    {
        const LightRecord& light = *entry.light;
        Matrix4x4f projection;
        projection.SetPerspective(light.spotAngle, 1.0f, 0.0001f, light.range);
        Matrix4x4f flip;
        // The light looks along its local +z while the projection expects -z, so z is flipped in
        // between. The product reads right to left: world to light space, flip, projection. A
        // point 5 units ahead of the light has z 5, then -5.
        flip.SetScale(Vector3f(1, 1, -1));
        data->caster.spotMatrix = projection * flip * light.worldToLocal;
        ExtractProjectionPlanes(data->caster.spotMatrix, data->caster.spotPlanes);
    }
    else if (kind == kCullingJobLocalCasters)
    {
        // The index may be negative or past the end of the sphere list; the sphere is then built
        // from the light's position and range.
        const bool hasSphere =
            entry.sphereIndex >= 0 && uint64_t(entry.sphereIndex) < results.lights.boundingSpheres.size();
        data->caster.lightSphere = hasSphere ? results.lights.boundingSpheres[uint64_t(entry.sphereIndex)]
                                             : Sphere(entry.light->position, entry.light->range);
    }
    // Scheduling comes last because the job may start at once, and by then data must be complete.
    ScheduleCullingJobData(shadowed.cullingFence, data, dependency);
}
} // namespace

// Tells which part of the shadow distance the stable-fit sphere is moved forward. A 60 degree view
// gives 0.4 * (1 - 60/180), about 0.267; at 180 degrees the factor is 0 and the sphere is centred
// on the camera.
float GetCullSphereForwardOffsetFactor(const Camera& camera, float fieldOfView)
{
    if (camera.GetOrthographic())
        return kStableFitFactor;
    return kStableFitFactor * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

bool CalculateStableFitCullSphere(const Camera& camera, const Vector3f& viewDirection, float shadowDistance,
                                  Vector3f& center, float& radius)
{
    // Only the stable fit (projection 1) keeps a sphere; without quality settings there is no fit.
    const QualitySetting* quality = GetCurrentQualityLevel();
    if (quality == nullptr || quality->shadowProjection != 1)
        return false;
    const float factor = GetCullSphereForwardOffsetFactor(camera, camera.GetFieldOfView());
    // Offset and radius add up to the shadow distance, so the sphere ends exactly there. With
    // factor 0.4 and distance 100 the centre lies 40 ahead and the radius is 60, which also covers
    // 20 units behind the camera.
    center = camera.GetCameraPosition() + viewDirection * (factor * shadowDistance);
    radius = (1.0f - factor) * shadowDistance;
    return true;
}

// Fills the camera-dependent data that all lights of one cull share. The result keeps the
// addresses of the camera and of parameters, so both must outlive it.
void PrepareShadowCullData(const Camera& camera, const Vector3f& position, const Object* replacementShader,
                           int32_t replacementTag, const SceneCullingParameters& parameters,
                           ShadowCullData& out)
{
    out.camera = &camera;
    out.cameraPosition = position;
    out.cameraViewProjection = camera.GetWorldToClipMatrix();
    // The camera's z axis points backwards, hence the minus sign.
    out.viewDirection = -NormalizeOrZero(camera.GetCameraToWorldMatrix().GetAxisZ());
    const Rectf rect = camera.GetPixelRect();
    out.viewportWidth = rect.width;
    out.viewportHeight = rect.height;
    float cameraFar = 0.0f;
    out.shadowDistance = camera.GetShadowDistance(cameraFar);
    out.nearPlane = camera.GetEffectiveNearPlane();
    out.farPlane = camera.GetEffectiveFarPlane();
    // Later scales the far frustum corners down to the shadow distance: a distance of 50 with a
    // far plane of 200 gives 0.25. A far plane of 0 gives 1, which avoids the division and leaves
    // the corners in place.
    out.distanceRatio = out.farPlane != 0.0f ? out.shadowDistance / out.farPlane : 1.0f;

    // A projection that is not a plain perspective from the camera position
    // (off-centre, oblique) is culled with a standard one of the same view.
    out.cullingViewProjection = out.cameraViewProjection;
    Matrix4x4f inverse;
    if (InvertMatrixGeneral(out.cameraViewProjection, inverse))
    {
        Vector3f corners[8];
        GetFrustumCorners(inverse, corners);
        // In a plain perspective each far corner is the near corner's offset from the camera times
        // far / near; near 0.5 and far 100 give a scale of 200. Corners 0 to 3 are the near ones,
        // and i + 4 is the matching far one.
        const float scale = out.nearPlane != 0.0f ? out.farPlane / out.nearPlane : 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f expected = position + (corners[i] - position) * scale;
            // The lengths are squared, so 0.01 allows a miss of a tenth of the edge's length. One
            // edge beyond that is enough to switch to the standard projection.
            if (SqrMagnitude(expected - corners[i + 4]) > 0.01f * SqrMagnitude(corners[i + 4] - corners[i]))
            {
                out.cullingViewProjection =
                    camera.GetCullingProjectionWithNearFar(camera.GetNear(), camera.GetFar()) *
                    camera.GetWorldToCameraMatrix();
                break;
            }
        }
    }
    // This inverse belongs to the projection just chosen, not to the one tested above. If it
    // fails, identity keeps the later corner lookups on defined values.
    if (!InvertMatrixGeneral(out.cullingViewProjection, out.cullingClipToWorld))
        out.cullingClipToWorld = Matrix4x4f::identity;

    ExtractProjectionPlanes(out.cullingViewProjection, out.shadowCullPlanes);
    out.depthOffset = Dot(out.viewDirection, position);
    // The extracted near and far planes are replaced by planes square to the view, the far one at
    // the shadow distance. For a camera at z 10 looking along +z with near 1 and shadow distance
    // 50, depthOffset is 10, the near plane keeps z - 11 >= 0 and the far plane 60 - z >= 0.
    out.shadowCullPlanes[kPlaneFrustumNear] = Plane(out.viewDirection, -(out.depthOffset + camera.GetNear()));
    out.shadowCullPlanes[kPlaneFrustumFar] = Plane(-out.viewDirection, out.depthOffset + out.shadowDistance);
    for (int i = 0; i < 6; ++i)
        out.cameraPlanes[i] = out.shadowCullPlanes[i];
    // The camera's own planes differ from the shadow planes in this distance alone: with far 200
    // in the same example it is 210, not 60.
    out.cameraPlanes[kPlaneFrustumFar].distance = out.depthOffset + camera.GetFar();

    Vector3f center;
    float radius = 0.0f;
    out.useSphereCulling =
        CalculateStableFitCullSphere(camera, out.viewDirection, out.shadowDistance, center, radius);
    if (out.useSphereCulling)
    {
        out.shadowCullCenter = center;
        out.shadowCullRadius = radius;
        out.shadowCullSquareRadius = radius * radius;
    }
    else
    {
        // With no sphere in use the radius is made so large that a distance test against it passes
        // at any practical scene size.
        out.shadowCullCenter = Vector3f::zero;
        out.shadowCullRadius = 1e15f;
        out.shadowCullSquareRadius = 1e30f;
    }

    const float* distances = camera.GetLayerCullDistances();
    for (int i = 0; i < kLayerCount; ++i)
        out.layerCullDistances[i] = distances[i];
    out.layerCullSpherical = camera.GetLayerCullSpherical() ? 1 : 0;
    out.sceneCullParameters = &parameters;
    out.replacementShader = replacementShader;
    out.replacementTag = replacementTag;
}

// Builds the plane that holds the light and the frustum edge shared by faces a and b; c tells
// which way that edge runs. It returns false, with out untouched, when a directional light runs
// parallel to the edge.
bool MakeSilhouettePlane(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                         const Vector3f& cameraPosition, int a, int b, int c, int32_t lightType,
                         float nearFraction, float farFraction, const Vector3f& lightVector, Plane& out)
{
    // Adding two face directions selects the edge, and the third picks its ends. Left, bottom and
    // far give (-1, -1, -1) and (-1, -1, 1), the near and far ends of the lower left edge.
    const Vector3f clipP = kPlaneAxes[a] + kPlaneAxes[b] - kPlaneAxes[c];
    const Vector3f clipQ = kPlaneAxes[a] + kPlaneAxes[b] + kPlaneAxes[c];
    Vector3f p = ClipToWorld(clipToWorld, clipP);
    Vector3f q = ClipToWorld(clipToWorld, clipQ);
    if (!orthographic)
    {
        // Slides the corners along their rays from the camera, so that the edge ends at the shadow
        // distance: fraction 0.25 moves a corner from depth 200 to 50. An orthographic view has
        // parallel edges, and scaling towards the camera position would pull them sideways. The
        // exact comparison works because clip z is a sum of whole numbers.
        p = cameraPosition + (p - cameraPosition) * (clipP.z == -1.0f ? nearFraction : farFraction);
        q = cameraPosition + (q - cameraPosition) * (clipQ.z == -1.0f ? nearFraction : farFraction);
    }
    Vector3f normal;
    if (lightType == kLightDirectional)
    {
        // The cross product of two unit vectors has the sine of their angle as its length, so a
        // length below 0.001 means that edge and light are nearly parallel and span no usable
        // plane.
        normal = Cross(NormalizeOrZero(q - p), lightVector);
        const float length = Magnitude(normal);
        if (length < kParallelEpsilon)
            return false;
        normal = normal / length;
    }
    else
        normal = NormalizeOrZero(Cross(q - p, lightVector - p));
    // The sign of the cross product depends on the order of the corners. Both face normals point
    // into the frustum, so the plane is turned to agree with their sum and keeps the inner side.
    if (Dot(normal, frustumPlanes[a].normal + frustumPlanes[b].normal) < 0.0f)
        normal = -normal;
    out = Plane(normal, -Dot(normal, p));
    return true;
}

// Writes the planes a caster must be inside of and returns their number. lightVector is a
// direction for directional lights and a position for the others. Planes beyond kMaxCullingPlanes
// are dropped, which can keep needless casters but never loses one, as fewer planes reject less.
int CalculateShadowCasterCullingPlanes(bool orthographic, const Plane frustumPlanes[6],
                                       const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                       int32_t lightType, const Vector3f& lightVector, const uint8_t skip[6],
                                       float nearFraction, float farFraction,
                                       Plane outPlanes[kMaxCullingPlanes])
{
    bool facing[6];
    bool usable[6];
    int count = 0;
    for (int k = 0; k < 6; ++k)
    {
        Plane plane = frustumPlanes[k];
        float o = Dot(plane.normal, lightVector);
        bool addable;
        if (lightType == kLightDirectional)
        {
            // With a light direction of (0, -1, 0), the bottom face's inward normal (0, 1, 0)
            // gives -1 and is kept, since a caster below the view cannot shadow it. The top face
            // gives 1 and is dropped, so casters above stay.
            facing[k] = o < 0.0f;
            usable[k] = true;
            addable = facing[k];
        }
        else
        {
            // For a positional light o becomes its signed distance from the plane, positive on the
            // inner side.
            o += plane.distance;
            facing[k] = false;
            usable[k] = true;
            // A light within 0.01 of the plane counts as lying on it: the plane is kept, but its
            // edges give no silhouettes because light and edge would span the face itself. At o =
            // -0.005 the distance grows by 0.005, so that the light ends up exactly on the plane.
            addable = o > -kOnPlaneEpsilon;
            if (addable)
            {
                facing[k] = true;
                if (o < kOnPlaneEpsilon)
                    usable[k] = false;
                // The light lies just outside: move the plane onto it.
                if (o < 0.0f)
                    plane.distance -= o;
            }
        }
        // A skipped face is not written out, but its facing and usable flags are still recorded,
        // because neighbouring faces compare against them below.
        if (addable && skip[k] == 0 && count < kMaxCullingPlanes)
            outPlanes[count++] = plane;
    }
    auto addSilhouette = [&](int a, int b, int c)
    {
        Plane plane;
        if (count < kMaxCullingPlanes &&
            MakeSilhouettePlane(orthographic, frustumPlanes, clipToWorld, cameraPosition, a, b, c, lightType,
                                nearFraction, farFraction, lightVector, plane))
            outPlanes[count++] = plane;
    };
    // Neighbouring side faces meet in edges that run from near to far, so the far plane is passed
    // as c. The modulo closes the ring from top back to left, and each of the four edges is tested
    // once.
    for (int i = 0; i < 4; ++i)
    {
        const int a = kRing[i];
        const int b = kRing[(i + 1) % 4];
        if (skip[a] == 0 && facing[a] != facing[b] && usable[a] && usable[b])
            addSilhouette(a, b, kPlaneFrustumFar);
    }
    // The near and far faces each share an edge with the four side faces. Such an edge ends at the
    // ring neighbours of its side face, so the next ring entry serves as c.
    for (int a = kPlaneFrustumNear; a <= kPlaneFrustumFar; ++a)
    {
        if (skip[a] != 0)
            continue;
        for (int i = 0; i < 4; ++i)
        {
            const int b = kRing[i];
            const int c = kRing[(i + 1) % 4];
            if (facing[a] != facing[b] && usable[a] && usable[b])
                addSilhouette(a, b, c);
        }
    }
    return count;
}

// Turns the light's copy of the scene parameters into its caster parameters. Culling planes are
// replaced, while the positions are set to the camera's and not to the light's.
void SetupShadowCasterCullingParameters(const VisibleLight& entry, const ShadowCullData& data,
                                        SceneCullingParameters& lightParameters, ShadowedLight& light)
{
    int32_t sizes[kRendererSetCount];
    for (int s = 0; s < kRendererSetCount; ++s)
    {
        // The arrays of an earlier cull are freed before new ones are allocated, or they would be
        // lost. Each new list is sized for all renderers of its set, since each of them might be a
        // caster.
        FreeTempIndexArray(light.casterLists[s]);
        sizes[s] = lightParameters.renderers[s].count;
    }
    AllocCasterIndexLists(light.casterLists, sizes);
    const LightRecord& record = *entry.light;
    const Vector3f lightVector = record.type == kLightDirectional ? record.direction : record.position;
    const uint8_t skip[6] = {0, 0, 0, 0, 0, 0};
    Plane planes[kMaxCullingPlanes];
    // Near corners stay put with fraction 1; far corners shrink by distanceRatio to match the far
    // plane at the shadow distance.
    const int count = CalculateShadowCasterCullingPlanes(
        lightParameters.orthographic != 0, data.shadowCullPlanes, data.cullingClipToWorld,
        data.cameraPosition, record.type, lightVector, skip, 1.0f, data.distanceRatio, planes);
    lightParameters.worldToClip = data.cameraViewProjection;
    lightParameters.position = data.cameraPosition;
    lightParameters.lodPosition = data.cameraPosition;
    SetCullingPlanes(lightParameters, planes, count);
    lightParameters.layerCullMode = kLayerCullNone;
    // For other light types the value copied from the scene parameters stays.
    if (record.type == kLightDirectional)
        lightParameters.lightDirection = -record.direction;
}

// Starts caster culling for the first count shadowed lights. The empty job handle means that these
// jobs wait for nothing, unlike the local-light variant.
void CullShadowCasters(int32_t count, const SceneCullingParameters& parameters, CullResults& results)
{
    if (count <= 0 || parameters.renderPath == 0 || results.shadowCullData == nullptr)
        return;
    count = std::min<int32_t>(count, int32_t(results.shadowedLights.size()));
    for (int32_t i = 0; i < count; ++i)
        ScheduleLightCasters(results, results.shadowedLights[uint64_t(i)], parameters, kCullingJobCasters,
                             JobHandle{});
}

// Handles the shadowed lights from first up to but not including end. The jobs wait for the scene
// culling fence and use the scene parameters stored in results.
void CullLocalLightShadowCasters(int32_t first, int32_t end, CullResults& results)
{
    if (results.shadowCullData == nullptr)
        return;
    // The range is clamped to the list: -1 to 10 with four shadowed lights becomes 0 to 4, and an
    // empty range schedules nothing.
    end = std::min<int32_t>(end, int32_t(results.shadowedLights.size()));
    for (int32_t i = std::max<int32_t>(first, 0); i < end; ++i)
        ScheduleLightCasters(results, results.shadowedLights[uint64_t(i)], results.sceneCullParameters,
                             kCullingJobLocalCasters, results.sceneCullingFence);
}

namespace
{
// Passes the hook interface's calls on to the free functions of the same names. The leading :: is
// essential: a plain CullShadowCasters call in here would find the method itself and recurse
// without end.
class ShadowCasterCulling final : public IShadowCasterCulling
{
public:
    ShadowCullData* PrepareShadowCullData(const Camera& camera, const Vector3f& position,
                                          const Object* replacementShader, int32_t replacementTag,
                                          const SceneCullingParameters& parameters) override
    {
        // Allocated anew for each call and handed to the caller; this object keeps no pointer to
        // it.
        ShadowCullData* data = TavroNew<ShadowCullData>(kMemTempJobAlloc);
        data->replacementShader = nullptr;
        data->replacementTag = -1;
        ::PrepareShadowCullData(camera, position, replacementShader, replacementTag, parameters, *data);
        return data;
    }
    void CullShadowCasters(int32_t count, const SceneCullingParameters& parameters,
                           CullResults& results) override
    {
        ::CullShadowCasters(count, parameters, results);
    }
    void CullLocalLightShadowCasters(int32_t first, int32_t end, CullResults& results) override
    {
        ::CullLocalLightShadowCasters(first, end, results);
    }
};

// Has no fields, and its static lifetime keeps the address registered below valid while the
// program runs.
ShadowCasterCulling s_ShadowCasterCulling;
} // namespace

void InstallShadowCasterCulling()
{
    SetShadowCasterCulling(&s_ShadowCasterCulling);
}
