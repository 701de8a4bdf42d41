/*
 * Places new particles on a geometric shape or mesh, turns their velocities to match, and bounds
 * where they can travel. For meshes, RefreshMeshInfo resolves the source and builds an area-sorted
 * triangle table, and AcquireMeshData copies the vertices, skinned if need be. Emit then samples
 * table and copies together until ReleaseMeshData drops the copies. Emit adds no particle offsets
 * for a mesh shape unless that data is held, so acquiring comes first. The table and the copies
 * must describe the same mesh, which is why acquiring refreshes the table when the mesh has
 * changed.
 */
#include "runtime/particles/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/graphics/skinning/SkinningJob.h"
#include "runtime/shaders/Material.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 0.017453292f;

// Turns a random number into an angle that runs backwards: 0 gives a full turn, 0.25 gives three
// quarters of a turn and 1 gives angle zero.
float Theta(float u)
{
    return (1.0f - u) * kTwoPi;
}

// Builds a unit vector from its height z and its angle about the z axis. With z = 0.6 the ring
// radius is 0.8. A z spread evenly over -1 to 1 covers the sphere evenly by area, which Emit
// relies on.
Vector3f UnitFromZTheta(float z, float theta)
{
    // Rounding can push 1 - z * z just below zero near the poles, and the square root would then
    // be NaN.
    float r = std::sqrt(std::max(1.0f - z * z, 0.0f));
    return Vector3f(r * std::cos(theta), r * std::sin(theta), z);
}

// A renderer shape's submesh tints its particles with the material's colour.
ColorRGBA SubMeshMaterialColor(const BaseRenderer* renderer, uint32_t subMesh)
{
    // The static names are set up once, on the first call, and reused for later lookups.
    static FastPropertyName color("_Color"), tintColor("_TintColor");
    const ColorRGBA white(255, 255, 255, 255);
    // A mesh may have more submeshes than the renderer has materials; the extra ones stay white,
    // which leaves particle colours unchanged when multiplied.
    if (renderer == nullptr || int(subMesh) >= renderer->GetMaterialCount())
        return white;
    auto* material =
        dynamic_object_cast<Material>(InstanceIDToObject(renderer->GetMaterial(int(subMesh)).instanceID));
    if (material == nullptr)
        return white;
    // _Color wins when the material has both properties; _TintColor is read only in its absence.
    int32_t name = material->HasProperty(color.index)       ? color.index
                   : material->HasProperty(tintColor.index) ? tintColor.index
                                                            : FastPropertyName::kNotInitialized;
    if (name == FastPropertyName::kNotInitialized)
        return white;
    const ColorRGBAf value = material->GetColor(name);
    // Clamping comes before the conversion because a colour above 1 would wrap in eight bits. A
    // value of 0.5 becomes 127.5 and rounds to 128.
    auto to8 = [](float v) { return uint8_t(std::lround(ClampBetween(v, 0.0f, 1.0f) * 255.0f)); };
    return ColorRGBA(to8(value.r), to8(value.g), to8(value.b), to8(value.a));
}

// Vectors of length 1e-5 or less become zero rather than being divided by a tiny length, so
// callers must accept a zero direction.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// The number of triangles a strip makes, degenerate ones skipped.
template <class Visit> void WalkStrip(const uint16_t* indices, uint32_t count, Visit visit)
{
    for (uint32_t i = 2; i < count; ++i)
    {
        // Each index from the third on closes a triangle with the two before it. Indices 0 1 2 3 4
        // give (0,1,2), (2,1,3) and (2,3,4).
        uint16_t a = indices[i - 2], b = indices[i - 1], c = indices[i];
        if (a == b || b == c || a == c)
            continue;
        // Winding alternates along a strip, so the first two corners are swapped on odd steps to
        // keep the triangles facing the same way. The parity follows i, so skipped degenerate
        // triangles still count towards it.
        if ((i & 1) == 0)
            visit(a, b, c);
        else
            visit(b, a, c);
    }
}
} // namespace

