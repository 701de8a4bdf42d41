#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "tests/support/gfx/LiveDevice.h"

// What the tests that render scenes on real GL (a camera over game objects,
// its frame read back) set up alike. The test links the graphics and scene
// libraries.

// The render-texture pool the cameras' intermediate textures come from, for a
// test's scope: made unless the program has one, and then, with every texture
// it still holds, destroyed at the end (while the device lives).
class ScopedRenderTextureTempPool
{
public:
    ScopedRenderTextureTempPool() : m_Owned(GetRenderTextureTempPool() == nullptr)
    {
        if (m_Owned)
            CreateRenderTextureTempPool();
    }
    ~ScopedRenderTextureTempPool()
    {
        if (!m_Owned)
            return;
        GetRenderTextureTempPool()->DestroyAll();
        DestroyRenderTextureTempPool();
    }
    ScopedRenderTextureTempPool(const ScopedRenderTextureTempPool&) = delete;
    ScopedRenderTextureTempPool& operator=(const ScopedRenderTextureTempPool&) = delete;

private:
    bool m_Owned;
};

// A box centred on the origin with the given half extents: its eight corners
// (bit 0 the +x side, bit 1 +y, bit 2 +z) and twelve triangles.
inline Mesh* NewLiveBox(const Vector3f& half)
{
    auto* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(
            Vector3f((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z));
    mesh->SetVertices(corners.data(), uint32_t(corners.size()));
    const uint16_t triangles[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles, Mesh::kIndicesAreUInt16);
    return mesh;
}

// A game object at `position` that draws `mesh` with `material` in its one
// slot.
inline GameObject* NewMeshObject(const char* name, Mesh* mesh, const Vector3f& position, Material& material)
{
    GameObject* object = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    object->FindTransform()->SetPosition(position);
    object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    object->QueryComponent<MeshRenderer>()->SetMaterialAt(material.GetInstanceID(), 0);
    return object;
}

// A camera on a game object of its own, clearing to `background`, its near
// and far planes at 0.1 and 20 units (the scenes lie within a few units).
inline GameObject* NewSolidColorCamera(const char* name, const ColorRGBAf& background)
{
    GameObject* object = CreateGameObject(name, "Transform", "Camera", nullptr);
    Camera* camera = object->QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(background);
    camera->SetNear(0.1f);
    camera->SetFar(20.0f);
    return object;
}

// A pixel's colour as read back, 0 to 255 a channel.
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << c.r << "," << c.g << "," << c.b;
}

// The colour of pixel (x, y) of the device's active target.
inline Rgb ReadRgb(GfxDevice& device, int x, int y)
{
    uint8_t pixel[4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(x, y, 1, 1, pixel));
    return Rgb{pixel[0], pixel[1], pixel[2]};
}
