/*
 * Prepares what drawing one light's shadow map needs. PrepareShadowMap copies light, camera and
 * quality settings into a ShadowMapJobHeader, waits for the light's caster culling, turns the
 * casters into render nodes, picks size and format, and submits ShadowMapSetupJob last. The job
 * finds the caster passes, then the caster bounds, then the matrices for the light's type. The
 * header is the state both sides share, so its fence has to be waited for before the job's results
 * are read.
 */
#include "runtime/graphics/shadows/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/shadows/ShadowCasterCulling.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int32_t kBytesPerNode = 128;
constexpr float kLightPullBack = 1.2f;
constexpr float kDepthPullBack = 1.1f;
constexpr int32_t kTexelMargin = 10;

// Inverted on purpose: the first point added replaces both corners, so growing the box needs no
// special first case.
MinMaxAABB EmptyCasterBounds()
{
    return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity),
                      Vector3f(-kInfinity, -kInfinity, -kInfinity));
}

bool IsEmptyBounds(const MinMaxAABB& box)
{
    return (box.m_Min.x == kInfinity && box.m_Min.y == kInfinity && box.m_Min.z == kInfinity) ||
           (box.m_Max.x == -kInfinity && box.m_Max.y == -kInfinity && box.m_Max.z == -kInfinity);
}

// Comparisons with NaN are false, so a box with a NaN coordinate counts as invalid, as does the
// inverted empty box.
bool IsValidCasterBox(const MinMaxAABB& box)
{
    return box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z;
}

void GrowBounds(MinMaxAABB& box, const AABB& bounds)
{
    box.Encapsulate(bounds.GetMin());
    box.Encapsulate(bounds.GetMax());
}

// Clip space -1..1 to texture space 0..1 on every axis.
const Matrix4x4f& TextureBias()
{
    static const Matrix4x4f bias = []
    {
        Matrix4x4f m = Matrix4x4f::identity;
        for (int i = 0; i < 3; ++i)
        {
            // The offset goes into the w column, so it is multiplied by w and the mapping still
            // holds after a perspective divide: x = w becomes 0.5w + 0.5w = w, which divides to 1.
            m.Get(i, i) = 0.5f;
            m.Get(i, 3) = 0.5f;
        }
        return m;
    }();
    return bias;
}

float CasterLODFade(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // Nodes outside any LOD group, or whose group has no result in this culling pass, get fade 0;
    // the range checks come before the tables are indexed.
    if (node.lodMask == 0 || int32_t(node.lodField) >= parameters.lodResultCount)
        return 0.0f;
    const LODResultEntry& entry = parameters.lodResults[node.lodField];
    if (int32_t(node.lodGroup) >= entry.groupCount || entry.masks == nullptr || entry.fades == nullptr)
        return 0.0f;
    return GetLODFade(node.lodMask, entry.masks[node.lodGroup], entry.fades[node.lodGroup]);
}

bool RenderTextureFormatSupported(int32_t format)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    return format >= 0 && format < kRenderTextureFormatSlotCount &&
           caps.supportsRenderTextureFormat[format] != 0;
}

int32_t LightShadowResolution(const LightRecord& light)
{
    // A negative resolution on the light means it follows the quality level.
    if (light.shadowResolution >= 0)
        return light.shadowResolution;
    const QualitySetting* quality = GetCurrentQualityLevel();
    return quality != nullptr ? quality->shadowResolution : 0;
}

// ---- the setup job's steps

