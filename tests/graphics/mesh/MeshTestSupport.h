/*
 * Gives the mesh tests a shared fixture, with a recording device and captured reports, and a
 * helper that fills meshes with predictable values. Meshes from NewMesh go on a list that TearDown
 * destroys. A test that destroys a mesh itself must call Forget first, and one that gets a mesh
 * elsewhere adds it to the list.
 */
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// A recording device made current with the capabilities of a test's own, and
// meshes that go away before the device does.
class MeshTest : public ::testing::Test
{
protected:
    // The fixture's members still exist while this runs, so the meshes can give their buffers back
    // to the device.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObjectUnchecked(mesh);
        m_Meshes.clear();
    }
    Mesh* NewMesh(const char* name = "mesh")
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        mesh->SetName(name);
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // Takes the mesh off the list without destroying it; otherwise TearDown would destroy it a
    // second time.
    void Forget(Mesh* mesh)
    {
        for (size_t i = 0; i < m_Meshes.size(); ++i)
            if (m_Meshes[i] == mesh)
                m_Meshes.erase(m_Meshes.begin() + long(i));
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Members are destroyed in reverse order, so this one goes before the device it points to.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    ReportCapture m_Log;
    std::vector<Mesh*> m_Meshes;
};

// A mesh of n vertices at (i, 2i, 3i) with normals, colours and two texture
// sets, and one triangle list over them.
inline void FillTestMesh(Mesh& mesh, uint32_t n, bool withTriangles = true)
{
    std::vector<Vector3f> positions(n), normals(n);
    std::vector<ColorRGBA> colors(n);
    std::vector<float> uv(n * 2), uv2(n * 3);
    for (uint32_t i = 0; i < n; ++i)
    {
        positions[i] = Vector3f(float(i), float(2 * i), float(3 * i));
        // Even vertices point down the y axis and odd ones up.
        normals[i] = Vector3f(0.0f, i % 2 ? 1.0f : -1.0f, 0.0f);
        colors[i] = ColorRGBA(uint8_t(i), uint8_t(255 - i), 7, 255);
        uv[i * 2] = float(i) / float(n), uv[i * 2 + 1] = 0.5f;
        uv2[i * 3] = 1.0f, uv2[i * 3 + 1] = float(i), uv2[i * 3 + 2] = -float(i);
    }
    mesh.SetVertices(positions.data(), n);
    mesh.SetNormals(normals.data(), n);
    mesh.SetColors32(colors.data(), n);
    mesh.SetUvs(0, uv.data(), 2, n);
    mesh.SetUvs(1, uv2.data(), 3, n);
    if (withTriangles && n >= 3)
    {
        std::vector<uint32_t> indices;
        // Vertices left over after the last full three stay unused: n = 4 gives only triangle 0,
        // 1, 2, and n = 8 leaves out 6 and 7.
        for (uint32_t i = 0; i + 2 < n; i += 3)
            indices.insert(indices.end(), {i, i + 1, i + 2});
        mesh.SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    }
}

inline std::vector<uint32_t> ToVector(const dynamic_array<uint32_t>& values)
{
    return std::vector<uint32_t>(values.begin(), values.end());
}
