#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/particles/ParticleModules.h"

// One triangle of a mesh shape's sampling table.
struct ShapeTriangle
{
    ColorRGBA color;
    float area;
    uint16_t indices[3];
};

// Where new particles start and which way they go: a point of a volume,
// surface or mesh, and a direction from it. The module also bounds what its
// particles can reach, for the system's bounds.
class ShapeModule : public ParticleSystemModule
{
public:
    enum ShapeType : int32_t
    {
        kSphere = 0,
        kSphereSurface = 1,
        kHemisphere = 2,
        kHemisphereSurface = 3,
        kConeBase = 4,
        kBox = 5,
        kMesh = 6,
        kConeBaseEdge = 7,
        kConeVolume = 8,
        kConeSurface = 9,
        kCircle = 10,
        kCircleEdge = 11,
        kSegment = 12,
        kMeshRenderer = 13,
        kSkinnedMeshRenderer = 14,
    };
    enum MeshPlacementMode : int32_t
    {
        kVertex = 0,
        kEdge = 1,
        kTriangle = 2,
    };

    ShapeModule() : ParticleSystemModule(true) {}
    ShapeModule(const ShapeModule& other) : ParticleSystemModule(other) { CopySettings(other); }
    // Settings and the mesh cache; not the generator, the owner or the held data.
    ShapeModule& operator=(const ShapeModule& other)
    {
        if (this != &other)
        {
            ParticleSystemModule::operator=(other);
            CopySettings(other);
        }
        return *this;
    }
    ~ShapeModule() override
    {
        ReleaseMeshData();
        DetachFromMesh();
    }

    // Leaves the old mesh's users, takes the owner (the object the mesh tells
    // of its changes), refreshes the mesh information and reseeds.
    void OnSystemLoaded(Object& owner, const ParticleMainSettings& settings);
    void ResetSeed(const ParticleMainSettings& settings)
    {
        random.SetSeed(ParticleStartSeed(settings.randomSeed));
    }
    void CheckConsistency();
    void RefreshMeshInfo();
    // The cached mesh changed or is going: the next acquisition looks again.
    void OnMeshChanged() { m_CachedMesh = nullptr; }
    // Leaves the cached mesh's list of users (the system is released).
    void DetachFromMesh() { m_MeshUser.RemoveFromList(); }
    bool IsMeshUser() const { return m_MeshUser.IsInList(); }
    bool IsMeshType() const { return type == kMesh || type == kMeshRenderer || type == kSkinnedMeshRenderer; }
    // Main thread: copies what the job samples of the mesh; a skinned
    // renderer's vertices are skinned into the system's space (worldToLocal).
    void AcquireMeshData(const Matrix4x4f& worldToLocal);
    void ReleaseMeshData();
    void Emit(ParticleStorage& particles, uint64_t first, const Matrix4x4f& emission, const Vector3f& scale,
              bool setAxis);
    void CalculateBounds(ParticleBounds& box, const Vector3f& scale, float nearTravel, float farTravel) const;

    const dynamic_array<ShapeTriangle>& GetTriangles() const { return m_Triangles; }
    float GetTotalArea() const { return m_TotalArea; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }

    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(arc, "arc");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
        transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
        transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
        transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
        transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
        transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
        if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(1) &&
            !transfer.FieldVersionEquals(2) && type == kConeBase)
            randomDirection = true;
    }

    int32_t type = kConeBase;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f;
    float boxY = 1.0f;
    float boxZ = 1.0f;
    float arc = 360.0f;
    int32_t placementMode = kVertex;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    int32_t m_MeshMaterialIndex = 0;
    float m_MeshNormalOffset = 0.0f;
    bool m_UseMeshMaterialIndex = false;
    bool m_UseMeshColors = true;
    bool randomDirection = false;
    XorshiftRandom random;

private:
    void CopySettings(const ShapeModule& other);
    void BuildTriangleTable();
    // False when the triangle drawn reaches past the held vertices.
    bool SampleMesh(Vector3f& p, Vector3f& d, ColorRGBA& c);
    // The renderer's shape as its bones pose it, in the system's space.
    void SkinCopiedVertices(SkinnedMeshRenderer& renderer, const Matrix4x4f& worldToLocal);

    Mesh* m_CachedMesh = nullptr;
    // The owning system in the cached mesh's users; neither copied nor moved.
    ListNode<Object> m_MeshUser;
    Vector3f m_BoundsCenter{0, 0, 0};
    Vector3f m_BoundsExtents{0, 0, 0};
    dynamic_array<ShapeTriangle> m_Triangles{kMemDynamicArray};
    float m_TotalArea = 0.0f;

    // Held between acquire and release: what the job samples.
    bool m_HoldsData = false;
    dynamic_array<Vector3f> m_Positions{kMemParticles};
    dynamic_array<Vector3f> m_Normals{kMemParticles};
    dynamic_array<ColorRGBA> m_Colors{kMemParticles};
};