// Copies the settings together with the derived mesh state: cached mesh pointer, bounds, triangle
// table and total area. The mesh user registration, the held vertex copies and their flag, and the
// random state stay this module's own.
void ShapeModule::CopySettings(const ShapeModule& other)
{
    type = other.type;
    radius = other.radius;
    angle = other.angle;
    length = other.length;
    boxX = other.boxX;
    boxY = other.boxY;
    boxZ = other.boxZ;
    arc = other.arc;
    placementMode = other.placementMode;
    m_Mesh = other.m_Mesh;
    m_MeshRenderer = other.m_MeshRenderer;
    m_SkinnedMeshRenderer = other.m_SkinnedMeshRenderer;
    m_MeshMaterialIndex = other.m_MeshMaterialIndex;
    m_MeshNormalOffset = other.m_MeshNormalOffset;
    m_UseMeshMaterialIndex = other.m_UseMeshMaterialIndex;
    m_UseMeshColors = other.m_UseMeshColors;
    randomDirection = other.randomDirection;
    m_CachedMesh = other.m_CachedMesh;
    m_BoundsCenter = other.m_BoundsCenter;
    m_BoundsExtents = other.m_BoundsExtents;
    m_Triangles = other.m_Triangles;
    m_TotalArea = other.m_TotalArea;
}

void ShapeModule::OnSystemLoaded(Object& owner, const ParticleMainSettings& settings)
{
    DetachFromMesh();
    // The owner must be set before the refresh, because RefreshMeshInfo registers with the mesh
    // only when the user node has data.
    m_MeshUser.SetData(&owner);
    RefreshMeshInfo();
    ResetSeed(settings);
}

void ShapeModule::CheckConsistency()
{
    type = std::clamp(type, int32_t(kSphere), int32_t(kSkinnedMeshRenderer));
    placementMode = std::clamp(placementMode, int32_t(kVertex), int32_t(kTriangle));
    angle = ClampBetween(angle, 0.0f, 90.0f);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is also
    // replaced by the minimum radius.
    if (!(radius > 0.01f))
        radius = 0.01f;
    length = ClampAtLeast(length, 0.0f);
    boxX = ClampAtLeast(boxX, 0.0f);
    boxY = ClampAtLeast(boxY, 0.0f);
    boxZ = ClampAtLeast(boxZ, 0.0f);
    arc = ClampBetween(arc, 0.0f, 360.0f);
    if (!std::isfinite(m_MeshNormalOffset))
        m_MeshNormalOffset = 0.0f;
    // With three submeshes an index of 7 becomes 2. The inner max keeps the upper limit at 0 for a
    // mesh with no submeshes, since std::clamp needs its limits in order.
    if (m_CachedMesh != nullptr)
        m_MeshMaterialIndex =
            std::clamp(m_MeshMaterialIndex, 0, std::max(int32_t(m_CachedMesh->GetSubMeshCount()) - 1, 0));
}