void BuildCasterParts(ShadowMapJobHeader& header)
{
    Shader* replacement = dynamic_object_cast<Shader>(const_cast<Object*>(header.cullData.replacementShader));
    const Tintforge::ParsedShader* replacementForm =
        replacement != nullptr ? replacement->GetParsedForm() : nullptr;
    const SceneCullingParameters& scene = header.cullResults->sceneCullParameters;
    uint64_t materialCount = 0;
    for (const RenderNode& node : header.nodes.nodes)
        materialCount += uint64_t(node.materialCount > 0 ? node.materialCount : 0);
    // Upper bounds, since materials and nodes without a caster pass are left out below.
    header.materials.reserve(header.materials.size() + materialCount);
    header.casterParts.reserve(header.casterParts.size() + header.nodes.nodes.size());
    // Casters mostly share a few shaders: the caster pass search (by tag
    // name) runs once per run of the same shader and subshader.
    const Shader* lastShader = nullptr;
    int lastSubShader = -1;
    Tintforge::Pass* lastPass = nullptr;
    int lastPassIndex = -1;
    for (uint64_t n = 0; n < header.nodes.nodes.size(); ++n)
    {
        const RenderNode& node = header.nodes.nodes[n];
        const RenderNodeMaterial* materials = header.nodes.GetMaterials(node);
        const int32_t* subsets = header.nodes.GetSubsets(node);
        const int32_t first = int32_t(header.materials.size());
        for (int m = 0; m < node.materialCount; ++m)
        {
            auto* data = static_cast<SharedMaterialData*>(materials[m].sharedMaterialData);
            if (data == nullptr || data->shader == nullptr || data->shader->GetParsedForm() == nullptr)
                continue;
            Shader* used = data->shader;
            int subShader = used->GetParsedForm()->activeSubShader;
            if (replacementForm != nullptr)
            {
                subShader = GetReplacementSubShaderIndex(*replacementForm, header.cullData.replacementTag,
                                                         materials[m].tagValue, used->GetParsedForm());
                // A negative index means the replacement shader has no subshader for this
                // material's tag, so the material casts no shadow in this view.
                if (subShader < 0)
                    continue;
                // Only the shader is swapped; the entry pushed below still records the material's
                // own data.
                used = replacement;
            }
            if (used != lastShader || subShader != lastSubShader)
            {
                lastShader = used;
                lastSubShader = subShader;
                lastPassIndex = -1;
                lastPass = used->GetShadowCasterPassToUse(subShader, lastPassIndex);
            }
            Tintforge::Pass* pass = lastPass;
            const int passIndex = lastPassIndex;
            // The cache keeps a null result too, so a run of materials whose shader has no caster
            // pass costs one search.
            if (pass == nullptr)
                continue;
            header.materials.push_back(
                ShadowCasterMaterial{subsets[m], subShader, used, data, pass, passIndex});
        }
        // The range is half open: if the list held 5 entries and this node added 2, the part
        // covers 5 to 7, with 7 excluded.
        const int32_t end = int32_t(header.materials.size());
        // Nodes that added nothing get no part, so casterParts can end up empty although casters
        // were culled in; ShadowMapSetupJob checks for that.
        if (end == first)
            continue;
        ShadowCasterPart part;
        part.nodeIndex = int32_t(n);
        // Points into header.nodes, so that array must not grow or move while the parts are in
        // use.
        part.worldBounds = &node.worldAABB;
        part.lodFade = 0.0f;
        // valueA/valueB carry the node's renderer set and index there.
        if (node.valueA >= 0 && node.valueA < kRendererSetCount &&
            scene.renderers[node.valueA].nodes != nullptr && node.valueB >= 0 &&
            node.valueB < scene.renderers[node.valueA].count)
            part.lodFade = CasterLODFade(scene.renderers[node.valueA].nodes[node.valueB], scene);
        // Bit 0 alone suits maps with one view; CalculateCasterCascadeMasks replaces it when there
        // are several cascades or the fit is stable.
        part.cascadeMask = 1;
        part.firstEntry = first;
        part.endEntry = end;
        header.casterParts.push_back(part);
    }
}

// Encloses the casters in a world box that the directional setup fits its depth range to. For a
// directional light, casters touching the camera frustum are preferred, so that a distant one
// outside it does not stretch the range and cost depth precision.
void ComputeCasterBounds(ShadowMapJobHeader& header)
{
    header.casterBounds = EmptyCasterBounds();
    if (header.lightType != kLightDirectional)
    {
        for (const ShadowCasterPart& part : header.casterParts)
            GrowBounds(header.casterBounds, *part.worldBounds);
        return;
    }
    MinMaxAABB outside = EmptyCasterBounds();
    // Four planes a step, as renderer culling tests them.
    SIMDPlaneBlock blocks[2];
    const int planeCount = PrepareSIMDPlanes(header.cullData.cameraPlanes, 6, blocks);
    for (const ShadowCasterPart& part : header.casterParts)
    {
        if (IntersectAABBSIMDPlanes(*part.worldBounds, blocks, planeCount))
            GrowBounds(header.casterBounds, *part.worldBounds);
        else
            GrowBounds(outside, *part.worldBounds);
    }
    // The box is still inverted when no caster touched the frustum. Casters outside can still
    // throw shadows into it, so their box is used instead; with no casters at all the result stays
    // empty.
    if (!IsValidCasterBox(header.casterBounds))
        header.casterBounds = outside;
}

// Resets only the pose and the projection. The cascade's view, viewProjection and worldToShadow
// are not written here, so readers have to check valid before using them.
void InvalidateCascade(ShadowCascade& cascade)
{
    cascade.valid = false;
    cascade.lightToWorld = Matrix4x4f::identity;
    cascade.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
}

