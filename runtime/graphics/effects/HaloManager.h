#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/shaders/Material.h"

// One light's halo (40 bytes).
struct HaloEntry
{
    Vector3f position;
    // Camera space, as of the last render.
    Vector3f viewPosition;
    ColorRGBA color;
    // The glow's radius in world units.
    float size;
    int32_t handle;
    uint32_t layerMask;
};
static_assert(sizeof(HaloEntry) == 40, "a halo entry is 40 bytes");

// The soft glows around lights: every camera draws the halos in front of it
// that its culling mask sees, all in one strip, at render queue 3000, with
// "Hidden/Internal-Halo". Main thread; vertices are written on the job
// workers.
class HaloManager : public Renderable
{
public:
    static constexpr int kRenderQueue = 3000;

    HaloManager();
    ~HaloManager() override;
    HaloManager(const HaloManager&) = delete;
    HaloManager& operator=(const HaloManager&) = delete;

    // The last entry's handle + 1 (1 for none).
    int32_t AddHalo();
    // Handles of no halo change nothing; the owner is not consulted.
    void UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA color, uint32_t layerMask,
                    int32_t owner, float size);
    void DeleteHalo(int32_t handle, int32_t owner);

    void RenderRenderable(Camera& camera, int renderQueue, const CullResults& results) override;

    const dynamic_array<HaloEntry>& GetHalos() const { return m_Halos; }

private:
    Material* GetMaterial();
    HaloEntry* Find(int32_t handle);

    dynamic_array<HaloEntry> m_Halos{kMemRenderer};
    PPtr<Material> m_Material;
};

// The one manager, made with the effects' classes and registered with the
// camera registry; null outside that.
HaloManager* GetHaloManager();
void CreateHaloManager();
void DestroyHaloManager();

// One halo's 21-vertex strip as the geometry jobs write it (24-byte
// vertices: camera-space position, 8-bit colour, texture coordinate); exposed
// for tests.
struct HaloVertex
{
    Vector3f position;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "a halo vertex is 24 bytes");
constexpr int kHaloVertexCount = 21;
void BuildHaloVertices(const HaloEntry& halo, HaloVertex out[kHaloVertexCount]);