// Resolves the mesh from whichever reference the type uses, then its bounds, its user registration
// and its triangle table. Old results are cleared first, so a missing reference leaves no mesh,
// zero bounds and an empty table.
void ShapeModule::RefreshMeshInfo()
{
    m_CachedMesh = nullptr;
    m_BoundsCenter = m_BoundsExtents = Vector3f::zero;
    if (type == kMeshRenderer || type == kSkinnedMeshRenderer)
    {
        BaseRenderer* renderer = nullptr;
        if (type == kMeshRenderer)
        {
            MeshRenderer* meshRenderer = m_MeshRenderer.Get();
            if (meshRenderer != nullptr)
                m_CachedMesh = dynamic_object_cast<Mesh>(InstanceIDToObject(meshRenderer->GetSharedMeshID()));
            renderer = meshRenderer;
        }
        else if (SkinnedMeshRenderer* skinned = m_SkinnedMeshRenderer.Get())
        {
            m_CachedMesh = skinned->GetMesh();
            renderer = skinned;
        }
        // For renderer shapes the box comes from the renderer, not the mesh, and is taken even
        // when the renderer has no mesh.
        if (renderer != nullptr)
        {
            AABB bounds;
            renderer->GetLocalAABB(bounds);
            m_BoundsCenter = bounds.m_Center;
            m_BoundsExtents = bounds.m_Extent;
        }
    }
    else
    {
        m_CachedMesh = m_Mesh.Get();
        if (m_CachedMesh != nullptr)
        {
            m_BoundsCenter = m_CachedMesh->GetBounds().m_Center;
            m_BoundsExtents = m_CachedMesh->GetBounds().m_Extent;
        }
    }
    // The old registration is dropped before a new one is made, since the module has a single user
    // node to attach to a mesh.
    DetachFromMesh();
    if (m_CachedMesh != nullptr)
    {
        // The mesh tells its users when it changes or goes.
        if (m_MeshUser.GetData() != nullptr)
            m_CachedMesh->AddUser(m_MeshUser);
        m_MeshMaterialIndex =
            std::clamp(m_MeshMaterialIndex, 0, std::max(int32_t(m_CachedMesh->GetSubMeshCount()) - 1, 0));
    }
    // Must come after the submesh index has been clamped and the mesh resolved, as the table reads
    // both.
    BuildTriangleTable();
}

// Lists the triangles of one submesh, or of all of them, with their areas, corner indices and
// tint. Areas come from the mesh's own vertices, before any skinning, so the pose does not change
// how likely a triangle is to be picked.
void ShapeModule::BuildTriangleTable()
{
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    if (m_CachedMesh == nullptr)
        return;
    Mesh& mesh = *m_CachedMesh;
    uint32_t subMeshCount = mesh.GetSubMeshCount();
    uint32_t vertexCount = mesh.GetVertexCount();
    uint32_t firstSubMesh = 0, endSubMesh = subMeshCount;
    if (m_UseMeshMaterialIndex && subMeshCount > 0)
    {
        // The index is clamped again here, so the single chosen submesh exists whatever value the
        // field holds.
        firstSubMesh = uint32_t(std::clamp(m_MeshMaterialIndex, 0, int32_t(subMeshCount) - 1));
        endSubMesh = firstSubMesh + 1;
    }
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.resize_uninitialized(vertexCount);
    if (vertexCount > 0)
        mesh.ExtractVertices(positions.data());
    for (uint32_t s = firstSubMesh; s < endSubMesh; ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* indices = mesh.GetSubMeshIndexPointer(s);
        bool list = subMesh.topology == kPrimitiveTriangles;
        bool strip = subMesh.topology == kPrimitiveTriangleStrip;
        if (indices == nullptr || (!list && !strip))
        {
            // A submesh the table cannot take leaves no mesh to emit from.
            m_CachedMesh = nullptr;
            // Triangles already added from earlier submeshes go too, so the table is never left
            // half built.
            m_Triangles.clear();
            m_TotalArea = 0.0f;
            return;
        }
        ColorRGBA color(255, 255, 255, 255);
        if (m_UseMeshColors && type == kMeshRenderer)
            color = SubMeshMaterialColor(m_MeshRenderer.Get(), s);
        else if (m_UseMeshColors && type == kSkinnedMeshRenderer)
            color = SubMeshMaterialColor(m_SkinnedMeshRenderer.Get(), s);
        auto add = [&](uint16_t a, uint16_t b, uint16_t c)
        {
            // Indices past the vertices would read outside the mesh.
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
                return;
            ShapeTriangle triangle;
            triangle.color = color;
            triangle.indices[0] = a;
            triangle.indices[1] = b;
            triangle.indices[2] = c;
            triangle.area = TriangleArea(positions[a], positions[b], positions[c]);
            m_TotalArea += triangle.area;
            m_Triangles.push_back(triangle);
        };
        // The test on i + 2 drops an incomplete last triangle: seven indices make two triangles
        // and the seventh is ignored.
        if (list)
            for (uint32_t i = 0; i + 2 < subMesh.indexCount; i += 3)
                add(indices[i], indices[i + 1], indices[i + 2]);
        else
            WalkStrip(indices, subMesh.indexCount, add);
    }
    // Largest first lets the running sum in SampleMesh reach its target after few steps. The
    // stable sort keeps triangles of equal area in mesh order, so the same mesh gives the same
    // table.
    std::stable_sort(m_Triangles.begin(), m_Triangles.end(),
                     [](const ShapeTriangle& a, const ShapeTriangle& b) { return a.area > b.area; });
}