// The camera frustum's corners for the fit: world space (close fit) or view
// space (stable fit, from the camera's standard projection).
void CameraFrustumCorners(const ShadowMapJobHeader& header, bool stable, Vector3f corners[8])
{
    if (!stable)
    {
        GetFrustumCorners(header.cullData.cullingClipToWorld, corners);
        return;
    }
    // Corners in view space do not depend on where the camera stands or looks, so the sphere
    // fitted to them keeps its radius while the camera moves and turns.
    Matrix4x4f projection;
    projection.SetPerspective(header.view.fieldOfView, header.view.aspect, header.view.cameraNear,
                              header.view.cameraFar);
    Matrix4x4f inverse;
    InvertMatrixGeneral(projection, inverse);
    GetFrustumCorners(inverse, corners);
}

// The largest view depth (as a multiple of the shadow distance) whose frustum
// corner stays inside the stable fit's cull sphere.
float StableFitDepthScale(const ShadowMapJobHeader& header)
{
    Matrix4x4f projection;
    projection.SetPerspective(header.view.fieldOfView, header.view.aspect, header.view.cameraNear,
                              header.view.cameraFar);
    Matrix4x4f inverse;
    InvertMatrixGeneral(projection, inverse);
    // Each sum is one row of the inverse applied to clip point (1, 1, 1, 1), which unprojects one
    // corner of the far plane into view space.
    const float* m = inverse.GetPtr();
    const float x = m[0] + m[4] + m[8] + m[12];
    const float y = m[1] + m[5] + m[9] + m[13];
    const float z = m[2] + m[6] + m[10] + m[14];
    const float w = m[3] + m[7] + m[11] + m[15];
    // Dividing by a w this close to zero would blow up; a scale of 1 leaves the shadow distance as
    // it is.
    if (std::fabs(w) <= 1e-7f)
        return 1.0f;
    const Vector3f corner(x / w, y / w, z / w);
    const float d = Magnitude(corner) / header.view.cameraFar;
    const float f = header.view.forwardOffsetFactor;
    // The larger root of d*d*a*a - 2*f*a + 2*f - 1 = 0: the depth a at which the ray through the
    // corner leaves a sphere centred f ahead of the camera with radius 1 - f, in units of the
    // shadow distance. With f = 0 and d = 1.25 this is 1.25 / 1.5625 = 0.8.
    return (f + std::sqrt(f * f + d * d * (1.0f - 2.0f * f))) / (d * d);
}

