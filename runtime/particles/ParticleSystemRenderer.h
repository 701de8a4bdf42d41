#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/particles/MeshParticles.h"
#include "runtime/particles/ParticleGeometry.h"

class Camera;
class ParticleSystem;
struct ParticleRendererInfo;

// How a particle system reaches the renderer on its game object; a system
// without one gets false and nothing happens.
bool GetParticleRendererInfo(const ParticleSystem& system, ParticleRendererInfo& out);
void SetParticleRendererBounds(ParticleSystem& system, const AABB& bounds);
// Whether the renderer is registered in the renderer scene.
bool IsParticleRendererInScene(const ParticleSystem& system);
// Adds the renderer that a reset system asks for; false with the error logged.
bool AddParticleRenderer(ParticleSystem& system);

// Draws the particles of the system on its game object: quads facing the
// camera, stretched along their motion or lying in a plane, or a mesh per
// particle. At render time the renderers a camera sees become geometry jobs
// that write into one shared chunk of the device's dynamic buffer; a renderer
// drawn again for the same view reuses what it built.
class ParticleSystemRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer, 199)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kMaxMeshes = 4;

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    float GetSortingFudge() const override { return m_Settings.sortingFudge; }
    bool CanBatch() const override { return true; }
    void Render(int subsetIndex, const VertexChannelBindings* channels) override;
    void RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels) override;

    // The system's box, in world space.
    void SetWorldBounds(const AABB& bounds);
    const AABB& GetStoredBounds() const { return m_Bounds; }

    ParticleRendererSettings& GetSettings() { return m_Settings; }
    const ParticleRendererSettings& GetSettings() const { return m_Settings; }
    void SetRenderMode(uint16_t mode) { m_Settings.renderMode = mode; }
    void SetMesh(int slot, Mesh* mesh) { m_Meshes[slot] = mesh; }
    // The meshes it draws: the valid ones first, triangle lists of one submesh.
    void RebuildMeshCache();
    Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    float GetLargestMeshExtent() const { return m_Settings.largestMeshExtent; }
    void OnMeshDeleted(Mesh* mesh);

    ParticleSystem* GetParticleSystem() const;
    const DynamicVBOChunkHandle& GetChunk() const { return m_Chunk; }
    uint32_t GetDrawnParticleCount() const { return m_ParticleCount; }
    const MeshParticleLayout& GetLayout() const { return m_Layout; }
    const MeshParticleSegments& GetSegments() const { return m_Segments; }
    uint32_t GetVertexByteOffset() const { return m_VertexByteOffset; }

    // The will-render callback of particle renderers: waits for the particle
    // updates, then builds the geometry the camera does not have yet.
    static void WillRender(BaseRenderer* const* renderers, int32_t count, Camera* camera);
    static void PrepareGeometryBatch(BaseRenderer* const* renderers, int32_t count,
                                     const ParticleCameraView& view);
    // Draws a list of particle renderers: mesh segments one by one, every
    // quad in groups of 16384 per chunk.
    static void DrawList(BaseRenderer* const* renderers, int count, const VertexChannelBindings* channels);

private:
    ParticleRendererSettings m_Settings;
    PPtr<Mesh> m_Meshes[kMaxMeshes];

    Mesh* m_CachedMeshes[kMaxMeshes] = {nullptr, nullptr, nullptr, nullptr};
    dynamic_array<uint16_t> m_MeshIndices[kMaxMeshes];
    ListNode<Object> m_MeshUsers[kMaxMeshes];
    AABB m_Bounds{Vector3f::zero, Vector3f::zero};

    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_VertexByteOffset = 0;
    uint32_t m_IndexByteOffset = 0;
    uint32_t m_ParticleCount = 0;
    Matrix4x4f m_ParticleToWorld = Matrix4x4f::identity;
    MeshParticleLayout m_Layout;
    MeshParticleSegments m_Segments;
    uint32_t m_CullingMask = 0;
    float m_WorldToClip[16] = {};
};

// The triangle list a mesh particle draws from one submesh's indices: lists
// copied, strips turned into lists, other topologies none; false (and empty)
// when an index names no vertex.
bool CopyParticleMeshIndices(const uint16_t* source, uint32_t count, GfxPrimitiveType topology,
                             uint32_t vertexCount, dynamic_array<uint16_t>& out);

// What a camera gives the particle geometry (null: the one rendering now).
bool GetParticleCameraView(Camera* camera, ParticleCameraView& out);

void ParticleSystemRendererClassInitialize();
void ParticleSystemRendererClassCleanup();