// Copies positions, and normals and colours where present, so that Emit reads the module's own
// arrays instead of the mesh. Further calls do nothing until ReleaseMeshData clears the flag.
void ShapeModule::AcquireMeshData(const Matrix4x4f& worldToLocal)
{
    if (!IsMeshType() || m_HoldsData)
        return;
    // The cached mesh may have gone since the last update: resolve it afresh.
    Mesh* mesh = type == kMesh ? m_Mesh.Get() : nullptr;
    SkinnedMeshRenderer* skinned = type == kSkinnedMeshRenderer ? m_SkinnedMeshRenderer.Get() : nullptr;
    if (type == kMeshRenderer)
    {
        MeshRenderer* renderer = m_MeshRenderer.Get();
        if (renderer != nullptr)
            mesh = dynamic_object_cast<Mesh>(InstanceIDToObject(renderer->GetSharedMeshID()));
    }
    else if (skinned != nullptr)
        mesh = skinned->GetMesh();
    // A different mesh means the table's indices and areas no longer fit, so both are rebuilt
    // before vertices are copied. A null mesh also goes through the refresh, which clears the
    // stale pointer.
    if (mesh != m_CachedMesh || mesh == nullptr)
        RefreshMeshInfo();
    if (m_CachedMesh == nullptr)
        return;
    Mesh& source = *m_CachedMesh;
    uint32_t n = source.GetVertexCount();
    m_Positions.resize_uninitialized(n);
    if (n > 0)
        source.ExtractVertices(m_Positions.data());
    // An empty array is the sign that the mesh has no normals; SampleMesh and the skinning both
    // test for it.
    m_Normals.clear();
    StrideIterator<const Vector3f> normals =
        source.GetChannelStrideIterator<const Vector3f>(1, kChannelFormatFloat, 3);
    if (!normals.IsNull())
    {
        m_Normals.resize_uninitialized(n);
        for (uint32_t i = 0; i < n; ++i)
            m_Normals[i] = normals[i];
    }
    // Left empty when mesh colours are off or the mesh has none, in which case SampleMesh falls
    // back to the triangle's material tint.
    m_Colors.clear();
    if (m_UseMeshColors && source.GetVertexData().GetChannel(2).dimension != 0)
    {
        m_Colors.resize_uninitialized(n);
        source.GetColors32(m_Colors.data());
    }
    if (skinned != nullptr && n > 0)
        SkinCopiedVertices(*skinned, worldToLocal);
    // Set last, and not reached when there is no mesh, so the flag means the arrays have been
    // filled.
    m_HoldsData = true;
}