// For each cascade, takes its slice of the camera frustum, fits a light-space rectangle around it,
// takes the depth range from casters and receivers together, snaps the result to texels and builds
// the matrices. The caster masks and the tile remapping follow once all cascades are known.
void SetupDirectional(ShadowMapJobHeader& header)
{
    const int c = header.cascadeCount;
    header.tiles = GetShadowCascadeTiles(c, header.width, header.height);
    const bool stable = header.view.projection == 1;
    // Any projection setting other than 0 or 1 is neither close nor stable, and fits the rectangle
    // to the whole caster and receiver box.
    const bool close = header.view.projection == 0;
    const float nearPlane = header.view.cameraNear, farPlane = header.view.cameraFar;
    const float s = header.cullData.shadowDistance;
    const Vector3f right = header.lightToWorld.GetAxisX();
    const Vector3f up = header.lightToWorld.GetAxisY();
    const Vector3f direction = header.direction;

    Vector3f frustum[8];
    CameraFrustumCorners(header, stable, frustum);
    const float a = stable ? StableFitDepthScale(header) : 1.0f;
    // Converts the shadow distance to a fraction of the way from near to far plane: near 1, far
    // 101 and distance 51 give 0.5.
    const float t = (s * a - nearPlane) / (farPlane - nearPlane);

    // Receivers alone would not do for the depth range: a caster between the light and the
    // receivers has to lie inside it too.
    MinMaxAABB unionBox = header.casterBounds;
    unionBox.Encapsulate(header.receiverBounds.m_Min);
    unionBox.Encapsulate(header.receiverBounds.m_Max);
    Vector3f unionCorners[8];
    MinMaxAABBCorners(unionBox, unionCorners);
    const Vector3f casterCenter = header.casterBounds.GetCenter();
    const float halfDiagonal = Magnitude(header.casterBounds.GetExtent());

    dynamic_array<Vector3f> points(kMemTempJobAlloc);
    for (int k = 0; k < c; ++k)
    {
        ShadowCascade& cascade = header.cascades[k];
        // A tiny or negative t means the shadow distance hardly passes the near plane, so there is
        // no slice to fit.
        if (IsEmptyBounds(header.casterBounds) || !IsValidCasterBox(header.casterBounds) || t <= 1e-5f)
        {
            InvalidateCascade(cascade);
            continue;
        }
        // The split fractions are relative to the shadowed range, so they are scaled by t: with t
        // = 0.5 a split at 0.2 lies at 0.1 of the frustum, depth 11 for planes at 1 and 101.
        const float fNear = t * header.splitFractions[k], fFar = t * header.splitFractions[k + 1];
        Vector3f slice[8];
        GetFrustumSliceCorners(frustum, slice, fNear, fFar);
        cascade.nearDepth = nearPlane + (farPlane - nearPlane) * fNear;
        cascade.farDepth = nearPlane + (farPlane - nearPlane) * fFar;
        if (close)
        {
            points.clear();
            ClipFrustumSliceToBoxAndExtrude(slice, direction, header.receiverBounds, points);
            // No receiver lies in this slice, so the cascade has nothing to shadow and no extents
            // to compute.
            if (points.empty())
            {
                InvalidateCascade(cascade);
                continue;
            }
        }

        // A reference point for measuring: the extents found from it are added back when the
        // origin is recentred below, so the amount of pull-back does not decide where the map ends
        // up.
        Vector3f origin = casterCenter - direction * (halfDiagonal * kLightPullBack);
        float zmin = kInfinity, zmax = -kInfinity;
        for (const Vector3f& corner : unionCorners)
        {
            const float z = Dot(corner - origin, direction);
            zmin = std::min(zmin, z);
            zmax = std::max(zmax, z);
        }
        // A range from 2 to 10 gives the middle 6 and the half length u = 4.
        const float zmid = (zmin + zmax) * 0.5f;
        const float u = (zmax - zmin) * 0.5f;

        float xmin, xmax, ymin, ymax;
        if (stable)
        {
            Vector3f center;
            float radius = 0.0f;
            BoundingSphereOfSlice(slice, center, radius);
            // The sphere reaches past its slice, so the far depth moves out to the sphere's far
            // side, capped at the shadow distance. View space looks along negative z, hence the
            // absolute value. CalculateCasterCascadeMasks reads the new depth.
            cascade.farDepth = std::min(s, std::fabs(center.z) + radius);
            const Vector3f world = header.view.cameraToWorld.MultiplyPoint3(center);
            const float cx = Dot(world - origin, right), cy = Dot(world - origin, up);
            // A square of side 2 * radius looks the same however the camera is turned, which keeps
            // the texel size constant.
            xmin = cx - radius;
            xmax = cx + radius;
            ymin = cy - radius;
            ymax = cy + radius;
            cascade.sphereCenter = world;
            cascade.sphereRadius = radius;
        }
        else
        {
            xmin = ymin = kInfinity;
            xmax = ymax = -kInfinity;
            const Vector3f* first = close ? points.data() : unionCorners;
            const size_t count = close ? points.size() : 8;
            for (size_t i = 0; i < count; ++i)
            {
                const float x = Dot(first[i] - origin, right), y = Dot(first[i] - origin, up);
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
                ymin = std::min(ymin, y);
                ymax = std::max(ymax, y);
            }
        }
        float width = xmax - xmin, height = ymax - ymin;
        if (c > 1)
        {
            // Widens the rectangle by ten texels, about five per side: width 100 over a 1000 texel
            // tile grows by 0.1 * 10 to 101. Cascades that share a map need this border between
            // their tiles.
            width += width / float(header.tiles.width) * float(kTexelMargin);
            height += height / float(header.tiles.height) * float(kTexelMargin);
        }
        // Computed after the margin, because the snapping below works only with the texel size the
        // projection really has.
        cascade.texelSizeX = width / float(header.tiles.width);
        cascade.texelSizeY = height / float(header.tiles.height);

        origin = origin + right * ((xmin + xmax) * 0.5f) + up * ((ymin + ymax) * 0.5f) + direction * zmid;
        // Snapping to whole texels keeps the map still while the camera moves.
        const double snapX = std::fmod(double(Dot(origin, right)), double(cascade.texelSizeX));
        const double snapY = std::fmod(double(Dot(origin, up)), double(cascade.texelSizeY));
        // Takes the part of a texel off along each axis: 10.37 along right with texels of 0.25
        // leaves a remainder of 0.12 and moves the origin to 10.25.
        origin = Vector3f(float(double(origin.x) - double(right.x) * snapX - double(up.x) * snapY),
                          float(double(origin.y) - double(right.y) * snapX - double(up.y) * snapY),
                          float(double(origin.z) - double(right.z) * snapX - double(up.z) * snapY));
        // Steps back from the middle of the range far enough that its start falls on the near
        // plane. With u = 4 the origin is 4.4 before the middle and the planes are at 0.4 and 8.8,
        // so the map covers 4 before it to 4.4 behind it.
        origin = origin - direction * (u * kDepthPullBack);

        // A positive offset moves the near plane back towards the light and may make it negative,
        // which an orthographic projection allows; a negative setting is ignored.
        cascade.orthoNear = 0.1f * u - std::max(header.view.nearPlaneOffset, 0.0f);
        cascade.orthoFar = 2.2f * u;
        cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f,
                                    cascade.orthoNear, cascade.orthoFar);
        // The view looks along its own negative z axis, so the z axis is the reverse of the light
        // direction.
        cascade.lightToWorld.SetPositionAndBasis(origin, right, up, -direction);
        InvertMatrixAffine(cascade.lightToWorld, cascade.view);
        cascade.viewProjection = cascade.projection * cascade.view;
        cascade.worldToShadow = TextureBias() * cascade.viewProjection;
        cascade.valid = true;

        header.worldToShadow[k] = cascade.worldToShadow;
        // The stable fit stores the squared radius, ready to compare with a squared distance. The
        // other fits have no sphere, and 1e18 is large enough to take in practically any point.
        if (stable)
            header.splitSpheres[k] =
                Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                         cascade.sphereRadius * cascade.sphereRadius);
        else
            header.splitSpheres[k] = Vector4f(0, 0, 0, 1e18f);
    }

    // Has to follow the loop, since it reads the valid flags, spheres and depths of the finished
    // cascades.
    CalculateCasterCascadeMasks(header, right, up);

    int firstValid = -1;
    for (int k = 0; k < c; ++k)
    {
        if (!header.cascades[k].valid)
            continue;
        if (firstValid < 0)
            firstValid = k;
        // Until here each matrix maps its cascade to the full 0..1 square. Cascade 3 of four is
        // column 1, row 1, so x and y are halved and moved by 0.5: 0.4 becomes 0.7.
        const int column = k % header.tiles.across, row = k / header.tiles.across;
        Matrix4x4f tile = Matrix4x4f::identity;
        tile.Get(0, 0) = 1.0f / float(header.tiles.across);
        tile.Get(1, 1) = 1.0f / float(header.tiles.down);
        tile.Get(0, 3) = float(column) / float(header.tiles.across);
        tile.Get(1, 3) = float(row) / float(header.tiles.down);
        header.worldToShadow[k] = tile * header.worldToShadow[k];
    }
    for (int k = 0; k < 4; ++k)
    {
        if (k < c && header.cascades[k].valid)
            continue;
        // Runs after the tile remapping so that the copied matrix already points into the first
        // valid cascade's tile. Unused and invalid slots then still address a drawn tile, or are
        // zero when no cascade is valid.
        header.worldToShadow[k] = firstValid >= 0 ? header.worldToShadow[firstValid] : Matrix4x4f::zero;
    }
}

struct CubeFace
{
    Vector3f right, up, back;
};
// Indexed by cube face, looking along +x, -x, +y, -y, +z and -z in turn. Each entry stores the
// backward axis, which is why SetupPoint negates it for the face direction.
constexpr CubeFace kCubeFaces[6] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

void SetupPoint(ShadowMapJobHeader& header)
{
    // The near plane is at least 1% of the range, itself capped at 0.1: range 5 gives 0.05 and
    // range 50 gives 0.1, unless the light's own setting is larger.
    const float nearPlane = std::max(header.shadowNearPlane, std::min(0.1f, header.range * 0.01f));
    for (int i = 0; i < 6; ++i)
    {
        Matrix4x4f basis = Matrix4x4f::identity;
        // The axes go into rows, not columns: for perpendicular unit axes that is the inverse
        // rotation, which takes world directions into the face's space.
        basis.SetRow(0, Vector4f(kCubeFaces[i].right.x, kCubeFaces[i].right.y, kCubeFaces[i].right.z, 0));
        basis.SetRow(1, Vector4f(kCubeFaces[i].up.x, kCubeFaces[i].up.y, kCubeFaces[i].up.z, 0));
        basis.SetRow(2, Vector4f(kCubeFaces[i].back.x, kCubeFaces[i].back.y, kCubeFaces[i].back.z, 0));
        Matrix4x4f translation;
        translation.SetTranslate(-header.position);
        header.faceViews[i] = basis * translation;
        // Six square views of 90 degrees meet exactly at the cube's edges. The far plane lies 1%
        // past the range, so casters right at its end are not clipped.
        header.faceProjections[i].SetPerspective(90.0f, 1.0f, nearPlane, header.range * 1.01f);
        header.faceDirections[i] = -kCubeFaces[i].back;
    }
}

void SetupSpot(ShadowMapJobHeader& header)
{
    Matrix4x4f flip;
    // The light's local space looks along positive z and a view along negative z, so z is
    // mirrored.
    flip.SetScale(Vector3f(1, 1, -1));
    header.spotView = flip * header.worldToLocal;
    const float nearPlane = std::max(header.shadowNearPlane, std::min(header.range * 0.01f, 0.1f));
    header.spotProjection.SetPerspective(header.spotAngle, 1.0f, nearPlane, header.range);
    // A spot light has one view filling the whole map, so slot 0 is enough and no tile remapping
    // is needed.
    header.worldToShadow[0] = TextureBias() * (header.spotProjection * header.spotView);
}
} // namespace