// Poses the copied vertices in place. They are packed into one interleaved buffer, skinned there
// and unpacked again, because SkinVertices works on a single vertex stream.
void ShapeModule::SkinCopiedVertices(SkinnedMeshRenderer& renderer, const Matrix4x4f& worldToLocal)
{
    SkinningJobInfo* info = renderer.PrepareSkinWithMatrix(worldToLocal);
    if (info == nullptr)
        return; // no bones to pose it: the mesh as it stands
    const int n = int(m_Positions.size());
    const bool normals = !m_Normals.empty();
    // Each vertex takes three floats for position and three more for a normal, so vertex 2 starts
    // at float 12 with normals and at float 6 without.
    const int floats = normals ? 6 : 3;
    dynamic_array<float> packed(kMemTempAlloc);
    packed.resize_uninitialized(uint64_t(n * floats));
    for (int i = 0; i < n; ++i)
    {
        float* v = &packed[uint64_t(i * floats)];
        v[0] = m_Positions[uint64_t(i)].x;
        v[1] = m_Positions[uint64_t(i)].y;
        v[2] = m_Positions[uint64_t(i)].z;
        if (normals)
        {
            v[3] = m_Normals[uint64_t(i)].x;
            v[4] = m_Normals[uint64_t(i)].y;
            v[5] = m_Normals[uint64_t(i)].z;
        }
    }
    auto* bytes = reinterpret_cast<uint8_t*>(packed.data());
    // The same buffer is both source and destination. If skinning reports failure, nothing is
    // copied back and the unposed vertices remain in use.
    if (SkinVertices(info->boneMatrices, info->bonesPerVertex, info->boneInfluences, bytes, bytes, n, normals,
                     false))
        for (int i = 0; i < n; ++i)
        {
            const float* v = &packed[uint64_t(i * floats)];
            m_Positions[uint64_t(i)] = Vector3f(v[0], v[1], v[2]);
            if (normals)
                m_Normals[uint64_t(i)] = Vector3f(v[3], v[4], v[5]);
        }
    // The job info belongs to this function once prepared, so it is destroyed whether or not the
    // skinning succeeded.
    SkinningJobInfo::Destroy(info);
}

void ShapeModule::ReleaseMeshData()
{
    m_HoldsData = false;
    m_Positions.clear();
    m_Normals.clear();
    m_Colors.clear();
}