// Copies the cull data but keeps a pointer to the results, which therefore have to outlive the job
// that reads them.
ShadowMapJobHeader::ShadowMapJobHeader(const CullResults& results, const VisibleLight& visible,
                                       const MinMaxAABB& receivers)
    : cullResults(&results), light(visible), receiverBounds(receivers), casterBounds(EmptyCasterBounds())
{
    if (results.shadowCullData != nullptr)
        cullData = *results.shadowCullData;
    for (Matrix4x4f& m : worldToShadow)
        m = Matrix4x4f::zero;
    // No squared distance is below minus infinity, so a slot that SetupDirectional does not fill
    // contains no point.
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0, 0, 0, -kInfinity);
    for (int i = 0; i < 6; ++i)
    {
        faceViews[i] = Matrix4x4f::identity;
        faceProjections[i] = Matrix4x4f::identity;
    }
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    nodes.Cleanup();
}

void ReleaseShadowMapJobHeader(ShadowMapJobHeader* header)
{
    if (header == nullptr)
        return;
    // PrepareShadowMap hands the job a plain pointer and takes no reference for it, so whoever
    // holds the last one waits for the job before the memory goes.
    if (header->GetRefCount() == 1)
        WaitForJob(header->fence);
    ThreadSharedObject::Release(header, kMemTempJobAlloc);
}