// Picks a point on the mesh as three corner weights that sum to one, then blends position, normal
// and colour with them. The caller must ensure the table is not empty, since the vertex branch
// takes a remainder by its size. False means that a corner lies outside the held vertices.
bool ShapeModule::SampleMesh(Vector3f& p, Vector3f& d, ColorRGBA& c)
{
    uint32_t corners[3];
    float weights[3] = {0, 0, 0};
    const ShapeTriangle* triangle;
    if (placementMode == kVertex)
    {
        // One draw chooses both triangle and corner: m = 7 gives triangle 2, corner 1. Triangles
        // are equally weighted here whatever their area, and a vertex shared by several triangles
        // comes up more often.
        uint32_t m = random.Get() % uint32_t(3 * m_Triangles.size());
        triangle = &m_Triangles[m / 3];
        weights[m % 3] = 1.0f;
    }
    else
    {
        // Picks a triangle in proportion to area. With areas 6, 3 and 1 and a draw of 0.3 the
        // target is 7; the sums run 6, then 9, so the second triangle is taken.
        float target = (1.0f - random.GetFloat()) * m_TotalArea;
        // If rounding keeps the sum just short of the target, index 0 stands, which is the largest
        // triangle.
        uint64_t index = 0;
        float sum = 0.0f;
        for (uint64_t t = 0; t < m_Triangles.size(); ++t)
        {
            sum += m_Triangles[t].area;
            if (sum >= target)
            {
                index = t;
                break;
            }
        }
        triangle = &m_Triangles[index];
        float a = random.GetFloat(), b = random.GetFloat();
        // Two independent draws cover a parallelogram; folding the far half back keeps the point
        // inside the triangle and evenly spread. Draws of 0.8 and 0.6 become 0.2 and 0.4, leaving
        // 0.4 for the third corner.
        if (a + b > 1.0f)
        {
            a = 1.0f - a;
            b = 1.0f - b;
        }
        weights[0] = a;
        weights[1] = b;
        weights[2] = 1.0f - a - b;
        // Moves the point onto an edge by zeroing one corner's weight and giving half of it to
        // each of the others, so the sum stays one. Weights 0.2, 0.4, 0.4 become 0.4, 0, 0.6 on an
        // odd draw.
        if (placementMode == kEdge)
        {
            if (random.Get() & 1u)
            {
                weights[0] += weights[1] * 0.5f;
                weights[2] += weights[1] * 0.5f;
                weights[1] = 0.0f;
            }
            else
            {
                weights[1] += weights[0] * 0.5f;
                weights[2] += weights[0] * 0.5f;
                weights[0] = 0.0f;
            }
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        corners[k] = triangle->indices[k];
        if (corners[k] >= m_Positions.size())
            return false;
    }
    p = Vector3f::zero;
    d = Vector3f::zero;
    float color[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        p += m_Positions[corners[k]] * weights[k];
        if (!m_Normals.empty())
            d += m_Normals[corners[k]] * weights[k];
        if (!m_Colors.empty())
        {
            const ColorRGBA& v = m_Colors[corners[k]];
            color[0] += v.r / 255.0f * weights[k];
            color[1] += v.g / 255.0f * weights[k];
            color[2] += v.b / 255.0f * weights[k];
            color[3] += v.a / 255.0f * weights[k];
        }
    }
    if (!m_Colors.empty())
    {
        auto to8 = [](float v) { return uint8_t(std::lround(ClampBetween(v, 0.0f, 1.0f) * 255.0f)); };
        c = ColorRGBA(to8(color[0]), to8(color[1]), to8(color[2]), to8(color[3]));
    }
    else
        c = triangle->color;
    // The offset uses the blended normal before it is normalised, so it shrinks where the corner
    // normals diverge. Without normals d is zero and the point stays on the surface.
    p += d * m_MeshNormalOffset;
    return true;
}

// Places the particles from first to the current count. Their positions and velocities must
// already be set: the shape point is added to the position, while the velocity keeps its speed and
// takes a new direction.
void ShapeModule::Emit(ParticleStorage& particles, uint64_t first, const Matrix4x4f& emission,
                       const Vector3f& scale, bool setAxis)
{
    const float s = std::sin(angle * kDegreesToRadians);
    const float k = std::cos(angle * kDegreesToRadians);
    const float arcRadians = arc * kDegreesToRadians;
    bool mesh = IsMeshType();
    if (mesh && (m_CachedMesh == nullptr || !m_HoldsData || m_Triangles.empty() || m_Positions.empty()))
        return;
    uint64_t count = particles.GetCount();
    for (uint64_t i = first; i < count; ++i)
    {
        Vector3f p = Vector3f::zero, d(0, 0, 1);
        ColorRGBA sampled(255, 255, 255, 255);
        bool randomHandled = false;
        switch (type)
        {
        case kSphere:
        case kHemisphere:
        {
            float z = 1.0f - 2.0f * random.GetFloat();
            float theta = Theta(random.GetFloat());
            // The cube root spreads points evenly through the volume: a draw of 0.125 gives half
            // the radius, and the inner half-radius ball holds an eighth of the volume.
            float r = radius * std::cbrt(random.GetFloat());
            p = UnitFromZTheta(z, theta) * r;
            // Folding the lower half upwards keeps the spread even without drawing again.
            if (type == kHemisphere)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kSphereSurface:
        case kHemisphereSurface:
        {
            float z = 1.0f - 2.0f * random.GetFloat();
            float theta = Theta(random.GetFloat());
            p = UnitFromZTheta(z, theta) * radius;
            if (type == kHemisphereSurface)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kConeBase:
        case kConeBaseEdge:
        {
            float theta = Theta(random.GetFloat());
            // The square root spreads points evenly over the disc's area: a draw of 0.75 gives
            // half the radius, within which a quarter of the area lies.
            float rho = type == kConeBase ? std::sqrt(1.0f - random.GetFloat()) : 1.0f;
            float qx = rho * std::cos(theta), qy = rho * std::sin(theta);
            p = Vector3f(radius * qx, radius * qy, 0.0f);
            // A second disc point sets the direction, so a random direction still stays within the
            // cone's angle. The flag then stops the general step below from replacing it with one
            // from the whole sphere.
            if (randomDirection)
            {
                float thetaD = Theta(random.GetFloat());
                float rhoD = std::sqrt(1.0f - random.GetFloat());
                d = Vector3f(s * rhoD * std::cos(thetaD), s * rhoD * std::sin(thetaD), k);
            }
            else
                d = Vector3f(s * qx, s * qy, k);
            randomHandled = true;
            break;
        }
        case kBox:
            p = Vector3f(boxX * (0.5f - random.GetFloat()), boxY * (0.5f - random.GetFloat()),
                         boxZ * (0.5f - random.GetFloat()));
            d = Vector3f(0, 0, 1);
            break;
        case kConeVolume:
        case kConeSurface:
        {
            float theta = Theta(random.GetFloat());
            float rho = type == kConeVolume ? std::sqrt(1.0f - random.GetFloat()) : 1.0f;
            float qx = rho * std::cos(theta), qy = rho * std::sin(theta);
            d = Vector3f(s * qx, s * qy, k);
            // Moves the base point along its own direction, so the travelled distance is measured
            // along the slanted line, not along z.
            float t = length * random.GetFloat();
            p = Vector3f(radius * qx, radius * qy, 0.0f) + NormalizedOrZero(d) * t;
            break;
        }
        case kCircle:
        {
            float phi = (1.0f - random.GetFloat()) * arcRadians;
            float u = random.GetFloat();
            // Runs linearly from the full radius at u = 0 down to 1e-5 at u = 1; with radius 2 and
            // u = 0.25 the result is about 1.5.
            float r = 1e-5f * u + radius * (1.0f - u);
            p = Vector3f(r * std::cos(phi), r * std::sin(phi), 0.0f);
            d = p;
            break;
        }
        case kCircleEdge:
        {
            float phi = (1.0f - random.GetFloat()) * arcRadians;
            p = Vector3f(radius * std::cos(phi), radius * std::sin(phi), 0.0f);
            d = p;
            break;
        }
        case kSegment:
            p = Vector3f(radius * (1.0f - 2.0f * random.GetFloat()), 0.0f, 0.0f);
            d = Vector3f(0, 1, 0);
            break;
        default:
            // A table older than the vertices held leaves the particle as it was.
            if (!SampleMesh(p, d, sampled))
                continue;
            break;
        }
        if (randomDirection && !randomHandled)
        {
            float z = 1.0f - 2.0f * random.GetFloat();
            d = UnitFromZTheta(z, Theta(random.GetFloat()));
        }
        d = NormalizedOrZero(d);
        Vector3f turned = emission.MultiplyVector3(Scale(p, scale));
        particles.position[i] += turned;
        // The speed is read before the velocity is overwritten, and d is at most unit length, so
        // the direction alone comes from the shape. A zero d, as from a mesh without normals,
        // stops the particle.
        float speed = Magnitude(particles.velocity[i]);
        particles.velocity[i] = emission.MultiplyVector3(d) * speed;
        if (particles.keepsRotationAxes && setAxis)
        {
            // This axis is perpendicular to both the direction and z. It vanishes when d runs
            // along z, so the particle's offset is tried next and the y axis last; the threshold
            // is a length of 0.1.
            Vector3f axis(-d.y, d.x, 0.0f);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(-turned.y, turned.x, 0.0f);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(0, 1, 0);
            particles.axisOfRotation[i] = Normalize(axis);
        }
        // Multiplies the start colour by the sampled one, so white samples leave it as it was.
        if (mesh)
            particles.color[i] = MultiplyColor8(particles.color[i], sampled);
    }
}

// Computes the box in two stages: the extent of the shape itself, then the reach of particles
// moving from it. The direction limits per axis must agree with the directions Emit gives each
// shape.
void ShapeModule::CalculateBounds(ParticleBounds& box, const Vector3f& scale, float nearTravel,
                                  float farTravel) const
{
    const float s = std::sin(angle * kDegreesToRadians);
    const float k = std::cos(angle * kDegreesToRadians);
    const float r = radius;
    Vector3f lo, hi;
    switch (type)
    {
    case kSphere:
    case kSphereSurface:
        lo = Vector3f(-r, -r, -r);
        hi = Vector3f(r, r, r);
        break;
    case kHemisphere:
    case kHemisphereSurface:
        lo = Vector3f(-r, -r, 0);
        hi = Vector3f(r, r, r);
        break;
    case kConeBase:
    case kConeBaseEdge:
        lo = Vector3f(-r, -r, 0);
        hi = Vector3f(r, r, 0);
        break;
    case kBox:
        hi = Vector3f(boxX, boxY, boxZ) * 0.5f;
        lo = -hi;
        break;
    case kConeVolume:
    case kConeSurface:
    {
        // A particle at the far end has moved sideways by length times the sine. Radius 1, length
        // 4 and angle 30 give a half-width of 3 and a height of about 3.46.
        float big = radius + length * s;
        lo = Vector3f(-big, -big, 0);
        hi = Vector3f(big, big, length * k);
        break;
    }
    case kCircle:
    case kCircleEdge:
        lo = Vector3f(-r, -r, -0.1f);
        hi = Vector3f(r, r, 0.1f);
        break;
    case kSegment:
        lo = Vector3f(-r, -0.1f, -0.1f);
        hi = Vector3f(r, 0.1f, 0.1f);
        break;
    default:
        lo = m_BoundsCenter - m_BoundsExtents;
        hi = m_BoundsCenter + m_BoundsExtents;
        break;
    }
    Vector3f a = Scale(lo, scale), b = Scale(hi, scale);
    // A negative scale swaps the two corners on that axis, so they are put back in order before
    // being extended.
    lo = Min(a, b);
    hi = Max(a, b);
    Vector3f dmin(-1, -1, -1), dmax(1, 1, 1);
    bool cone = type == kConeBase || type == kConeBaseEdge;
    if (randomDirection)
    {
        // Only the cone bases keep a narrowed range here, as Emit holds their random directions
        // inside the cone; the other shapes may send particles any way.
        if (cone)
        {
            dmin = Vector3f(-s, -s, 0);
            dmax = Vector3f(s, s, 1);
        }
        else
        {
            nearTravel = std::max(nearTravel, 0.0f);
            farTravel = std::max(farTravel, 0.0f);
        }
    }
    else
    {
        switch (type)
        {
        case kHemisphere:
        case kHemisphereSurface:
            dmin = Vector3f(-1, -1, 0);
            break;
        case kConeBase:
        case kConeBaseEdge:
        case kConeVolume:
        case kConeSurface:
            dmin = Vector3f(-s, -s, 0);
            dmax = Vector3f(s, s, 1);
            break;
        case kBox:
            dmin = Vector3f(0, 0, 0);
            dmax = Vector3f(0, 0, 1);
            break;
        case kSegment:
            dmin = Vector3f(0, 0, 0);
            dmax = Vector3f(0, 1, 0);
            break;
        default:
            break;
        }
    }
    // Far travel extends the shape's own box, and near travel is then included as measured from
    // the origin. For a box with z from -1 to 1, near 0 and far 5, z ends up from -1 to 6.
    for (int axis = 0; axis < 3; ++axis)
    {
        float mn = std::min(lo[axis], lo[axis] + dmin[axis] * farTravel);
        float mx = std::max(hi[axis], hi[axis] + dmax[axis] * farTravel);
        mn = std::min({mn, dmin[axis] * nearTravel, dmax[axis] * nearTravel});
        mx = std::max({mx, dmin[axis] * nearTravel, dmax[axis] * nearTravel});
        box.minimum[axis] = mn;
        box.maximum[axis] = mx;
    }
}