// Returns a header the caller owns and gives back through ReleaseShadowMapJobHeader, or null when
// the light gets no map. Once the header is allocated, each early return has to release it first.
ShadowMapJobHeader* PrepareShadowMap(const CullResults& results, const VisibleLight& light,
                                     const MinMaxAABB& receiverBounds)
{
    if (IsEmptyBounds(receiverBounds) || light.light.Get() == nullptr || results.shadowCullData == nullptr ||
        light.shadowedLightIndex < 0 || uint64_t(light.shadowedLightIndex) >= results.shadowedLights.size())
        return nullptr;
    const ShadowCullData& cullData = *results.shadowCullData;
    const Camera* camera = cullData.camera;
    if (camera == nullptr)
        return nullptr;
    const LightRecord& record = *light.light;
    const QualitySetting* quality = GetCurrentQualityLevel();

    auto* header = TavroNew<ShadowMapJobHeader>(kMemTempJobAlloc, results, light, receiverBounds);
    header->lightType = record.type;
    header->range = record.range;
    header->shadowType = record.shadowType;
    header->bias = record.shadowBias;
    header->normalBias = record.shadowNormalBias;
    header->shadowNearPlane = record.shadowNearPlane;
    header->spotAngle = record.spotAngle;
    header->position = record.position;
    header->direction = record.direction;
    header->lightToWorld = record.localToWorld;
    header->worldToLocal = record.worldToLocal;
    // Resolution 3 gives shift 0, the full size; resolution 0 gives shift 3, an eighth of it.
    header->resolutionShift = 3 - LightShadowResolution(record);

    ShadowViewSettings& view = header->view;
    view.cameraNear = camera->GetNear();
    view.cameraFar = camera->GetFar();
    view.fieldOfView = camera->GetFieldOfView();
    view.aspect = camera->GetAspect();
    view.orthographic = camera->GetOrthographic();
    view.cameraToWorld = camera->GetCameraToWorldMatrix();
    view.projection = quality != nullptr ? quality->shadowProjection : 1;
    view.nearPlaneOffset = quality != nullptr ? quality->shadowNearPlaneOffset : 0.0f;
    view.forwardOffsetFactor = GetCullSphereForwardOffsetFactor(*camera, view.fieldOfView);

    // Splits.
    int cascades = 1;
    const GraphicsSettings* graphics = GraphicsSettingsExists();
    // Several cascades need a directional light, a perspective camera and screen-space shadows;
    // otherwise one cascade covers the whole shadow distance.
    if (record.type == kLightDirectional && !view.orthographic && quality != nullptr && graphics != nullptr &&
        graphics->UseScreenSpaceShadows())
        cascades = quality->shadowCascades;
    if (cascades != 2 && cascades != 4)
        cascades = 1;
    header->cascadeCount = cascades;
    const ShadowSplits splits = ComputeShadowSplits(
        cascades, view.cameraNear, cullData.shadowDistance,
        quality != nullptr ? quality->shadowCascade2Split : 1.0f / 3.0f,
        quality != nullptr ? quality->shadowCascade4Split : Vector3f(1.0f / 15, 0.2f, 7.0f / 15));
    for (int k = 0; k < 5; ++k)
    {
        header->splitDistances[k] = splits.distances[k];
        header->splitFractions[k] = splits.fractions[k];
    }

    // The casters, as nodes the job and the drawing read instead of the renderers.
    const ShadowedLight& shadowed = results.shadowedLights[uint64_t(light.shadowedLightIndex)];
    // The caster lists are filled by the culling job, so they cannot be read before its fence is
    // done.
    WaitForJob(const_cast<JobHandle&>(shadowed.cullingFence));
    // Casters count as seen, as the camera's visible renderers do.
    const IndexList& sceneCasters = shadowed.casterLists[kRendererSetScene];
    GlobalCallbacks::Get().cullingFinished.Invoke(sceneCasters.indices, sceneCasters.size,
                                                  static_cast<const int32_t*>(nullptr), 0);
    int32_t total = 0;
    for (const IndexList& list : shadowed.casterLists)
        total += list.size;
    // Counts list entries before the checks in the loop below, so the nodes can still turn out
    // fewer than the total.
    if (total == 0)
    {
        ReleaseShadowMapJobHeader(header);
        return nullptr;
    }
    header->nodes.nodes.reserve(uint64_t(total));
    header->nodes.buffer.reserve(uint64_t(total) * kBytesPerNode);
    const int32_t tag = cullData.replacementTag;
    for (int k = 0; k < kRendererSetCount; ++k)
    {
        const RendererSet& set = results.sceneCullParameters.renderers[k];
        const IndexList& list = shadowed.casterLists[k];
        for (int32_t i = 0; i < list.size; ++i)
        {
            const int32_t index = list.indices[i];
            if (set.nodes == nullptr || index < 0 || index >= set.count ||
                set.nodes[index].renderer == nullptr)
                continue;
            set.nodes[index].renderer->AddAsRenderNode(header->nodes, k, index, tag);
        }
    }

    NotifyShadowCasterTypeCallbacks(shadowed, results.sceneCullParameters);

    // Size and format.
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    ShadowMapSizeInput size;
    size.lightType = record.type;
    size.lightScreenWidth = light.screenRect.width;
    size.lightScreenHeight = light.screenRect.height;
    const RectInt pixels = camera->GetPixelRectRounded();
    size.viewportWidth = pixels.width;
    size.viewportHeight = pixels.height;
    size.resolutionShift = header->resolutionShift;
    size.videoMemoryMB = int32_t(caps.videoMemoryMB);
    size.maxCubemapSize = caps.maxCubeMapSize;
    size.maxRenderTextureSize = caps.maxRenderTextureSize;
    size.cascades = cascades;
    ChooseShadowMapSize(size, header->width, header->height);

    // pointShadowsInFormat0 keeps its default of false, so a point light's format is picked from
    // the candidate list.
    ShadowMapFormatSupport support;
    support.cubeRenderTextures = caps.hasRenderToCubemap;
    support.nativeShadowMaps = caps.hasNativeShadowMaps;
    support.renderTextureFormatSupported = &RenderTextureFormatSupported;
    if (!ChooseShadowMapFormat(record.type, support, header->format, header->cube))
    {
        ReleaseShadowMapJobHeader(header);
        return nullptr;
    }
    // No texture memory is counted by this build's devices: the budget is
    // that share of the whole video memory.
    FitShadowMapToMemoryBudget(header->width, header->height, header->format, header->cube,
                               ShadowMapMemoryBudgetKB(size.videoMemoryMB, 0));
    // Catches the maps that were halved down to nothing useful without ever fitting the budget.
    if (header->width < 5 || header->height <= 4)
    {
        ReleaseShadowMapJobHeader(header);
        return nullptr;
    }

    // Comes last because the job reads and writes the header from here on; the caller must leave
    // it alone until the fence is done.
    SubmitJob(header->fence, &ShadowMapSetupJob, header, kJobFlagStartNow);
    return header;
}

// For each renderer type with registered callbacks, gathers the light's casters of that type from
// every renderer set and passes them on in one call. Types without callbacks are skipped before
// any list is scanned.
void NotifyShadowCasterTypeCallbacks(const ShadowedLight& light, const SceneCullingParameters& parameters)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = nullptr;
    bool cameraResolved = false;
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        CallbackArray<VisibleRenderersFunction>& callbacksOfType = callbacks.visibleRenderersByType[type];
        if (callbacksOfType.Count() == 0)
            continue;
        // Lives for one type only, so a callback must not keep the pointer it is given.
        dynamic_array<BaseRenderer*> renderers(kMemDynamicArray);
        for (int k = 0; k < kRendererSetCount; ++k)
        {
            const RendererSet& set = parameters.renderers[k];
            const IndexList& list = light.casterLists[k];
            for (int32_t i = 0; i < list.size; ++i)
            {
                const int32_t index = list.indices[i];
                if (set.nodes == nullptr || index < 0 || index >= set.count)
                    continue;
                BaseRenderer* renderer = set.nodes[index].renderer;
                if (renderer != nullptr && renderer->GetRendererType() == type)
                    renderers.push_back(renderer);
            }
        }
        if (renderers.empty())
            continue;
        // Looked up at most once, and only when a callback is about to run. The separate flag is
        // needed because null is a possible result.
        if (!cameraResolved)
        {
            camera = registry != nullptr ? PPtr<Camera>(registry->GetCurrentCameraID()).Get() : nullptr;
            cameraResolved = true;
        }
        callbacksOfType.Invoke(renderers.data(), int32_t(renderers.size()), camera);
    }
}

void ShadowMapSetupJob(void* data)
{
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(data);
    BuildCasterParts(header);
    ComputeCasterBounds(header);
    // Without parts there is nothing to draw, and the matrices keep the values the constructor
    // gave them.
    if (header.casterParts.empty())
        return;
    switch (header.lightType)
    {
    case kLightDirectional:
        SetupDirectional(header);
        break;
    case kLightPoint:
        SetupPoint(header);
        break;
    case kLightSpot:
        SetupSpot(header);
        break;
    default:
        break;
    }
}

// Starts with each caster in every cascade and clears the bits of those it cannot affect. A single
// cascade without the stable fit has nothing to sort out and keeps the mask of 1 from
// BuildCasterParts.
void CalculateCasterCascadeMasks(ShadowMapJobHeader& header, const Vector3f& right, const Vector3f& up)
{
    const int c = header.cascadeCount;
    const bool stable = header.view.projection == 1;
    if (c == 1 && !stable)
        return;
    // The lowest c bits: four cascades give 16 - 1 = 15.
    const uint32_t all = (1u << c) - 1u;
    for (ShadowCasterPart& part : header.casterParts)
        part.cascadeMask = int32_t(all);

    const ShadowCullData& data = header.cullData;
    for (int k = 0; k < c; ++k)
    {
        const ShadowCascade& cascade = header.cascades[k];
        // The bit of an invalid cascade stays set, so the mask alone does not tell whether a
        // cascade can be drawn.
        if (!cascade.valid)
            continue;
        const float sphereX = Dot(cascade.sphereCenter, right), sphereY = Dot(cascade.sphereCenter, up);
        Plane planes[kMaxCullingPlanes];
        int planeCount = 0;
        if (c > 1)
        {
            Plane volume[6];
            for (int i = 0; i < 6; ++i)
                volume[i] = data.shadowCullPlanes[i];
            // Replaces the camera's near and far planes with this cascade's depths, measured along
            // the view direction: with depthOffset 5 and depths 10 to 30, the volume spans 15 to
            // 35.
            volume[kPlaneFrustumNear] = Plane(data.viewDirection, -(data.depthOffset + cascade.nearDepth));
            volume[kPlaneFrustumFar] = Plane(-data.viewDirection, data.depthOffset + cascade.farDepth);
            const uint8_t skip[6] = {1, 1, 1, 1, uint8_t(k == 0 ? 1 : 0), uint8_t(k == c - 1 ? 1 : 0)};
            planeCount = CalculateShadowCasterCullingPlanes(
                header.view.orthographic, volume, data.cullingClipToWorld, data.cameraPosition,
                kLightDirectional, header.direction, skip, cascade.nearDepth / header.view.cameraNear,
                cascade.farDepth / header.view.cameraFar, planes);
        }
        for (ShadowCasterPart& part : header.casterParts)
        {
            const uint32_t bit = 1u << k;
            const AABB& bounds = *part.worldBounds;
            if (stable)
            {
                const float dx = Dot(bounds.m_Center, right) - sphereX;
                const float dy = Dot(bounds.m_Center, up) - sphereY;
                // Compares two spheres as seen along the light, so a caster far up towards the
                // light is kept. With a box radius of 2 and a cascade radius of 10 the reach is
                // 12; offsets of 9 and 9 give 162 > 144, and the bit is cleared.
                const float reach = Magnitude(bounds.m_Extent) + cascade.sphereRadius;
                if (dx * dx + dy * dy > reach * reach)
                    part.cascadeMask &= int32_t(~bit);
            }
            // Tests the planes only for casters the sphere test left in; with a single cascade no
            // planes were built, so the test is skipped.
            if (c > 1 && (uint32_t(part.cascadeMask) & bit) != 0 &&
                !IntersectAABBPlanes(bounds, planes, planeCount))
                part.cascadeMask &= int32_t(~bit);
        }
    }
}
